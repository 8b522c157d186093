#pragma once
// Stipples a picture: every other pixel of every row becomes transparent,
// the phase alternating from row to row.
#include <cstdint>

#include "graphics/sprite_effect.h"

class checker_effect : public sprite_effect {
public:
  effect_key *CreateKey() const override;
  void SetFromKey(const effect_key &key) override;
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  bool Equals(const sprite_effect &other) const override;
  sprite_effect *Clone() const override { return new checker_effect(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;

  int32_t Value = 0; // percent x 256; on when its whole part is not 0
};
