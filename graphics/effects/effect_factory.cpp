/*
 * Maps a numeric type code to a newly allocated effect, which the caller owns through the base
 * pointer. A new effect class needs a code in the enum, an include here and a case in the switch;
 * without the case its code yields null.
 */
#include "graphics/effects/effect_factory.h"

#include <new>

#include "graphics/effects/alpha_effect.h"
#include "graphics/effects/brightness_effect.h"
#include "graphics/effects/checker_effect.h"
#include "graphics/effects/colour_effect.h"
#include "graphics/effects/scale_effect.h"
#include "graphics/effects/shadow_effect.h"
#include "graphics/effects/submerge_effect.h"
#include "graphics/effects/texture_effect.h"
#include "graphics/effects/warp_effect.h"

std::unique_ptr<sprite_effect> CreateEffect(int type) {
  switch (type) {
  case EFFECT_Brightness:
    // The nothrow form turns a failed allocation into a null pointer instead of an exception.
    return std::unique_ptr<sprite_effect>(new (std::nothrow) brightness_effect);
  case EFFECT_Alpha:
    return std::unique_ptr<sprite_effect>(new (std::nothrow) alpha_effect);
  case EFFECT_Submerge:
    return std::unique_ptr<sprite_effect>(new (std::nothrow) submerge_effect);
  case EFFECT_Scale:
    return std::unique_ptr<sprite_effect>(new (std::nothrow) scale_effect);
  case EFFECT_Colour:
    return std::unique_ptr<sprite_effect>(new (std::nothrow) colour_effect);
  case EFFECT_Shadow:
    return std::unique_ptr<sprite_effect>(new (std::nothrow) shadow_effect);
  case EFFECT_Texture:
    return std::unique_ptr<sprite_effect>(new (std::nothrow) texture_effect);
  case EFFECT_Warp:
    return std::unique_ptr<sprite_effect>(new (std::nothrow) warp_effect);
  case EFFECT_Checker:
    return std::unique_ptr<sprite_effect>(new (std::nothrow) checker_effect);
  default:
    // Callers see the same null as for a failed allocation, so they cannot tell the two apart.
    return nullptr;
  }
}
