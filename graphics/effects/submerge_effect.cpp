/*
 * Cuts a sprite at the water line and clears a ragged fringe along its new bottom edge. Level sets
 * both the cut and the fringe depth, so a shallow Level only nibbles at the bottom rows. Offset
 * takes no part in the pixels and matters only to AdjustRect.
 */
#include "graphics/effects/submerge_effect.h"

#include <algorithm>
#include <cstring>

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"

using namespace effect_pixels;

const int8_t submerge_effect::SUBMERGE_Edge[16] = {6, 4, 2, 1, 4, 3, 5, 6, 4, 2, 1, 4, 3, 4, 5, 2};

std::unique_ptr<effect_key> submerge_effect::CreateKey() const {
  return std::make_unique<submerge_key>();
}

void submerge_effect::SetFromKey(const effect_key &key) {
  if (typeid(key) == typeid(submerge_key)) Level = static_cast<const submerge_key &>(key).Level;
}

int submerge_effect::GetType() const {
  return EFFECT_Submerge;
}

int submerge_effect::Write(file_stream &f) const {
  if (!WriteI32s(f, {2, Level, Height})) return RES_Fail;
  return FileWrite(&f, &Offset, 1) ? RES_Ok : RES_Fail;
}

int submerge_effect::Read(file_stream &f) {
  int32_t v[3];
  if (!ReadI32s(f, v, 3) || (v[0] != 1 && v[0] != 2)) return RES_Fail;
  // Version 1 records end after the three words, so Offset stays 0 for them; version 2 adds one
  // byte.
  uint8_t offset = 0;
  if (v[0] == 2 && !FileRead(&f, &offset, 1)) return RES_Fail;
  Level = v[1];
  Height = v[2];
  Offset = offset;
  return RES_Ok;
}

void submerge_effect::CopyFrom(const sprite_effect &other) {
  if (auto *o = SameClass(*this, other)) *this = *o;
}

bool submerge_effect::Equals(const sprite_effect &other) const {
  auto *o = SameClass(*this, other);
  // Offset is left out because Apply does not use it: effects that differ only there produce the
  // same picture.
  return o && o->Level == Level && o->Height == Height;
}

int submerge_effect::Apply(sprite &image) {
  if (Level == 0) return RES_Ok;
  if (!MakePlain(image)) return RES_Fail;
  const int64_t W = image.Width, H = image.Height;
  // This return also guarantees H >= 1, which the clamp to 1..H below requires.
  if (W <= 0 || H <= 0) return RES_Ok;
  // The fringe is at most 6 rows deep, and e takes off what a Level below 6 does not reach. Level
  // 10 with Height 40 gives e = 0 and 36 rows: 30 above the water and 6 for the fringe. Level 2
  // gives e = 4 and keeps all 40.
  const int64_t e = std::max<int64_t>(0, 6 - int64_t(Level));
  // The rows kept: at least one, and never more than the picture has.
  const int64_t n = std::clamp<int64_t>(int64_t(Height) - Level + 6 - e, 1, H);
  const int bpp = image.BytesPerPixel();
  std::size_t size = 0;
  std::unique_ptr<uint8_t[]> block = NewPixels(W, n, bpp, &size);
  if (!block) return RES_Fail;
  std::memcpy(block.get(), image.Data.get(), std::size_t(W * n * bpp));
  const bool alpha = (image.Flags & SPR_Alpha) != 0;
  const uint16_t key = image.KeyColor();
  for (int64_t c = 0; c < W; ++c) {
    // At Level 2 column 0 clears 6 - 4 = 2 rows, while column 3 has 1 - 4 = -3 and clears none.
    // The upper limit n keeps r from starting above the first row.
    const int64_t k = std::clamp<int64_t>(SUBMERGE_Edge[c % 16] - e, 0, n);
    for (int64_t r = n - k; r < n; ++r) {
      uint8_t *p = block.get() + (r * W + c) * bpp;
      if (alpha)
        p[2] = image.KeyR;
      else
        PutU16(p, key);
    }
  }
  InstallPixels(image, std::move(block), size, int(W), int(n), image.Flags);
  return RES_Ok;
}

void submerge_effect::AdjustRect(int *, int *y, int *, int *) const {
  if (Offset) *y = ClampInt(int64_t(*y) + Level);
}
