#pragma once
// Makes a picture translucent by a percentage. Alpha pictures lose alpha
// above their threshold; pictures without alpha get an alpha byte per pixel.
#include <cstdint>

#include "graphics/sprite_effect.h"

class alpha_effect : public sprite_effect {
public:
  effect_key *CreateKey() const override;
  void SetFromKey(const effect_key &key) override;
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  bool Equals(const sprite_effect &other) const override;
  sprite_effect *Clone() const override { return new alpha_effect(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;

  int32_t Value = 0; // percent x 256 of translucency
};
