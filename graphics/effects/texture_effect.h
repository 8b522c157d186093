#pragma once
// Fills the placeholder-coloured pixels of a run-length picture with a
// texture chosen from the running level (texture_source.h), which the
// effect cache hands it. Without a level, or applied on its own, nothing
// is textured.
#include <cstdint>

#include "graphics/effects/sprite_effect.h"

class texture_effect : public sprite_effect {
public:
  std::unique_ptr<effect_key> CreateKey() const override;
  void SetFromKey(const effect_key &key) override;
  int GetType() const override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const sprite_effect &other) override;
  bool Equals(const sprite_effect &other) const override;
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<texture_effect>(*this); }
  unsigned GetSize() const override { return sizeof(*this); }
  int Apply(sprite &image) override;
  int ApplyWith(sprite &image, texture_source *textures) override;

  int32_t Param = 0;                // kept and saved, not used for drawing
  int32_t Frame = 0;                // percent x 256 choosing the texture frame
  int32_t OffsetX = 0, OffsetY = 0; // texture origin in pixels

  // The colour of the pixels to fill: the display colour of (91, 86, 96).
  static constexpr uint8_t TEXTURE_PlaceholderR = 91, TEXTURE_PlaceholderG = 86, TEXTURE_PlaceholderB = 96;
};
