#include "engine/files/record_io.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/result.h"
#include "tests/engine/log/log_capture.h"

namespace {

// A record with a field of every kind the kit lays out.
struct sample {
  int32_t Count = 0;
  uint32_t Flags = 0;
  uint8_t Facing = 0;
  int16_t Small = 0;
  float Scale = 0;
  fixed X;
  point2d Home;
  point3d Aim;
  char Name[6] = {};
  int32_t Pair[2] = {};
};

template <typename S> auto SampleFields(S &s) {
  return record_fields(s.Count, s.Flags, s.Facing, s.Small, s.Scale, s.X, s.Home, s.Aim, s.Name, s.Pair);
}

file_stream *Memory(const std::string &bytes = {}) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!bytes.empty()) FileWrite(f, bytes.data(), unsigned(bytes.size()));
  FileSeek(f, 0);
  return f;
}

std::string Contents(file_stream *f) {
  std::string out(FileSize(f), '\0');
  FileSeek(f, 0);
  if (!out.empty()) FileRead(f, out.data(), unsigned(out.size()));
  return out;
}

sample Filled() {
  sample s;
  s.Count = -2;
  s.Flags = 0x80000001u;
  s.Facing = 0xAB;
  s.Small = -3;
  s.Scale = 1.5f;
  s.X = fixed::FromRaw(0x01020304);
  s.Home = point2d(fixed::FromRaw(5), fixed::FromRaw(-6));
  s.Aim = point3d(fixed::FromRaw(7), fixed::FromRaw(8), fixed::FromRaw(9));
  std::memcpy(s.Name, "unit\0x", 6);
  s.Pair[0] = 10;
  s.Pair[1] = 0x7FFFFFFF;
  return s;
}

// The bytes of Filled() as the record lays them out.
const std::string SampleBytes("\x07\x00\x00\x00"                                 // version
                              "\xFE\xFF\xFF\xFF"                                 // Count
                              "\x01\x00\x00\x80"                                 // Flags
                              "\xAB"                                             // Facing
                              "\xFD\xFF"                                         // Small
                              "\x00\x00\xC0\x3F"                                 // Scale
                              "\x04\x03\x02\x01"                                 // X
                              "\x05\x00\x00\x00\xFA\xFF\xFF\xFF"                 // Home
                              "\x07\x00\x00\x00\x08\x00\x00\x00\x09\x00\x00\x00" // Aim
                              "unit\0x"                                          // Name
                              "\x0A\x00\x00\x00\xFF\xFF\xFF\x7F",                // Pair
                              4 + 4 + 4 + 1 + 2 + 4 + 4 + 8 + 12 + 6 + 8);

} // namespace

TEST(RecordFields, AListWritesItsFieldsInOrderLittleEndianAndReadsThemBack) {
  const sample in = Filled();
  file_stream *f = Memory();
  ASSERT_TRUE(WriteFields(*f, 7, SampleFields(in)));
  EXPECT_EQ(Contents(f), SampleBytes);

  FileSeek(f, 0);
  int32_t version = 0;
  ASSERT_EQ(ReadVersion(*f, version, {1, 7}), RES_Ok);
  EXPECT_EQ(version, 7);
  sample out;
  ASSERT_TRUE(ReadFields(*f, SampleFields(out)));
  file_stream *again = Memory();
  ASSERT_TRUE(WriteFields(*again, 7, SampleFields(out)));
  EXPECT_EQ(Contents(again), SampleBytes);
  EXPECT_EQ(out.Scale, 1.5f);
  EXPECT_EQ(out.Home.y.Raw, -6);
  FileClose(again);
  FileClose(f);
}

TEST(RecordFields, AShortRecordAssignsNoneOfTheListAndAnEmptyListNeedsNoBytes) {
  for (std::size_t cut : {std::size_t(4), std::size_t(5), SampleBytes.size() - 1}) {
    file_stream *f = Memory(SampleBytes.substr(0, cut));
    FileSeek(f, 4);
    sample out;
    out.Count = 99;
    EXPECT_FALSE(ReadFields(*f, SampleFields(out))) << cut;
    EXPECT_EQ(out.Count, 99) << cut;
    EXPECT_TRUE(ReadFields(*f, record_fields<>()));
    FileClose(f);
  }
}

TEST(RecordVersion, AnswersOkAnotherVersionOrAShortRecordAndLogsAsTheReaderSays) {
  struct version_case {
    std::string Bytes;
    const char *Reader;
    int Result;
    const char *Logged;
  };
  const version_case cases[] = {
      {std::string("\x02\x00\x00\x00", 4), "order::Read", RES_Ok, nullptr},
      {std::string("\x05\x00\x00\x00", 4), "unit_object::Read", RES_Version,
       "unit_object::Read : unsupported version 5"},
      {std::string("\xFF\xFF\xFF\xFF", 4), "order::Read", RES_Version,
       "order::Read : unsupported version -1"},
      {std::string("\x05\x00\x00\x00", 4), nullptr, RES_Version, nullptr},
      {std::string("\x02\x00\x00", 3), "order::Read", RES_Fail, nullptr},
  };
  for (const version_case &c : cases) {
    log_capture log;
    file_stream *f = Memory(c.Bytes);
    int32_t version = 0;
    EXPECT_EQ(ReadVersion(*f, version, {1, 2}, c.Reader), c.Result) << c.Reader;
    if (c.Logged)
      EXPECT_TRUE(log.Logged({c.Logged})) << c.Logged;
    else
      EXPECT_EQ(log.Count(), 0u);
    FileClose(f);
  }
  log_capture log;
  file_stream *f = Memory(std::string("\x03\x00\x00\x00", 4));
  int32_t version = 0;
  EXPECT_EQ(ReadVersion(*f, version, {1}, "behaviour::Read", "record version"), RES_Version);
  EXPECT_TRUE(log.Logged({"behaviour::Read : unsupported record version 3"}));
  FileClose(f);
}

TEST(RecordWords, ListsLongerThanOneBlockGoAndComeWhole) {
  file_stream *f = Memory();
  std::vector<int32_t> words(150);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = int32_t(i * 2654435761u);
  for (int32_t w : words)
    ASSERT_TRUE(WriteI32(*f, w));
  FileSeek(f, 0);
  std::vector<int32_t> back(words.size());
  ASSERT_TRUE(ReadI32s(*f, back.data(), int(back.size())));
  EXPECT_EQ(back, words);
  EXPECT_FALSE(ReadI32s(*f, back.data(), 1));
  file_stream *g = Memory();
  ASSERT_TRUE(WriteI32s(*g, {1, 2, 3}));
  EXPECT_EQ(Contents(g), std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0", 12));
  FileClose(g);
  FileClose(f);
}
