/*
 * Blends, saves and restores the values that an effect track animates. Interpolate passes each
 * number through InterpolateStep or InterpolateFine, depending on how much precision its range
 * needs. Records go through WriteKey and ReadKey, with Time first and then the fields in an order
 * that Write and Read of a class must share. A key of another class makes Interpolate and CopyFrom
 * do nothing. Alpha and checker keys inherit the brightness code unchanged.
 */
#include "graphics/effects/effect_key.h"

#include <climits>

#include "engine/result.h"
#include "graphics/effects/effect_record.h"

namespace {

// Narrowing comes after the 64-bit sum, so a result out of range sticks at the limit instead of
// wrapping.
int32_t ClampInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Time and n values: the key record.
int WriteKey(file_stream &f, int32_t time, std::initializer_list<int32_t> values) {
  // The first failed write stops the rest, so a failure can leave a partial record in the stream.
  return WriteI32(f, time) && WriteI32s(f, values) ? RES_Ok : RES_Fail;
}

// Reads Time and n values into locals; the caller commits them on success.
bool ReadKey(file_stream &f, int32_t &time, int32_t *values, int n) {
  return ReadI32(f, time) && ReadI32s(f, values, n);
}

} // namespace

int32_t InterpolateStep(int32_t a, int32_t b, int32_t t) {
  // The division drops the remainder: from 0 to 250 the step is 2, so t = 25600 gives 200. A
  // difference of 1000 has step 10 and gives 500 at t = 12800.
  int64_t step = (int64_t(b) - a) / 100;
  // An arithmetic shift: floor for negative products.
  return ClampInt(a + ((step * t) >> 8));
}

int32_t InterpolateFine(int32_t a, int32_t b, int32_t t) {
  // From 0 to 250, q is 640; at t = 12800 s becomes 32000 and the result 125, and at t = 25600 it
  // is exactly 250.
  int64_t q = (int64_t(b) - a) * 65536 / 25600;
  int64_t s = ((q * t) >> 8) + int64_t(a) * 256;
  // Division rounds a negative result toward zero, unlike the shift in InterpolateStep.
  return ClampInt(s / 256);
}

// Value keys (brightness, alpha, checker).

void brightness_key::Interpolate(const effect_key &a, const effect_key &b, int32_t t) {
  auto *ka = SameClass(*this, a), *kb = SameClass(*this, b);
  if (!ka || !kb) return;
  Value = InterpolateStep(ka->Value, kb->Value, t);
}

int brightness_key::Write(file_stream &f) const {
  return WriteKey(f, Time, {Value});
}

int brightness_key::Read(file_stream &f) {
  int32_t time, v[1];
  if (!ReadKey(f, time, v, 1)) return RES_Fail;
  Time = time;
  Value = v[0];
  return RES_Ok;
}

void brightness_key::CopyFrom(const effect_key &other) {
  // Alpha and checker keys add no fields of their own, so copying these two is enough for them as
  // well.
  if (auto *k = SameClass(*this, other)) {
    Time = k->Time;
    Value = k->Value;
  }
}

// Texture keys.

void texture_key::Interpolate(const effect_key &a, const effect_key &b, int32_t t) {
  auto *ka = SameClass(*this, a), *kb = SameClass(*this, b);
  if (!ka || !kb) return;
  Frame = InterpolateStep(ka->Frame, kb->Frame, t);
}

int texture_key::Write(file_stream &f) const {
  return WriteKey(f, Time, {Frame});
}

int texture_key::Read(file_stream &f) {
  int32_t time, v[1];
  if (!ReadKey(f, time, v, 1)) return RES_Fail;
  Time = time;
  Frame = v[0];
  return RES_Ok;
}

void texture_key::CopyFrom(const effect_key &other) {
  // The assignment covers the effect_key base too, so Time comes along with Frame.
  if (auto *k = SameClass(*this, other)) *this = *k;
}

// Submerge keys.

void submerge_key::Interpolate(const effect_key &a, const effect_key &b, int32_t t) {
  auto *ka = SameClass(*this, a), *kb = SameClass(*this, b);
  if (!ka || !kb) return;
  // From 0 to 50 InterpolateStep would have a step of 0 and stay at 0; the fine rule gives 25 at t
  // = 12800.
  Level = InterpolateFine(ka->Level, kb->Level, t);
}

