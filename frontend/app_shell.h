#pragma once
// The game shell as the application object drives it. The application
// object owns the shell once the program has made it (game_system::Shell)
// and destroys it first at shutdown; the window procedure passes every
// activation on to it, and every idle step ticks it (the running session's
// world, then the music). The texture effect finds the running level's
// textures through it.
class sprite_array;

class app_shell {
public:
  virtual ~app_shell() = default;
  // The application became active (true) or inactive.
  virtual void Activate(bool active) = 0;
  // One idle step of the shell.
  virtual void Tick() = 0;
  // The frames of a texture type of the running level picked at random, as
  // texture_source::PickTexture; null when no level runs or it has none.
  virtual const sprite_array *PickTexture() { return nullptr; }
};
