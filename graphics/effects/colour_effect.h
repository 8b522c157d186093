#pragma once
// Tints by a separate percentage per channel (each may be negative), as the
// brightness effect does for all three at once. Text drawing tints glyphs
// with it. A disabled effect fails to apply (RES_Unsupported).
#include <cstdint>

#include "graphics/effects/sprite_effect.h"

class colour_effect : public sprite_effect {
public:
  std::unique_ptr<effect_key> CreateKey() const override;
  void SetFromKey(const effect_key &key) override;
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  bool Equals(const sprite_effect &other) const override;
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<colour_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
  // False while enabled with offsets too small to move any channel a step
  // (Apply then leaves every pixel as it is).
  bool ChangesPixels() const;
  bool ChangesImage(const sprite &) const override { return ChangesPixels(); }

  int32_t Red = 0, Green = 0, Blue = 0; // percent x 256
  int32_t Enabled = 1;                  // 1 = on
};
