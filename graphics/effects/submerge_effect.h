#pragma once
// Sinks a picture into water: the picture is cut to the rows above the
// water line and its bottom edge is made ragged. With Offset set the drawn
// picture also moves down by Level.
#include <cstdint>

#include "graphics/effects/sprite_effect.h"

class submerge_effect : public sprite_effect {
public:
  std::unique_ptr<effect_key> CreateKey() const override;
  void SetFromKey(const effect_key &key) override;
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  // Level and Height; Offset does not count.
  bool Equals(const sprite_effect &other) const override;
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<submerge_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
  void AdjustRect(int *x, int *y, int *w, int *h) const override;

  int32_t Level = 0;  // pixels sunk
  int32_t Height = 0; // full visible height in pixels
  uint8_t Offset = 0; // nonzero: the drawn picture moves down by Level

  // The depth of the ragged edge by column (mod 16).
  static const int8_t SUBMERGE_Edge[16];
};
