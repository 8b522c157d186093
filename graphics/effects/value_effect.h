#pragma once
// The common part of the effects whose one parameter is a percentage Value
// (brightness, alpha, checker): key, record (u32 version 1, i32 Value),
// copy and comparison. The classes add their own Apply.
#include <cstdint>
#include <typeinfo>

#include "engine/result.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_record.h"
#include "graphics/effects/sprite_effect.h"

template <typename Key, int Type> class value_effect : public sprite_effect {
public:
  std::unique_ptr<effect_key> CreateKey() const override { return std::make_unique<Key>(); }
  void SetFromKey(const effect_key &key) override {
    if (typeid(key) == typeid(Key)) Value = static_cast<const Key &>(key).Value;
  }
  int GetType() const override { return Type; }
  int Write(file_stream &f) const override { return WriteI32s(f, {1, Value}) ? RES_Ok : RES_Fail; }
  int Read(file_stream &f) override {
    int32_t v[2];
    if (!ReadI32s(f, v, 2) || v[0] != 1) return RES_Fail;
    Value = v[1];
    return RES_Ok;
  }
  void CopyFrom(const sprite_effect &other) override {
    if (auto *o = SameClass(*this, other)) Value = o->Value;
  }
  bool Equals(const sprite_effect &other) const override {
    auto *o = SameClass(*this, other);
    return o && o->Value == Value;
  }

  int32_t Value = 0; // percent x 256
};
