#pragma once
// The display's 16-bit pixel layout: 5-6-5 (Bits 16, green mask 0x07E0) or
// 5-5-5 (Bits 15, bit 15 unused). Sprites hold their pixels in this layout,
// key colours and solid fills are computed from it, and the blitters blend
// by its channels. There is one format in effect for the whole program: the
// video device sets it at start-up from its surface masks; until then (and
// in tests) it is 5-6-5 unless someone sets another.
#include <cstdint>

class display_format {
public:
  int Bits = 16;
  uint32_t RMask = 0xF800;
  uint32_t GMask = 0x07E0;
  uint32_t BMask = 0x001F;

  static display_format Rgb565();
  static display_format Rgb555();
  // Bits is 16 when the green mask is 0x07E0, else 15.
  static display_format FromMasks(uint32_t rMask, uint32_t gMask, uint32_t bMask);

  // Display colour of an 8-bit triple.
  uint16_t Color(uint8_t r, uint8_t g, uint8_t b) const {
    uint32_t c = ((uint32_t(g) << (Bits - 13)) & GMask) | ((uint32_t(r) << (Bits - 8)) & RMask) | (b >> 3);
    return static_cast<uint16_t>(c);
  }
  // The reverse: the 8-bit triple a colour word stands for (low bits 0).
  void Components(uint16_t pixel, uint8_t &r, uint8_t &g, uint8_t &b) const;

  // Bit position of the green and red channels' lowest bits (blue is at 0).
  int GreenShift() const { return 5; }
  int RedShift() const { return Bits == 16 ? 11 : 10; }

  bool operator==(const display_format &) const = default;
};

// The format in effect.
const display_format &DisplayFormat();
void SetDisplayFormat(const display_format &format);

// Sets a format for the life of the object and restores the one before
// (tests that draw in 5-5-5).
class scoped_display_format {
public:
  explicit scoped_display_format(const display_format &format);
  ~scoped_display_format();
  scoped_display_format(const scoped_display_format &) = delete;
  scoped_display_format &operator=(const scoped_display_format &) = delete;

private:
  display_format Saved;
};
