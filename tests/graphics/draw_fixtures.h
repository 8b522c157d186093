#pragma once
// Pictures and effects for the renderer, cache and video device tests, and
// the plain composition of a frame that the renderer's output must equal.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/result.h"
#include "graphics/effects/sprite_effect.h"
#include "graphics/sprites/sprite.h"

namespace draw_fixtures {

// A sprite of the format with pixel (x, y) = colour(x, y). The key is black
// (colour word 0): in the keyed formats pixels of colour 0 are holes (in
// run-length pixels transparent runs); in the alpha format every pixel gets
// alpha(x, y).
template <typename Colour>
std::unique_ptr<sprite> MakeSprite(int w, int h, uint8_t format, Colour colour,
                                   uint8_t (*alpha)(int, int) = nullptr) {
  auto s = std::make_unique<sprite>();
  s->Init("", w, h, 0, 0, static_cast<uint8_t>(format & ~SPR_Rle), 0, true);
  std::vector<uint16_t> words(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      words[static_cast<std::size_t>(y) * w + x] = colour(x, y);
  if (format == SPR_FormatAlpha) {
    for (int i = 0; i < w * h; ++i) {
      std::memcpy(s->Data.get() + i * 3, &words[i], 2);
      s->Data[i * 3 + 2] = alpha ? alpha(i % w, i / w) : 255;
    }
  } else if (format == SPR_FormatRle) {
    // Transparent runs where the word is 0 (the key colour of key 0).
    std::vector<uint8_t> stream;
    auto put = [&](uint16_t v) {
      stream.push_back(static_cast<uint8_t>(v));
      stream.push_back(static_cast<uint8_t>(v >> 8));
    };
    for (int y = 0; y < h; ++y) {
      int x = 0;
      while (x < w) {
        bool hole = words[y * w + x] == 0;
        int n = 0;
        while (x + n < w && (words[y * w + x + n] == 0) == hole)
          ++n;
        put(static_cast<uint16_t>(hole ? n : (n | 0x8000)));
        if (!hole)
          for (int i = 0; i < n; ++i)
            put(words[y * w + x + i]);
        x += n;
      }
    }
    auto block = std::make_unique<uint8_t[]>(stream.size());
    std::memcpy(block.get(), stream.data(), stream.size());
    s->FreeBitData();
    s->AdoptBitData(std::move(block), stream.size());
    s->Flags = SPR_FormatRle;
  } else {
    std::memcpy(s->Data.get(), words.data(), words.size() * 2);
  }
  return s;
}

inline std::unique_ptr<sprite> SolidSprite(int w, int h, uint16_t colour) {
  return MakeSprite(w, h, SPR_FormatPlain, [colour](int, int) { return colour; });
}

// Adds a number to every colour word of a raw picture.
class tint_effect : public sprite_effect {
public:
  explicit tint_effect(int add = 0) : Add(add) {}
  int GetType() const override { return 101; }
  int Write(file_stream &) const override { return 0; }
  int Read(file_stream &) override { return 0; }
  void CopyFrom(const sprite_effect &o) override { Add = static_cast<const tint_effect &>(o).Add; }
  bool Equals(const sprite_effect &o) const override {
    return Add == static_cast<const tint_effect &>(o).Add;
  }
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<tint_effect>(Add); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &s) override {
    if (s.IsRle()) return 1;
    ++Applied;
    int bpp = s.BytesPerPixel();
    for (int64_t i = 0; i < static_cast<int64_t>(s.PixelCount()); ++i) {
      uint16_t v;
      std::memcpy(&v, s.Data.get() + i * bpp, 2);
      if (s.Format() == SPR_FormatKeyed && v == s.KeyColor()) continue;
      v = static_cast<uint16_t>(v + Add);
      std::memcpy(s.Data.get() + i * bpp, &v, 2);
    }
    s.RaiseVersion();
    return 0;
  }
  bool ChangesImage(const sprite &) const override { return Add != 0; }

  int Add;
  static inline int Applied = 0; // Apply calls, all instances
};

// Moves the drawn rectangle; leaves the picture alone.
class shift_effect : public sprite_effect {
public:
  shift_effect(int dx = 0, int dy = 0) : DX(dx), DY(dy) {}
  int GetType() const override { return 102; }
  int Write(file_stream &) const override { return 0; }
  int Read(file_stream &) override { return 0; }
  void CopyFrom(const sprite_effect &o) override { *this = static_cast<const shift_effect &>(o); }
  bool Equals(const sprite_effect &o) const override {
    auto &s = static_cast<const shift_effect &>(o);
    return DX == s.DX && DY == s.DY;
  }
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<shift_effect>(DX, DY); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &) override { return 0; }
  void AdjustRect(int *x, int *y, int *, int *) const override {
    *x += DX;
    *y += DY;
  }
  bool ChangesImage(const sprite &) const override { return false; }

  int DX, DY;
};

// Doubles the picture's width (each pixel twice); the rectangle follows.
class widen_effect : public sprite_effect {
public:
  int GetType() const override { return 103; }
  int Write(file_stream &) const override { return 0; }
  int Read(file_stream &) override { return 0; }
  void CopyFrom(const sprite_effect &) override {}
  bool Equals(const sprite_effect &) const override { return true; }
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<widen_effect>(); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &s) override {
    if (s.IsRle()) return 1;
    int bpp = s.BytesPerPixel();
    int w = s.Width, h = s.Height;
    auto block = std::make_unique<uint8_t[]>(static_cast<std::size_t>(w) * 2 * h * bpp + 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 2; ++x)
        std::memcpy(block.get() + (static_cast<std::size_t>(y) * w * 2 + x) * bpp,
                    s.Data.get() + (static_cast<std::size_t>(y) * w + x / 2) * bpp, bpp);
    s.FreeBitData();
    s.AdoptBitData(std::move(block), static_cast<std::size_t>(w) * 2 * h * bpp + 2);
    s.Width = w * 2;
    s.RaiseVersion();
    return 0;
  }
  void AdjustRect(int *, int *, int *w, int *) const override { *w *= 2; }
};

// Fails to apply.
class failing_effect : public sprite_effect {
public:
  int GetType() const override { return 104; }
  int Write(file_stream &) const override { return 0; }
  int Read(file_stream &) override { return 0; }
  void CopyFrom(const sprite_effect &) override {}
  bool Equals(const sprite_effect &) const override { return true; }
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<failing_effect>(); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &) override { return 1; }
};

// One item as the test queued it.
struct queued {
  sprite *Image;
  int X, Y, ID;
  effect_list Effects;
};

// The frame composed from scratch: black, then every item in order with
// its effects applied to a fresh copy of its sprite (no cache involved).
inline std::vector<uint16_t> ComposeFromScratch(const std::vector<queued> &items, int width, int height) {
  std::vector<uint16_t> frame(static_cast<std::size_t>(width) * height, 0);
  for (const queued &q : items) {
    int x = q.X, y = q.Y, w = q.Image->Width, h = q.Image->Height;
    sprite picture;
    picture.Copy(*q.Image);
    bool failed = false;
    for (const sprite_effect &e : q.Effects) {
      e.AdjustRect(&x, &y, &w, &h);
      std::unique_ptr<sprite_effect> copy(e.Clone());
      failed = failed || copy->Apply(picture) != RES_Ok;
    }
    if (failed) continue;
    picture.Blit(x, y, frame.data(), width * 2, width, height, 0, 255);
  }
  return frame;
}

} // namespace draw_fixtures
