/*
 * Checks the list of sound records: how ids are given out, how the binary form is read, refused
 * and written, and how samples are loaded. The binary tests build files byte by byte with Record,
 * a count in front, and pass them through ReadList. Loading goes through the current sound
 * library, so that test has to install one first and take it away again.
 */
#include "engine/audio/sound_list.h"

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "platform/silent_sound_library.h"
#include "tests/testing/byte_writers.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

using testing_support::AppendU32;

namespace {

// Lays out one record: three 32-bit numbers and a name field of 128 bytes, 140 in all, or 141 in
// version 1.
std::string Record(uint32_t version, int id, int category, const std::string &name, bool terminated = true) {
  std::string s;
  AppendU32(s, version);
  AppendU32(s, uint32_t(id));
  AppendU32(s, uint32_t(category));
  std::string field = name;
  // Fills the field up to 128 bytes, with zeros or, for a name that never ends, with letters.
  field.resize(128, terminated ? '\0' : 'x');
  s += field;
  if (version == 1) s.push_back('\x5A'); // read and ignored
  return s;
}

// A short, valid 16-bit mono WAV file.
std::string Wav() {
  // 200 zero bytes are 100 silent samples of 16 bits.
  std::string data(200, '\0');
  std::string s = "RIFF";
  AppendU32(s, uint32_t(36 + data.size()));
  s += "WAVEfmt ";
  AppendU32(s, 16);
  s += std::string("\x01\x00\x01\x00", 4);
  AppendU32(s, 22050);
  AppendU32(s, 44100);
  s += std::string("\x02\x00\x10\x00", 4);
  s += "data";
  AppendU32(s, uint32_t(data.size()));
  return s + data;
}

struct sound_list_fixture : ::testing::Test {
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd{Dir.Path()};