int submerge_key::Write(file_stream &f) const {
  return WriteKey(f, Time, {Level});
}

int submerge_key::Read(file_stream &f) {
  int32_t time, v[1];
  if (!ReadKey(f, time, v, 1)) return RES_Fail;
  Time = time;
  Level = v[0];
  return RES_Ok;
}

void submerge_key::CopyFrom(const effect_key &other) {
  if (auto *k = SameClass(*this, other)) {
    Time = k->Time;
    Level = k->Level;
  }
}

// Scale keys.

void scale_key::Interpolate(const effect_key &a, const effect_key &b, int32_t t) {
  auto *ka = SameClass(*this, a), *kb = SameClass(*this, b);
  if (!ka || !kb) return;
  ScaleX = InterpolateStep(ka->ScaleX, kb->ScaleX, t);
  ScaleY = InterpolateStep(ka->ScaleY, kb->ScaleY, t);
}

int scale_key::Write(file_stream &f) const {
  return WriteKey(f, Time, {ScaleX, ScaleY});
}

int scale_key::Read(file_stream &f) {
  int32_t time, v[2];
  if (!ReadKey(f, time, v, 2)) return RES_Fail;
  Time = time;
  // The record holds bare numbers, so this order has to match the list in Write or the axes would
  // swap.
  ScaleX = v[0];
  ScaleY = v[1];
  return RES_Ok;
}

void scale_key::CopyFrom(const effect_key &other) {
  if (auto *k = SameClass(*this, other)) *this = *k;
}

// Colour keys: Enabled comes from the earlier key.

void colour_key::Interpolate(const effect_key &a, const effect_key &b, int32_t t) {
  auto *ka = SameClass(*this, a), *kb = SameClass(*this, b);
  if (!ka || !kb) return;
  Red = InterpolateStep(ka->Red, kb->Red, t);
  Green = InterpolateStep(ka->Green, kb->Green, t);
  Blue = InterpolateStep(ka->Blue, kb->Blue, t);
  // An on/off value has no halfway point, so the setting of b does not show even at t = 25600.
  Enabled = ka->Enabled;
}

int colour_key::Write(file_stream &f) const {
  return WriteKey(f, Time, {Red, Green, Blue, Enabled});
}

int colour_key::Read(file_stream &f) {
  int32_t time, v[4];
  if (!ReadKey(f, time, v, 4)) return RES_Fail;
  Time = time;
  Red = v[0];
  Green = v[1];
  Blue = v[2];
  Enabled = v[3];
  return RES_Ok;
}

void colour_key::CopyFrom(const effect_key &other) {
  if (auto *k = SameClass(*this, other)) *this = *k;
}

// Shadow keys: the transparency is blended finely, the geometry in steps.

void shadow_key::Interpolate(const effect_key &a, const effect_key &b, int32_t t) {
  auto *ka = SameClass(*this, a), *kb = SameClass(*this, b);
  if (!ka || !kb) return;
  ScaleX = InterpolateStep(ka->ScaleX, kb->ScaleX, t);
  ScaleY = InterpolateStep(ka->ScaleY, kb->ScaleY, t);
  // A falling value is floored: from 0 to -300 the step is -3, and t = 100 gives -300 >> 8, which
  // is -2 rather than -1.
  Shear = InterpolateStep(ka->Shear, kb->Shear, t);
  Transparency = InterpolateFine(ka->Transparency, kb->Transparency, t);
}

int shadow_key::Write(file_stream &f) const {
  return WriteKey(f, Time, {ScaleX, ScaleY, Shear, Transparency});
}

int shadow_key::Read(file_stream &f) {
  int32_t time, v[4];
  if (!ReadKey(f, time, v, 4)) return RES_Fail;
  Time = time;
  ScaleX = v[0];
  ScaleY = v[1];
  Shear = v[2];
  Transparency = v[3];
  return RES_Ok;
}

void shadow_key::CopyFrom(const effect_key &other) {
  if (auto *k = SameClass(*this, other)) *this = *k;
}
