#pragma once
// Resizes a picture by nearest-neighbour resampling. Scales are 8.8 fixed
// point; a scale that leaves no pixel gives an empty picture.
#include <cstdint>

#include "graphics/effects/sprite_effect.h"

class scale_effect : public sprite_effect {
public:
  std::unique_ptr<effect_key> CreateKey() const override;
  void SetFromKey(const effect_key &key) override;
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  bool Equals(const sprite_effect &other) const override;
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<scale_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
  void AdjustRect(int *x, int *y, int *w, int *h) const override;
  bool ChangesImage(const sprite &image) const override;

  int32_t ScaleX = 256, ScaleY = 256;
};
