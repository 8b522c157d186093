#pragma once
// The application object: owns every engine service for the life of the
// process. The one instance is reached through TheSystem.
class console;

class game_system {
public:
  game_system() = default;
  game_system(const game_system &) = delete;
  game_system &operator=(const game_system &) = delete;

  console *Console = nullptr;
};

// Null until the program creates its application object.
extern game_system *TheSystem;
