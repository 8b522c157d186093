#pragma once
// The type codes of the sprite effects and the factory that makes an
// effect from the code read from a file.
#include <memory>

class sprite_effect;

enum : int {
  EFFECT_Brightness = 1,
  EFFECT_Alpha = 2,
  EFFECT_Submerge = 3,
  EFFECT_Scale = 4,
  EFFECT_Colour = 5,
  EFFECT_Shadow = 6,
  EFFECT_Texture = 7,
  EFFECT_Warp = 8,
  EFFECT_Checker = 9,
};

// A new effect of the type with its parameters at their neutral values, or
// null for a code that names no effect (or without memory).
std::unique_ptr<sprite_effect> CreateEffect(int type);
