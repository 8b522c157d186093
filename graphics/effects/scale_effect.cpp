/*
 * Scales a sprite's pixels and its drawn rectangle by two separate 8.8 factors, where 256 means
 * unchanged. Apply samples the old pixels into a new block and installs it only when complete,
 * while AdjustRect repeats the size calculation for the renderer. The factors come from a
 * scale_key or from a stored record.
 */
#include "graphics/effects/scale_effect.h"

#include <cstring>

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"

using namespace effect_pixels;

std::unique_ptr<effect_key> scale_effect::CreateKey() const {
  return std::make_unique<scale_key>();
}

void scale_effect::SetFromKey(const effect_key &key) {
  // The exact class must match for the cast below to be valid; a key of another class changes
  // nothing.
  if (typeid(key) != typeid(scale_key)) return;
  auto &k = static_cast<const scale_key &>(key);
  ScaleX = k.ScaleX;
  ScaleY = k.ScaleY;
}

int scale_effect::GetType() const {
  return EFFECT_Scale;
}

int scale_effect::Write(file_stream &f) const {
  return WriteI32s(f, {1, ScaleX, ScaleY}) ? RES_Ok : RES_Fail;
}

int scale_effect::Read(file_stream &f) {
  int32_t v[3];
  // The members are set only after the whole record and its version pass, so a failed read keeps
  // the old scales.
  if (!ReadI32s(f, v, 3) || v[0] != 1) return RES_Fail;
  ScaleX = v[1];
  ScaleY = v[2];
  return RES_Ok;
}

void scale_effect::CopyFrom(const sprite_effect &other) {
  if (auto *o = SameClass(*this, other)) *this = *o;
}

bool scale_effect::Equals(const sprite_effect &other) const {
  auto *o = SameClass(*this, other);
  return o && o->ScaleX == ScaleX && o->ScaleY == ScaleY;
}

int scale_effect::Apply(sprite &image) {
  if (ScaleX == 256 && ScaleY == 256) return RES_Ok;
  if (!MakePlain(image)) return RES_Fail;
  const int64_t W = image.Width > 0 ? image.Width : 0, H = image.Height > 0 ? image.Height : 0;
  const int64_t w = W * ScaleX / 256, h = H * ScaleY / 256;
  if (w <= 0 || h <= 0) {
    MakeEmpty(image);
    return RES_Ok;
  }
  if (w > INT32_MAX || h > INT32_MAX) return RES_Fail;
  const int bpp = image.BytesPerPixel();
  std::size_t size = 0;
  std::unique_ptr<uint8_t[]> block = NewPixels(w, h, bpp, &size);
  if (!block) return RES_Fail;
  // Source steps in 8.8, rounded down so that the last sample stays inside the picture. A width of
  // 10 at scale 384 gives w = 15 and sx = 2560 / 15 = 170; column 14 then reads source column 2380
  // >> 8 = 9.
  const uint64_t sx = uint64_t(W * 256) / uint64_t(w), sy = uint64_t(H * 256) / uint64_t(h);
  uint8_t *o = block.get();
  uint64_t ay = 0;
  for (int64_t r = 0; r < h; ++r, ay += sy) {
    const uint8_t *row = image.Data.get() + std::size_t((ay >> 8) * W * bpp);
    uint64_t ax = 0;
    for (int64_t c = 0; c < w; ++c, ax += sx, o += bpp)
      std::memcpy(o, row + std::size_t((ax >> 8) * bpp), bpp);
  }
  InstallPixels(image, std::move(block), size, int(w), int(h), image.Flags);
  return RES_Ok;
}

void scale_effect::AdjustRect(int *, int *, int *w, int *h) const {
  // Same formula as in Apply, so the rectangle follows the picture: a width of 40 at scale 128
  // becomes 20.
  int32_t nw = ClampInt(int64_t(*w) * ScaleX / 256), nh = ClampInt(int64_t(*h) * ScaleY / 256);
  // An empty picture has no rectangle.
  if (nw <= 0 || nh <= 0) nw = nh = 0;
  *w = nw;
  *h = nh;
}

bool scale_effect::ChangesImage(const sprite &) const {
  // Must stay the same test as the early return in Apply.
  return !(ScaleX == 256 && ScaleY == 256);
}
