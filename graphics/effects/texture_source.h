#pragma once
// Where the texture effect finds its textures: the running level's type
// library picks a texture type at random and answers its frame sprites.
// Until a level installs a source (and after it removes it) there is no
// texture, and the texture effect leaves pictures as they are.
class sprite_array;

class texture_source {
public:
  virtual ~texture_source() = default;
  // The frames of a randomly chosen texture type, or null when the level
  // has none.
  virtual const sprite_array *PickTexture() = 0;
};

// The installed source (not owned; its owner removes it, null, before it
// goes), or null.
texture_source *TextureSource();
void SetTextureSource(texture_source *source);
