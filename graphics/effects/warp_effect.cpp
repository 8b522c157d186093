/*
 * Redraws a picture column by column, sending each source row to a new row worked out from the
 * four heights and changing its brightness by the four shades. Apply computes the surface
 * coefficients once, fills a second pixel block and installs it in place of the old one.
 * AdjustRect predicts the height of that result, so its formula has to stay in step with Apply.
 * Write and Read share one field order.
 */
#include "graphics/effects/warp_effect.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"

using namespace effect_pixels;

int warp_effect::GetType() const {
  return EFFECT_Warp;
}

int warp_effect::Write(file_stream &f) const {
  if (!WriteI32(f, 1)) return RES_Fail;
  for (float v : {Height0, Height1, Height2, Height3})
    if (!WriteF32(f, v)) return RES_Fail;
  return WriteI32s(f, {Reserved, Shade0, Shade1, Shade2, Shade3, CellWidth, CellHeight, OriginX, OriginY})
             ? RES_Ok
             : RES_Fail;
}

// Everything goes into locals first, so a short record or a version other than 1 leaves the effect
// unchanged. The order must match Write: version, heights, Reserved, shades, cell size, origin.
int warp_effect::Read(file_stream &f) {
  int32_t version;
  float h[4];
  int32_t v[9];
  if (!ReadI32(f, version) || version != 1) return RES_Fail;
  for (float &x : h)
    if (!ReadF32(f, x)) return RES_Fail;
  if (!ReadI32s(f, v, 9)) return RES_Fail;
  Height0 = h[0], Height1 = h[1], Height2 = h[2], Height3 = h[3];
  Reserved = v[0];
  Shade0 = v[1], Shade1 = v[2], Shade2 = v[3], Shade3 = v[4];
  CellWidth = v[5], CellHeight = v[6], OriginX = v[7], OriginY = v[8];
  return RES_Ok;
}

void warp_effect::CopyFrom(const sprite_effect &other) {
  if (auto *o = SameClass(*this, other)) *this = *o;
}

bool warp_effect::Equals(const sprite_effect &other) const {
  auto *o = SameClass(*this, other);
  return o && o->Height0 == Height0 && o->Height1 == Height1 && o->Height2 == Height2 &&
         o->Height3 == Height3 && o->Reserved == Reserved && o->Shade0 == Shade0 && o->Shade1 == Shade1 &&
         o->Shade2 == Shade2 && o->Shade3 == Shade3 && o->CellWidth == CellWidth &&
         o->CellHeight == CellHeight && o->OriginX == OriginX && o->OriginY == OriginY;
}

int warp_effect::Apply(sprite &image) {
  if (!MakePlain(image)) return RES_Fail;
  const int64_t W = image.Width > 0 ? image.Width : 0, H = image.Height > 0 ? image.Height : 0;
  const bool finite =
      std::isfinite(Height0) && std::isfinite(Height1) && std::isfinite(Height2) && std::isfinite(Height3);
  // Height2 alone sets the new height: 50 rows with Height2 at 10 give 40, with -10 they give 60.
  // A height that is not finite gives 0 and so an empty picture.
  const int64_t h = finite ? H - int64_t(TruncInt(Height2)) : 0;
  if (CellWidth <= 0 || CellHeight <= 0 || h <= 0 || W == 0) {
    MakeEmpty(image);
    return RES_Ok;
  }
  // A large negative Height2 can push the height past the int that InstallPixels is given.
  if (h > INT32_MAX) return RES_Fail;
  const int bpp = image.BytesPerPixel();
  std::size_t size = 0;
  std::unique_ptr<uint8_t[]> block = NewPixels(W, h, bpp, &size);
  if (!block) return RES_Fail;

  const float cw = float(CellWidth), ch = float(CellHeight), cell = float(int64_t(CellWidth) * CellHeight);
  const float A = (Height3 - Height2 + Height1 - Height0) / cell;
  const float B = (Height0 - Height3) / ch;
  // The added 1 keeps level ground unchanged: with all heights 0 the other terms vanish and row r
  // lands on r - OriginY.
  const float Cv = (Height0 - Height1) / cw + B + 1.0f;
  const float E = ((Height1 - Height0) / cw + B) * 0.57735f;
  const float A3 = A * 0.33333f;
  const float G = float(int64_t(Shade1) - Shade2 - Shade0 + Shade3) / cell;
  const float Hs = float(int64_t(Shade0) - Shade3) / ch;
  const float J = float(int64_t(Shade0) - Shade1) / cw + Hs;
  const float K = (float(int64_t(Shade1) - Shade0) / cw + Hs) * 0.57735f;
  const float G3 = G * 0.33333f;

  const bool alpha = (image.Flags & SPR_Alpha) != 0;
  const uint16_t key = image.KeyColor();
  const display_format &fmt = DisplayFormat();
  // The transparent fill.
  uint8_t fill[3];
  PutU16(fill, alpha ? 0 : key);
  fill[2] = image.KeyR;
  auto put = [&](int64_t column, int64_t from, int64_t to, const uint8_t *colour) {
    for (int64_t r = from; r < to; ++r)
      std::memcpy(block.get() + (r * W + column) * bpp, colour, bpp);
  };

  for (int64_t i = 0; i < W; ++i) {
    const float x = float(i - OriginX);
    const float P = (x * A3 + E) * x + Height0;
    const float Q = (x * G3 + K) * x + float(Shade0);
    uint8_t current[3] = {fill[0], fill[1], fill[2]};
    int64_t last = 0, position = 0;
    for (int64_t r = 0; r < H; ++r) {
      const float y = float(r - OriginY);
      const int64_t t = TruncInt((y * A + Cv) * y - P, INT_MIN);
      // Rows that land outside the new picture or above the last accepted row are dropped, so
      // position never moves back. An accepted row first fills the gap with the colour before it:
      // targets 2, 5, 5 in a height of 8 give rows 0-1 the fill, 2-4 the first pixel and 5-7 the
      // third.
      if (t < 0 || t >= h || t < last) continue;
      put(i, position, t, current);
      position = last = t;
      const uint8_t *p = image.Data.get() + (r * W + i) * bpp;
      std::memcpy(current, p, bpp);
      // Key pixels must keep their exact word, or shading would turn holes into visible colour.
      if (!alpha && GetU16(p) != key) {
        const int32_t v = TruncInt((y * G + J) * y - Q);
        PutU16(current, AddChannels(GetU16(p), v, v, v, fmt));
      }
    }
    put(i, position, h, current);
  }
  InstallPixels(image, std::move(block), size, int(W), int(h), image.Flags);
  return RES_Ok;
}

void warp_effect::AdjustRect(int *, int *, int *w, int *h) const {
  if (CellWidth <= 0 || CellHeight <= 0 || !std::isfinite(Height2)) {
    *w = *h = 0;
    return;
  }
  const int64_t nh = int64_t(*h) - TruncInt(Height2);
  *h = nh > 0 ? ClampInt(nh) : 0;
}
