#include "graphics/effects/colour_effect.h"

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"

std::unique_ptr<effect_key> colour_effect::CreateKey() const {
  return std::make_unique<colour_key>();
}

void colour_effect::SetFromKey(const effect_key &key) {
  // The cast below is unchecked, so the exact class is required; another key leaves the values
  // alone.
  if (typeid(key) != typeid(colour_key)) return;
  auto &k = static_cast<const colour_key &>(key);
  Red = k.Red;
  Green = k.Green;
  Blue = k.Blue;
  Enabled = k.Enabled;
}

int colour_effect::GetType() const {
  return EFFECT_Colour;
}

int colour_effect::Write(file_stream &f) const {
  return WriteI32s(f, {1, Red, Green, Blue, Enabled}) ? RES_Ok : RES_Fail;
}

int colour_effect::Read(file_stream &f) {
  int32_t v[5];
  // Reading into locals means a short read, or a first word other than 1, leaves the effect as it
  // was.
  if (!ReadI32s(f, v, 5) || v[0] != 1) return RES_Fail;
  Red = v[1];
  Green = v[2];
  Blue = v[3];
  Enabled = v[4];
  return RES_Ok;
}

void colour_effect::CopyFrom(const sprite_effect &other) {
  if (auto *o = SameClass(*this, other)) *this = *o;
}

bool colour_effect::Equals(const sprite_effect &other) const {
  auto *o = SameClass(*this, other);
  return o && o->Red == Red && o->Green == Green && o->Blue == Blue && o->Enabled == Enabled;
}

int colour_effect::Apply(sprite &image) {
  // Any value other than 1 counts as off, and the image is then left untouched.
  if (Enabled != 1) return RES_Unsupported;
  using effect_pixels::ChannelStep;
  effect_pixels::AddToPixels(image, ChannelStep(Red), ChannelStep(Green), ChannelStep(Blue));
  return RES_Ok;
}

bool colour_effect::ChangesPixels() const {
  using effect_pixels::ChannelStep;
  return Enabled != 1 || ChannelStep(Red) != 0 || ChannelStep(Green) != 0 || ChannelStep(Blue) != 0;
}
