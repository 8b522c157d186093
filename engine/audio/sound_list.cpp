#include "engine/audio/sound_list.h"

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "platform/sound_library.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by category, each row giving priority, minimum and maximum distance. Records store the
// index in their files, so reordering rows would change existing sounds.
constexpr sound_category AUDIO_Categories[AUDIO_CategoryCount] = {
    {0, 10.0f, 100.0f},    {10, 50.0f, 600.0f},   {10, 200.0f, 500.0f},  {15, 200.0f, 500.0f},
    {10, 200.0f, 500.0f},  {10, 200.0f, 500.0f},  {20, 200.0f, 500.0f},  {10, 10.0f, 500.0f},
    {10, 10.0f, 500.0f},   {10, 10.0f, 500.0f},   {5, 200.0f, 500.0f},   {5, 200.0f, 500.0f},
    {5, 200.0f, 500.0f},   {5, 200.0f, 500.0f},   {20, 500.0f, 1150.0f}, {50, 100.0f, 1150.0f},
    {50, 100.0f, 1150.0f}, {50, 100.0f, 1150.0f}, {20, 200.0f, 1100.0f}, {20, 200.0f, 1100.0f},
    {20, 200.0f, 1100.0f},
};

} // namespace

const sound_category *SoundCategory(int category) {
  if (category < 0 || category >= AUDIO_CategoryCount) return nullptr;
  return &AUDIO_Categories[category];
}

// The fields are assigned only after everything has been read and checked, so a failure leaves the
// record as it was.
int sound_record::Read(file_stream *f) {
  int32_t version, id, category;
  if (!ReadI32(f, version)) return RES_Fail;
  if (version != 1 && version != 2) return RES_Fail;
  char name[AUDIO_NameSize];
  if (!ReadI32(f, id) || !ReadI32(f, category) || !FileRead(f, name, AUDIO_NameSize)) return RES_Fail;
  // Version 1 has one more byte after the name; it is read and dropped so that the next record
  // starts at the right place.
  if (version == 1) {
    uint8_t ignored;
    if (!FileRead(f, &ignored, 1)) return RES_Fail;
  }
  if (!SoundCategory(category)) {
    LogPrint(LOG_Error, "sound_record::Read : category %d of sound %d is out of range", int(category),
             int(id));
    return RES_Fail;
  }
  ID = id;
  Category = category;
  // The stored name need not be terminated: it ends at the field's end.
  std::memcpy(Name, name, AUDIO_NameSize);
  Name[AUDIO_NameSize - 1] = 0;
  Sample = 0;
  return RES_Ok;
}

int sound_record::Write(file_stream *f) const {
  // Zero-filled first, so the bytes behind a short name are written as zeros, not as stack
  // contents.
  char name[AUDIO_NameSize] = {};
  std::snprintf(name, AUDIO_NameSize, "%s", Name);
  if (!WriteI32(f, 2) || !WriteI32(f, ID) || !WriteI32(f, Category) || !FileWrite(f, name, AUDIO_NameSize))
    return RES_Fail;
  return RES_Ok;
}

int sound_list::LoadSamples(const std::string &folder) {
  platform::sound_library *lib = platform::TheSoundLibrary();
  for (sound_record &r : Records) {
    const std::string name = folder.empty() ? std::string(r.Name) : folder + "\\" + r.Name;
    r.Sample = lib ? lib->SampleLoadFile(name.c_str(), r.Category == AUDIO_StreamedCategory ? 0 : 1) : -1;
    if (r.Sample < 0) {
      LogPrint(LOG_Error, "sound_list::LoadSamples : cannot load \"%s\"", r.Name);
      return RES_Fail;
    }
  }
  return RES_Ok;
}

void sound_list::UnloadSamples() {
  platform::sound_library *lib = platform::TheSoundLibrary();
  for (sound_record &r : Records) {
    // A negative handle marks a failed load and has nothing to give back.
    if (r.Sample > 0 && lib) lib->SampleUnload(r.Sample);
    r.Sample = 0;
  }
}

// The first match wins. The pointer leads into the storage of Records and may dangle once the
// array grows.
sound_record *sound_list::Find(int id) {
  for (sound_record &r : Records)
    if (r.ID == id) return &r;
  return nullptr;
}

int sound_list::Add(const char *name, int category) {
  int id = 1;
  // With ids 1, 2 and 4 taken, this stops at 3.
  while (Find(id))
    ++id;
  sound_record r;
  r.ID = id;
  r.Category = category;
  std::snprintf(r.Name, sound_record::AUDIO_NameSize, "%s", name ? name : "");
  r.Sample = 0;
  Records.PushBack(r);
  return id;
}

int sound_list::Read(file_stream *f) {
  Records.Clear();
  int32_t count;
  if (!ReadI32(f, count) || count < 0) return RES_NoFile;
  // Each record takes at least 140 bytes: a count the stream cannot hold
  // is refused before anything is allocated.
  if (uint64_t(count) * 140 > FileSize(f)) return RES_NoFile;
  for (int32_t i = 0; i < count; ++i) {
    sound_record r;
    if (r.Read(f) != RES_Ok) return RES_NoFile;
    Records.PushBack(r);
  }
  return RES_Ok;
}

int sound_list::Write(file_stream *f) const {
  if (!WriteI32(f, static_cast<int32_t>(Records.Size()))) return RES_Fail;
  for (const sound_record &r : Records)
    if (r.Write(f) != RES_Ok) return RES_Fail;
  return RES_Ok;
}
