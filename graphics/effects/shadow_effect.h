#pragma once
// Turns a picture into its shadow: a black silhouette of uniform alpha,
// scaled and leaning sideways (the bottom keeps its place, the top leans
// furthest). Scales of zero or below give an empty picture.
#include <cstdint>

#include "graphics/effects/sprite_effect.h"

class shadow_effect : public sprite_effect {
public:
  std::unique_ptr<effect_key> CreateKey() const override;
  void SetFromKey(const effect_key &key) override;
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  bool Equals(const sprite_effect &other) const override;
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<shadow_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
  void AdjustRect(int *x, int *y, int *w, int *h) const override;

  int32_t ScaleX = 256, ScaleY = 256; // 8.8
  int32_t Shear = 0;                  // 8.8 pixels of lean per pixel of height
  int32_t Transparency = 0;           // plain percent, 0..100
};
