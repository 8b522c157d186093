#pragma once
// Brightens (or darkens) every pixel by a percentage: about 31 x percent /
// 100 steps on a 5-bit channel. Raw sprites are processed whole, their key
// pixels included; run-length sprites only in their literal pixels.
#include <cstdint>

#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/value_effect.h"

class brightness_effect : public value_effect<brightness_key, EFFECT_Brightness> {
public:
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<brightness_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
  bool ChangesImage(const sprite &image) const override;
};
