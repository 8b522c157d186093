#pragma once
// Sound records name one sound file each, with an id and a category that
// decides the priority and the distance range of positional playback. A
// sound list holds records whose samples are loaded in one pass.
#include "engine/containers/array.h"

#include <string>

struct file_stream;

constexpr int AUDIO_CategoryCount = 21;
// Samples of this category are streamed from their files.
constexpr int AUDIO_StreamedCategory = 15;

struct sound_category {
  int Priority;
  float MinDistance;
  float MaxDistance;
};

// Row of a category; null for a category outside the table.
const sound_category *SoundCategory(int category);

struct sound_record {
  static constexpr int AUDIO_NameSize = 128;

  int ID = 0;
  int Category = 0;
  char Name[AUDIO_NameSize] = {};
  int Sample = 0; // sample handle once loaded; negative when the load failed

  // Versions 1 and 2; RES_Fail for any other version, a failed read or a
  // category outside the table.
  int Read(file_stream *f);
  int Write(file_stream *f) const;
};

class sound_list {
public:
  // RES_Ok, or RES_Fail at the first sample that does not load (later
  // records stay unloaded). The names are taken in folder when one is given
  // (else in the current directory).
  int LoadSamples(const std::string &folder = {});
  // Gives back every sample loaded (each record's Sample becomes 0).
  void UnloadSamples();
  sound_record *Find(int id);
  // The smallest free id of 1 or more.
  int Add(const char *name, int category);

  // The list reader: empties the list, then a count and the records;
  // RES_NoFile when the count or a record cannot be read.
  int Read(file_stream *f);
  int Write(file_stream *f) const;

  array<sound_record> Records;
};
