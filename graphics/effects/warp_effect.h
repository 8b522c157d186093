#pragma once
// Drapes a picture over a sloped, shaded ground cell seen in the isometric
// view: two bilinear surfaces over a cell of CellWidth x CellHeight give
// each column a vertical displacement and each pixel a brightness step.
// Warps have no keys. Cell sizes of zero or below, or heights that are not
// numbers, give an empty picture.
#include <cstdint>

#include "graphics/effects/sprite_effect.h"

class warp_effect : public sprite_effect {
public:
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  bool Equals(const sprite_effect &other) const override;
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<warp_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
  void AdjustRect(int *x, int *y, int *w, int *h) const override;

  float Height0 = 0, Height1 = 0, Height2 = 0, Height3 = 0;
  int32_t Reserved = 0; // kept and saved, not used for drawing
  int32_t Shade0 = 0, Shade1 = 0, Shade2 = 0, Shade3 = 0;
  int32_t CellWidth = 1, CellHeight = 1;
  int32_t OriginX = 0, OriginY = 0;
};