  // Reads into the caller's list, which may already hold records, and closes the file whatever the
  // result, so a refused file isn't left open.
  int ReadList(const std::string &bytes, sound_list &list) {
    testing_support::WriteFileBytes(Dir.File("list.bin"), bytes);
    file_stream *f = FileOpen("list.bin", nullptr, FILE_DiskOnly);
    int r = list.Read(f);
    FileClose(f);
    return r;
  }
};

TEST_F(sound_list_fixture, AddTakesTheSmallestFreeId) {
  sound_list l;
  EXPECT_EQ(l.Add("a.wav", 1), 1);
  EXPECT_EQ(l.Add("b.wav", 1), 2);
  EXPECT_EQ(l.Add("c.wav", 1), 3);
  // Index 1 holds id 2, which becomes the gap that the next Add fills in place of going on to 4.
  l.Records.Erase(l.Records.begin() + 1); // ids 1 and 3 remain
  EXPECT_EQ(l.Add("d.wav", 4), 2);
  EXPECT_STREQ(l.Find(2)->Name, "d.wav");
  EXPECT_EQ(l.Find(2)->Category, 4);
  EXPECT_EQ(l.Find(9), nullptr);
  std::string longName(300, 'n');
  int id = l.Add(longName.c_str(), 0);
  // The field has 128 bytes and the last is kept for the terminator, so 300 characters are cut to
  // 127.
  EXPECT_EQ(std::strlen(l.Find(id)->Name), 127u);
}

TEST_F(sound_list_fixture, ReadsVersionsOneAndTwo) {
  std::string bytes;
  AppendU32(bytes, 2);
  // The version 1 record comes first on purpose: if its extra byte were not skipped, every field
  // of the second record would be read one byte off.
  bytes += Record(1, 4, 15, "data\\music\\a.ogg") + Record(2, 7, 20, "shot.wav");
  sound_list l;
  ASSERT_EQ(ReadList(bytes, l), RES_Ok);
  ASSERT_EQ(l.Records.Size(), 2u);
  EXPECT_EQ(l.Records[0].ID, 4);
  EXPECT_EQ(l.Records[0].Category, 15);
  EXPECT_STREQ(l.Records[0].Name, "data\\music\\a.ogg");
  EXPECT_EQ(l.Records[1].ID, 7); // read after the extra byte of version 1
  EXPECT_STREQ(l.Records[1].Name, "shot.wav");
}

TEST_F(sound_list_fixture, RefusesBadRecords) {
  struct {
    const char *what;
    std::string record;
  } cases[] = {
      {"version 3", Record(3, 1, 0, "a.wav")},
      {"version 0", Record(0, 1, 0, "a.wav")},
      {"category 21", Record(2, 1, 21, "a.wav")},
      {"negative category", Record(2, 1, -1, "a.wav")},
      {"cut short", Record(2, 1, 0, "a.wav").substr(0, 60)},
  };
  for (auto &c : cases) {
    std::string bytes;
    AppendU32(bytes, 1);
    sound_list l;
    // The list isn't empty before the read, as when a list is loaded over an older one.
    l.Add("old.wav", 0);
    EXPECT_EQ(ReadList(bytes + c.record, l), RES_NoFile) << c.what;
  }
  // A count the file cannot hold is refused before anything is read.
  std::string huge;
  AppendU32(huge, 0x7FFFFFFF);
  sound_list l;
  EXPECT_EQ(ReadList(huge + Record(2, 1, 0, "a.wav"), l), RES_NoFile);
  std::string negative;
  // Read as a signed number this is -1, which must not pass as a small count.
  AppendU32(negative, 0xFFFFFFFF);
  EXPECT_EQ(ReadList(negative, l), RES_NoFile);
}

TEST_F(sound_list_fixture, ANameWithoutTerminatorEndsAtTheField) {
  std::string bytes;
  AppendU32(bytes, 1);
  bytes += Record(2, 1, 0, "", false);
  sound_list l;
  ASSERT_EQ(ReadList(bytes, l), RES_Ok);
  // All 128 bytes are letters; the last one gives way to the terminator.
  EXPECT_EQ(std::strlen(l.Records[0].Name), 127u);
}

TEST_F(sound_list_fixture, WriteThenReadKeepsTheRecords) {
  sound_list l;
  l.Add("x.wav", 3);
  l.Add("y.ogg", 15);
  file_stream *f = FileCreate("out.bin", nullptr, FILE_DiskOnly);
  ASSERT_EQ(l.Write(f), RES_Ok);
  // Closed before it is opened again, so that all that was written is there to read.
  FileClose(f);
  sound_list back;
  f = FileOpen("out.bin", nullptr, FILE_DiskOnly);
  ASSERT_EQ(back.Read(f), RES_Ok);
  FileClose(f);
  ASSERT_EQ(back.Records.Size(), 2u);
  EXPECT_STREQ(back.Records[1].Name, "y.ogg");
  EXPECT_EQ(back.Records[1].Category, 15);
}

TEST_F(sound_list_fixture, LoadSamplesStopsAtTheFirstFailure) {
  platform::silent_sound_library lib;
  // The library has to be open before samples can be loaded into it.
  ASSERT_GE(lib.Init(platform::sound_init_params()), 0);
  platform::SetTheSoundLibrary(&lib);
  testing_support::WriteFileBytes(Dir.File("good.wav"), Wav());
  sound_list l;
  l.Add("good.wav", 15);
  l.Add("missing.wav", 2);
  // Names a file that does exist, so a Sample of 0 can only mean that loading stopped before this
  // record.
  l.Add("good.wav", 2);
  EXPECT_EQ(l.LoadSamples(), RES_Fail);
  EXPECT_GT(l.Records[0].Sample, 0);
  EXPECT_LT(l.Records[1].Sample, 0);
  EXPECT_EQ(l.Records[2].Sample, 0); // never tried
  // Category 15 streams from its file, the others load whole.
  ASSERT_FALSE(lib.Calls().empty());
  bool streamed = false;
  for (auto &c : lib.Calls())
    if (c.find("SampleLoadFile") == 0 && c.find("good.wav") != std::string::npos) streamed = c.back() == '0';
  EXPECT_TRUE(streamed);
  // The library is a local, so the global pointer must let go of it before the body ends.
  platform::SetTheSoundLibrary(nullptr);
}

} // namespace
