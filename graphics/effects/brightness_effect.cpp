/*
 * Turns the stored percentage into one step and adds it equally to red, green and blue.
 */
#include "graphics/effects/brightness_effect.h"

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"

int brightness_effect::Apply(sprite &image) {
  // Division truncates toward zero, so values from -255 to 255 do nothing.
  if (Value / 256 == 0) return RES_Ok;
  int32_t d = effect_pixels::ChannelStep(Value);
  effect_pixels::AddToPixels(image, d, d, d);
  return RES_Ok;
}

bool brightness_effect::ChangesImage(const sprite &) const {
  return Value != 0;
}
