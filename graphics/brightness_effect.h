#pragma once
// Brightens (or darkens) every pixel by a percentage: about 31 x percent /
// 100 steps on a 5-bit channel. Raw sprites are processed whole, their key
// pixels included; run-length sprites only in their literal pixels.
#include <cstdint>

#include "graphics/sprite_effect.h"

class brightness_effect : public sprite_effect {
public:
  effect_key *CreateKey() const override;
  void SetFromKey(const effect_key &key) override;
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  bool Equals(const sprite_effect &other) const override;
  sprite_effect *Clone() const override { return new brightness_effect(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
  bool ChangesImage(const sprite &image) const override;

  int32_t Value = 0; // percent x 256
};
