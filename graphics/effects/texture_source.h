#pragma once
// Where the texture effect finds its textures: the running level's type
// library picks a texture type at random and answers its frame sprites.
// The video device is handed the source (graphics_services) and its effect
// cache applies effects with it; without a source, or while no level runs,
// there is no texture and the texture effect leaves pictures as they are.
class sprite_array;

class texture_source {
public:
  virtual ~texture_source() = default;
  // The frames of a randomly chosen texture type, or null when the level
  // has none.
  virtual const sprite_array *PickTexture() = 0;
};
