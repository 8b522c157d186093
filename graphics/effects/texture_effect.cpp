#include "graphics/effects/texture_effect.h"

#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"
#include "graphics/effects/texture_source.h"
#include "graphics/sprites/sprite_array.h"

using namespace effect_pixels;

std::unique_ptr<effect_key> texture_effect::CreateKey() const {
  return std::make_unique<texture_key>();
}

void texture_effect::SetFromKey(const effect_key &key) {
  if (typeid(key) == typeid(texture_key)) Frame = static_cast<const texture_key &>(key).Frame;
}

int texture_effect::GetType() const {
  return EFFECT_Texture;
}

int texture_effect::Write(file_stream &f) const {
  return WriteI32s(f, {2, Param, Frame, OffsetX, OffsetY}) ? RES_Ok : RES_Fail;
}

int texture_effect::Read(file_stream &f) {
  int32_t v[5];
  // Both versions hold five words, so one read serves both; the words {1, 7, 0, 9, 4} give OffsetX
  // 4 and OffsetY 0.
  if (!ReadI32s(f, v, 5) || (v[0] != 1 && v[0] != 2)) return RES_Fail;
  Param = v[1];
  Frame = v[2];
  // Version 1 kept a word before the horizontal origin and no vertical one.
  OffsetX = v[0] == 1 ? v[4] : v[3];
  OffsetY = v[0] == 1 ? 0 : v[4];
  return RES_Ok;
}

void texture_effect::CopyFrom(const sprite_effect &other) {
  if (auto *o = SameClass(*this, other)) *this = *o;
}

bool texture_effect::Equals(const sprite_effect &other) const {
  auto *o = SameClass(*this, other);
  return o && o->Param == Param && o->Frame == Frame && o->OffsetX == OffsetX && o->OffsetY == OffsetY;
}

namespace {

// Remainder in 0..m-1 for a positive m, also when a is negative, where % alone gives a negative
// result: Mod(-3, 8) = (-3 + 8) % 8 = 5.
int64_t Mod(int64_t a, int64_t m) {
  return ((a % m) + m) % m;
}

} // namespace

int texture_effect::Apply(sprite &image) {
  return ApplyWith(image, nullptr);
}

int texture_effect::ApplyWith(sprite &image, texture_source *textures) {
  image.RaiseVersion();
  const sprite_array *frames = textures ? textures->PickTexture() : nullptr;
  if (!frames || frames->Count() == 0) return RES_Ok;
  const int64_t count = int64_t(frames->Count());
  int64_t f = ((count - 1) * Frame / 100) / 256;
  f = f < 0 ? 0 : (f >= count ? count - 1 : f);
  const sprite &texture = (*frames)[std::size_t(f)];
  const int64_t tw = texture.Width, th = texture.Height;
  if (texture.IsRle() || (texture.Flags & SPR_Alpha) || !image.IsRle()) return RES_Unsupported;
  if (tw <= 0 || th <= 0 || !texture.HasDrawablePixels() || !image.Data.get()) return RES_Unsupported;

  const uint16_t placeholder =
      DisplayFormat().Color(TEXTURE_PlaceholderR, TEXTURE_PlaceholderG, TEXTURE_PlaceholderB);
  const int bpp = image.BytesPerPixel();
  const int64_t W = image.Width;
  const uint64_t pixels = image.PixelCount();
  const int64_t x0 = Mod(OffsetX, tw);
  int64_t tx = x0, ty = Mod(OffsetY, th), column = 0;
  run_length_cursor c(image.Data.get(), image.DataCapacity, bpp);
  for (uint64_t covered = 0; covered < pixels && c.Next();) {
    for (uint32_t i = 0; i < c.Left && covered < pixels; ++i, ++covered) {
      if (c.Literal) {
        uint8_t *p = const_cast<uint8_t *>(c.P) + std::size_t(i) * bpp;
        if (GetU16(p) == placeholder) PutU16(p, GetU16(texture.Data.get() + (ty * tw + tx) * 2));
      }
      tx = tx + 1 == tw ? 0 : tx + 1;
      if (++column == W) {
        column = 0;
        tx = x0;
        ty = ty + 1 == th ? 0 : ty + 1;
      }
    }
    if (c.Literal) c.P += std::size_t(c.Left) * bpp;
  }
  return RES_Ok;
}
