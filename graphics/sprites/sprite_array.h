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
#include "graphics/graphics_services.h"
#include "graphics/sprites/sprite.h"

class load_progress;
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
  // Each sprite's record fills an equal share of the caller's range of
  // progress, when one is given.
  int WriteBits(file_stream *f, load_progress *progress = nullptr) const;
  int ReadBits(file_stream *f, load_progress *progress = nullptr);

  // The pixels of every sprite from its source image through uses.Images,
  // each an equal share of uses.Progress's range.
  int CreateBitData(const char *sourceArchive, const graphics_services &uses);
  int FreeBitData();

  // RES_Ok when the compiled file exists, matches the array and is not
  // older than any source image that can be opened; else RES_Fail.
  int IsBitsFileFresh(const char *bitsFile, const char *archive, const char *sourceArchive) const;
  // RES_Ok rebuilt and written, RES_NothingToDo fresh (nothing done),
  // RES_NoFile or RES_Fail.
  int BuildBitsFile(const char *bitsFile, const char *archive, const char *sourceArchive,
                    const graphics_services &uses);
  int LoadBits(const char *bitsFile, const char *archive, const char *sourceArchive,
               const graphics_services &uses);
};
