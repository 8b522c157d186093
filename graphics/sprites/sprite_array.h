#pragma once
// An ordered, growable set of sprites, described once (source file, crop
// rectangle, key and format of each) and filled either by rebuilding the
// pixels from the source images or from a compiled bits file:
//
//   compiled bits file        descriptor list
//   0  4  version 1           0  4  version 1
//   4  4  count               4  4  count
//   8  .. bits records        8  .. descriptors (version 3)
//
// A compiled file is rebuilt when it is missing, does not match the array
// or is older than one of the source images; a rebuild that fails leaves
// the old file in place and loading falls back to it.
#include <cstddef>
#include <cstdint>

#include "engine/containers/array.h"
#include "graphics/sprites/sprite.h"

struct file_stream;

class sprite_array {
public:
  array<sprite, 10> Sprites;

  std::size_t Count() const { return Sprites.Size(); }
  sprite &operator[](std::size_t i) { return Sprites[i]; }
  const sprite &operator[](std::size_t i) const { return Sprites[i]; }

  // The index of the new sprite; -1 when the array cannot grow.
  int Add(const char *name, uint8_t flags, int srcX, int srcY, int width, int height, uint32_t key);

  int WriteDesc(file_stream *f) const;
  int ReadDesc(file_stream *f);
  int WriteBits(file_stream *f) const;
  int ReadBits(file_stream *f);

  int CreateBitData(const char *sourceArchive);
  int FreeBitData();

  // RES_Ok when the compiled file exists, matches the array and is not
  // older than any source image that can be opened; else RES_Fail.
  int IsBitsFileFresh(const char *bitsFile, const char *archive, const char *sourceArchive) const;
  // RES_Ok rebuilt and written, RES_NothingToDo fresh (nothing done),
  // RES_NoFile or RES_Fail.
  int BuildBitsFile(const char *bitsFile, const char *archive, const char *sourceArchive);
  int LoadBits(const char *bitsFile, const char *archive, const char *sourceArchive);
};
