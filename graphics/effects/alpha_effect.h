#pragma once
// Makes a picture translucent by a percentage. Alpha pictures lose alpha
// above their threshold; pictures without alpha get an alpha byte per pixel.
#include <cstdint>

#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/value_effect.h"

class alpha_effect : public value_effect<alpha_key, EFFECT_Alpha> {
public:
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<alpha_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
};
