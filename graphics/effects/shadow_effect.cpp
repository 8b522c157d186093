/*
 * Builds a silhouette by walking the destination pixels and mapping each one back to the source
 * through inverse scales and a shear that changes by row. Source pixels that count as visible give
 * one uniform alpha value, and the result has the alpha format whatever format came in. Even
 * neutral parameters alter the picture, so Apply has no early return for them.
 */
#include "graphics/effects/shadow_effect.h"

#include <cstdlib>

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"

using namespace effect_pixels;

std::unique_ptr<effect_key> shadow_effect::CreateKey() const {
  return std::make_unique<shadow_key>();
}

void shadow_effect::SetFromKey(const effect_key &key) {
  if (typeid(key) != typeid(shadow_key)) return;
  auto &k = static_cast<const shadow_key &>(key);
  ScaleX = k.ScaleX;
  ScaleY = k.ScaleY;
  Shear = k.Shear;
  Transparency = k.Transparency;
}

int shadow_effect::GetType() const {
  return EFFECT_Shadow;
}

int shadow_effect::Write(file_stream &f) const {
  return WriteI32s(f, {1, ScaleX, ScaleY, Shear, Transparency}) ? RES_Ok : RES_Fail;
}

int shadow_effect::Read(file_stream &f) {
  int32_t v[5];
  if (!ReadI32s(f, v, 5) || v[0] != 1) return RES_Fail;
  ScaleX = v[1];
  ScaleY = v[2];
  Shear = v[3];
  Transparency = v[4];
  return RES_Ok;
}

void shadow_effect::CopyFrom(const sprite_effect &other) {
  if (auto *o = SameClass(*this, other)) *this = *o;
}

bool shadow_effect::Equals(const sprite_effect &other) const {
  auto *o = SameClass(*this, other);
  return o && o->ScaleX == ScaleX && o->ScaleY == ScaleY && o->Shear == Shear &&
         o->Transparency == Transparency;
}

int shadow_effect::Apply(sprite &image) {
  if (!MakePlain(image)) return RES_Fail;
  const int64_t W = image.Width > 0 ? image.Width : 0, H = image.Height > 0 ? image.Height : 0;
  // Inverse scales; scales of zero or below (or so large that the inverse
  // is 0) leave no picture.
  const int64_t ix = ScaleX > 0 ? TruncInt(65536.0 / ScaleX) : 0;
  // The inverses are 8.8 source steps per destination pixel: scale 128 gives 65536 / 128 = 512,
  // two source pixels for each one drawn.
  const int64_t iy = ScaleY > 0 ? TruncInt(65536.0 / ScaleY) : 0;
  int64_t w = 0, h = 0;
  if (ix > 0 && iy > 0) {
    // The lean widens the picture: W = 20, H = 10, ScaleX = 256 and Shear = -128 give (128 * 10 +
    // 5120) / 256 = 25 columns.
    w = (std::llabs(Shear) * H + TruncInt(double(W) * 65536.0 / double(ix))) / 256;
    h = TruncInt(double(H) * 65536.0 / double(iy)) / 256;
  }
  if (w <= 0 || h <= 0) {
    MakeEmpty(image);
    // An empty shadow gets the same format and key value as a drawn one.
    image.Flags = SPR_FormatAlpha;
    image.KeyR = 0;
    return RES_Ok;
  }
  if (w > INT32_MAX || h > INT32_MAX) return RES_Fail;
  std::size_t size = 0;
  std::unique_ptr<uint8_t[]> block = NewPixels(w, h, 3, &size);
  if (!block) return RES_Fail;

  int64_t s = int64_t(255) * (100 - int64_t(Transparency)) / 100;
  // Transparency 40 gives 255 * 60 / 100 = 153; percentages outside 0..100 are held at fully
  // opaque or fully clear.
  const uint8_t shade = uint8_t(s < 0 ? 0 : (s > 255 ? 255 : s));
  const bool alpha = (image.Flags & SPR_Alpha) != 0;
  const int bpp = image.BytesPerPixel();
  const uint16_t key = image.KeyColor();
  // The source's format, key and threshold are fetched before the new pixels are installed, since
  // that step and the KeyR reset replace them.
  const uint8_t threshold = image.KeyR;
  const int64_t shearStep = (int64_t(Shear) * iy) >> 8;
  // The loop writes alpha bytes only and passes over pixels outside the source, so it counts on
  // the block starting out as zeros.
  uint8_t *o = block.get();
  for (int64_t r = 0; r < h; ++r) {
    const int64_t y = (r * iy) >> 8;
    for (int64_t c = 0; c < w; ++c, o += 3) {
      // With Shear = -128, H = 10 and both scales 256, row 0 reads x = c - 5, and the shift
      // shrinks by half a pixel per row. Division truncates toward zero, so positions just left of
      // the picture also give 0 and are passed over with the negative ones.
      const int64_t x = (c * ix + int64_t(Shear) * H - r * shearStep) / 256;
      // Colour 0 everywhere; only the alpha byte says where the shadow is.
      if (x <= 0 || x >= W || y <= 0 || y >= H) continue;
      const uint8_t *p = image.Data.get() + (y * W + x) * bpp;
      if (alpha)
        o[2] = p[2] >= threshold ? shade : 0;
      else
        o[2] = GetU16(p) != key ? shade : 0;
    }
  }
  InstallPixels(image, std::move(block), size, int(w), int(h), SPR_FormatAlpha);
  image.KeyR = 0;
  return RES_Ok;
}

void shadow_effect::AdjustRect(int *, int *, int *w, int *h) const {
  // Tested before the arithmetic so that a negative scale cannot be outweighed by the width the
  // shear adds.
  if (ScaleX <= 0 || ScaleY <= 0) {
    *w = *h = 0;
    return;
  }
  int32_t nw = TruncInt(std::abs(double(Shear)) / 256.0 * *h + double(ScaleX) * *w / 256.0);
  int32_t nh = TruncInt(double(ScaleY) * *h / 256.0);
  if (nw <= 0 || nh <= 0) nw = nh = 0;
  *w = nw;
  *h = nh;
}
