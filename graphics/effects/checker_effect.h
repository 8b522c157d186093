#pragma once
// Stipples a picture: every other pixel of every row becomes transparent,
// the phase alternating from row to row.
#include <cstdint>

#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/value_effect.h"

class checker_effect : public value_effect<checker_key, EFFECT_Checker> {
public:
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<checker_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
};
