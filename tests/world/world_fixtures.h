#pragma once
// What the world tests share: a world of their own making behind the
// object_world interface, types with every field filled, and checks that a
// record reader refuses every shortened or spoiled copy of a record.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_list.h"
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/graphics/memory_stream.h"
#include "tests/world/sample_types.h"
#include "world/objects/object_workers.h"
#include "world/objects/object_world.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"

namespace world_fixtures {

using sprite_fixtures::BytesWritten;
using sprite_fixtures::StreamOf;

// A world whose clock, types, sounds, sound device and workers the test
// sets up.
class test_world : public object_world {
public:
  int32_t TickCount() const override { return Ticks; }
  object_type *FindType(int32_t typeId) override {
    auto it = Types.find(typeId);
    return it == Types.end() ? nullptr : it->second;
  }
  sound_list *Sounds() override { return SoundList; }
  audio_system *Audio() override { return AudioSystem; }
  object_workers *Workers() override { return WorkerCalls; }

  // The type is the caller's.
  void Hold(object_type &type) { Types[type.TypeID] = &type; }

  int32_t Ticks = 0;
  std::map<int32_t, object_type *> Types;
  sound_list *SoundList = nullptr;
  audio_system *AudioSystem = nullptr;
  object_workers *WorkerCalls = nullptr;
};

// Bytes as they are read back by a reader given a fresh stream of them.
template <typename Reader> int ReadBytes(const std::vector<uint8_t> &bytes, Reader read) {
  file_stream *f = StreamOf(bytes);
  int r = read(*f);
  FileClose(f);
  return r;
}

// Every proper prefix of a record fails to read (and nothing overruns:
// the sanitizer build watches).
template <typename Reader> void ExpectEveryTruncationFails(const std::vector<uint8_t> &bytes, Reader read) {
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_NE(ReadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), read), RES_Ok)
        << n << " of " << bytes.size() << " bytes";
}

// A copy with the little-endian word at offset replaced.
inline std::vector<uint8_t> WithWord(std::vector<uint8_t> bytes, std::size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + i) = uint8_t(value >> (8 * i));
  return bytes;
}

// The little-endian word at offset.
inline int32_t WordAt(const std::vector<uint8_t> &bytes, std::size_t offset) {
  int32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= int32_t(uint32_t(bytes.at(offset + i)) << (8 * i));
  return v;
}

// The record a type or an object writes (the write checked to succeed).
inline std::vector<uint8_t> Written(const base_type &t) {
  return BytesWritten([&](file_stream *f) { EXPECT_EQ(t.Write(*f), RES_Ok); });
}
inline std::vector<uint8_t> Written(const world_object &o) {
  return BytesWritten([&](file_stream *f) { EXPECT_EQ(o.Write(*f), RES_Ok); });
}
// A type record with its runtime handle (which every type has of its own)
// left out; the handle stands at the given offset (12 behind the versions
// of a type derived once from the object type).
inline std::vector<uint8_t> Unhandled(std::vector<uint8_t> b, std::size_t at = 12) {
  return WithWord(std::move(b), at, 0);
}

// Offset of the first occurrence of a little-endian word at or after from.
inline std::size_t FindWord(const std::vector<uint8_t> &bytes, uint32_t value, std::size_t from = 0) {
  for (std::size_t i = from; i + 4 <= bytes.size(); ++i)
    if ((uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
         uint32_t(bytes[i + 3]) << 24) == value)
      return i;
  ADD_FAILURE() << "word " << value << " not in the record";
  return 0;
}

} // namespace world_fixtures

namespace world_fixtures {

// Every field of two animation records of any kind.
void ExpectSameAnim(const anim_record &a, const anim_record &b);
// Every field of two types, the animations and frame descriptions deeply.
void ExpectSameType(const object_type &a, const object_type &b);

} // namespace world_fixtures
