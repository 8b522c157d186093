/*
 * Shifts the three colour channels by one equal step taken from Value, and carries Value to and
 * from keys, streams and other effects.
 */
#include "graphics/brightness_effect.h"

#include "engine/result.h"
#include "graphics/effect_factory.h"
#include "graphics/effect_key.h"
#include "graphics/effect_pixels.h"
#include "graphics/effect_record.h"

effect_key *brightness_effect::CreateKey() const { return new brightness_key; }

void brightness_effect::SetFromKey(const effect_key &key) {
  // The exact type is compared, so a key of another class, even a derived one, leaves Value alone.
  if (typeid(key) == typeid(brightness_key)) Value = static_cast<const brightness_key &>(key).Value;
}

int brightness_effect::GetType() const { return EFFECT_Brightness; }

int brightness_effect::Write(file_stream &f) const {
  return WriteI32s(f, {1, Value}) ? RES_Ok : RES_Fail;
}

int brightness_effect::Read(file_stream &f) {
  int32_t v[2];
  // Value is assigned only after the leading 1 that Write puts first is confirmed; a failed read
  // keeps the old setting.
  if (!ReadI32s(f, v, 2) || v[0] != 1) return RES_Fail;
  Value = v[1];
  return RES_Ok;
}

void brightness_effect::CopyFrom(const sprite_effect &other) {
  if (auto *o = SameClass(*this, other)) Value = o->Value;
}

bool brightness_effect::Equals(const sprite_effect &other) const {
  auto *o = SameClass(*this, other);
  return o && o->Value == Value;
}

int brightness_effect::Apply(sprite &image) {
  // Less than one whole percent either way, -255 to 255, divides to 0 and does nothing.
  if (Value / 256 == 0) return RES_Ok;
  int32_t d = effect_pixels::ChannelStep(Value);
  effect_pixels::AddToPixels(image, d, d, d);
  return RES_Ok;
}

bool brightness_effect::ChangesImage(const sprite &) const { return Value != 0; }
