#pragma once
// Levels made in code. A level_builder holds a world of the size asked for
// and lets its user add what a level has (types with frames, sounds, sides
// and their relations, objects (units with the control parts its caller's
// unit control gives them), texts, a script), then writes it the way the
// level loader reads it, through the program's own writers:
//
//   <dir>/<level file>        the world state, then the object table
//   <dir>/<base>.txt          the texts (UTF-16, each between double quotes)
//   <dir>/<base>.tls          the type library
//   <dir>/scripts/<base>.lua  the script
//   <dir>/<base>.arh          the compiled frames <type>\<type>.tgd of every
//                             type that has frames
//
// Heights and move costs are brought up to date over the whole map before
// the world state is written. Positions and sizes are in whole pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/timer.h"
#include "world/world.h"

class fog_map;
class ground_type;
class object_type;
class world_object;

class level_builder {
public:
  // A world of sizeX x sizeY x sizeZ px centred on the origin; its
  // companion files are named after baseName.
  level_builder(const char *baseName, int32_t sizeX, int32_t sizeY, int32_t sizeZ = WORLD_StandardSizeZ);
  // The same, its units given their control parts by controls (unit
  // control's unit_minds, or a test's stand-in). A unit needs one to be
  // written: without it Write fails at the object table.
  level_builder(std::unique_ptr<unit_control_maker> controls, const char *baseName, int32_t sizeX,
                int32_t sizeY, int32_t sizeZ = WORLD_StandardSizeZ);
  ~level_builder();
  level_builder(const level_builder &) = delete;
  level_builder &operator=(const level_builder &) = delete;

  // The world being built: the types are in its library, the objects in its
  // table (and grid), the sides in its side table.
  world &World() { return *Built; }

  // An object type of the kind (KIND_Object or one of its kinds that the
  // type factory makes) with its id, name, flags and box. With frames, the
  // type gets that many frames of frameWidth x frameHeight px, each of one
  // colour, compiled into the archive; animation 1 runs through them.
  // Null for a kind the factory does not make.
  object_type *AddType(int32_t kind, int32_t typeId, const char *name, uint32_t flags, int32_t sizeX,
                       int32_t sizeY, int32_t sizeZ, int frames = 0, int frameWidth = 8, int frameHeight = 8);
  // A ground tile of 32 x 32 px whose four quarters have the passability
  // class given (0 free, 5 blocked).
  ground_type *AddGround(int32_t typeId, const char *name, uint8_t passability = 0, int frames = 0);
  // A sound of the level; its id.
  int32_t AddSound(const char *file, int category);

  // A side with a fog map over the whole map. The reference holds until
  // the next AddSide, which may move the maps.
  fog_map &AddSide(int32_t side);
  // Side a's relation toward side b (both added before).
  void SetRelation(int32_t a, int32_t b, int32_t relation);

  // An object of the type at (x, y, z) px, placed as the level holds it (no
  // spawn event; a unit stands on its path cell, as a spawned one does):
  // the stored object, or null for an unknown type.
  world_object *AddObject(int32_t typeId, int32_t x, int32_t y, int32_t z, int32_t side = 0);
  // Ground tiles of the type over the whole map at z = -2 px, one per 32 px.
  void CoverWithGround(int32_t typeId);

  void AddText(const std::u16string &text);
  void SetScript(const std::string &source);

  // Writes the level files into dir (which must exist; scripts/ is made):
  // 0, or the first failing step's code.
  int Write(const std::string &dir, const char *levelFile);

private:
  void GiveFrames(object_type &type, int frames, int width, int height);
  int WriteTexts(const std::string &path) const;
  int WriteScript(const std::string &path) const;
  int WriteArchive(const std::string &path);

  std::string BaseName;
  timer_list Timers;
  std::unique_ptr<unit_control_maker> Controls;
  std::unique_ptr<world> Built;
  std::vector<std::u16string> Texts;
  std::string Script;
  bool HasScript = false;
};
