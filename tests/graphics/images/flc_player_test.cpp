#include "graphics/images/flc_player.h"
#include "tests/testing/image_writers.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

using image_fixtures::Put16LE;
using image_fixtures::Put32LE;

namespace {

std::string Sub(uint16_t type, const std::string &data) {
  std::string s;
  Put32LE(s, uint32_t(6 + data.size()));
  Put16LE(s, type);
  return s + data;
}

std::string Frame(const std::vector<std::string> &subs) {
  std::string body;
  for (auto &s : subs)
    body += s;
  std::string s;
  Put32LE(s, uint32_t(16 + body.size()));
  Put16LE(s, 0xF1FA);
  Put16LE(s, uint32_t(subs.size()));
  s.append(8, '\0');
  return s + body;
}

std::string Flic(int w, int h, const std::vector<std::string> &frames, uint16_t type = 0xAF12) {
  std::string s;
  std::string body;
  for (auto &f : frames)
    body += f;
  Put32LE(s, uint32_t(128 + body.size()));
  Put16LE(s, type);
  Put16LE(s, uint32_t(frames.size()));
  Put16LE(s, uint32_t(w));
  Put16LE(s, uint32_t(h));
  Put16LE(s, 8);
  s.append(128 - s.size(), '\0');
  return s + body;
}

// COLOR_256: one packet setting entries first.. from the given triples.
std::string Palette(int first, const std::vector<int> &rgb, uint16_t type = 4) {
  std::string d;
  Put16LE(d, 1);
  d.push_back(char(first));
  d.push_back(char(rgb.size() / 3 == 256 ? 0 : rgb.size() / 3));
  for (int v : rgb)
    d.push_back(char(v));
  return Sub(type, d);
}

std::string Copy(const std::vector<uint8_t> &idx) {
  return Sub(16, std::string(idx.begin(), idx.end()));
}

struct flc_fixture : ::testing::Test {
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd{Dir.Path()};
  flc_player Player;

  void Write(const std::string &name, const std::string &bytes) {
    ASSERT_TRUE(testing_support::WriteFileBytes(Dir.File(name), bytes));
  }
  // The palette index of the pixel, read back through a grey palette.
  std::vector<uint8_t> Indices(int frame) {
    const uint8_t *p = Player.GetFrame(frame, 0, 0, Player.Height(), Player.Width(), 24);
    std::vector<uint8_t> out;
    if (!p) return out;
    for (int i = 0; i < Player.Width() * Player.Height(); ++i)
      out.push_back(p[i * 3]);
    return out;
  }
};

std::vector<int> Grey() {
  std::vector<int> g;
  for (int i = 0; i < 256; ++i)
    g.insert(g.end(), {i, i, i});
  return g;
}

TEST_F(flc_fixture, DecodesForwardAndRewindsForEarlierFrames) {
  Write("a.flc", Flic(2, 2,
                      {Frame({Palette(0, Grey()), Copy({1, 2, 3, 4})}), Frame({Copy({5, 6, 7, 8})}),
                       Frame({Copy({9, 10, 11, 12})})}));
  ASSERT_TRUE(Player.Open("a.flc"));
  EXPECT_EQ(Player.Frames(), 3);
  EXPECT_EQ(Player.ChunksDecoded(), 1);
  EXPECT_EQ(Indices(0), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(Player.ChunksDecoded(), 1);
  EXPECT_EQ(Indices(1), (std::vector<uint8_t>{5, 6, 7, 8}));
  EXPECT_EQ(Indices(2), (std::vector<uint8_t>{9, 10, 11, 12}));
  EXPECT_EQ(Player.ChunksDecoded(), 3);
  EXPECT_EQ(Indices(1), (std::vector<uint8_t>{5, 6, 7, 8}));
  EXPECT_EQ(Player.ChunksDecoded(), 5); // rewound: frames 0 and 1 again
  // A frame at the count is refused and the player stays usable.
  EXPECT_EQ(Player.GetFrame(3, 0, 0, 2, 2, 16), nullptr);
  EXPECT_EQ(Indices(2), (std::vector<uint8_t>{9, 10, 11, 12}));
}

TEST_F(flc_fixture, AnEmptyFrameChunkRepeatsThePicture) {
  Write("e.flc", Flic(2, 1, {Frame({Palette(0, Grey()), Copy({7, 8})}), Frame({}), Frame({Copy({1, 1})})}));
  ASSERT_TRUE(Player.Open("e.flc"));
  EXPECT_EQ(Indices(1), (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(Indices(2), (std::vector<uint8_t>{1, 1}));
}

TEST_F(flc_fixture, PaletteChunks) {
  std::vector<int> all(768);
  for (int i = 0; i < 768; ++i)
    all[i] = (i / 3) % 64;
  // COLOR_64 with a count byte of 0: all 256 entries, values times 4.
  Write("p.flc", Flic(1, 1, {Frame({Palette(0, all, 11), Copy({200})})}, 0xAF11));
  ASSERT_TRUE(Player.Open("p.flc"));
  const uint8_t *p = Player.GetFrame(0, 0, 0, 1, 1, 24);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], (200 % 64) * 4);
  // 5-6-5 and 5-5-5 colour words of entry 200.
  p = Player.GetFrame(0, 0, 0, 1, 1, 16);
  uint8_t c = (200 % 64) * 4;
  EXPECT_EQ(p[0] | p[1] << 8, ((c & 0xF8) << 8) | ((c & 0xFC) << 3) | (c >> 3));
  p = Player.GetFrame(0, 0, 0, 1, 1, 15);
  EXPECT_EQ(p[0] | p[1] << 8, ((c & 0xF8) << 7) | ((c & 0xF8) << 2) | (c >> 3));
  EXPECT_EQ(Player.GetFrame(0, 0, 0, 1, 1, 32), nullptr);
  EXPECT_EQ(Player.GetFrame(0, 0, 0, 2, 1, 16), nullptr); // taller than the picture
}

TEST_F(flc_fixture, DeltaFlcLastPixelWordAndPackets) {
  std::string d;
  Put16LE(d, 2);                           // two lines
  Put16LE(d, 0x8005);                      // last pixel of the line is 5
  Put16LE(d, 1);                           // one packet
  d += std::string("\x01\x01\x09\x0A", 4); // skip 1, copy one word (9, 10)
  Put16LE(d, 0xFFFF);                      // skip one line
  Put16LE(d, 1);
  d += std::string("\x00\xFE\x03\x04", 4); // repeat the word (3, 4) twice
  Write("d.flc", Flic(4, 3, {Frame({Palette(0, Grey()), Sub(13, "")}), Frame({Sub(7, d)})}));
  ASSERT_TRUE(Player.Open("d.flc"));
  EXPECT_EQ(Indices(1), (std::vector<uint8_t>{0, 9, 10, 5, 0, 0, 0, 0, 3, 4, 3, 4}));
}

TEST_F(flc_fixture, DeltaFliAndByteRun) {
  std::string run;
  for (int y = 0; y < 2; ++y)
    run += std::string("\x02\x02\x07\xFE\x01\x02", 6); // 2 packets: 7 twice, then literal 1, 2
  std::string fli;
  Put16LE(fli, 1); // skip one line
  Put16LE(fli, 1); // one line
  // Two packets: skip 1 column and copy 2 bytes (8, 6); then repeat 5 once.
  fli += std::string("\x02\x01\x02\x08\x06\x00\xFF\x05", 8);
  Write("r.flc", Flic(4, 2, {Frame({Palette(0, Grey()), Sub(15, run)}), Frame({Sub(12, fli)})}));
  ASSERT_TRUE(Player.Open("r.flc"));
  EXPECT_EQ(Indices(0), (std::vector<uint8_t>{7, 7, 1, 2, 7, 7, 1, 2}));
  EXPECT_EQ(Indices(1), (std::vector<uint8_t>{7, 7, 1, 2, 7, 8, 6, 5}));
}

TEST_F(flc_fixture, DamagedChunksNeverReachPastTheirData) {
  auto bigPalette = Palette(250, std::vector<int>(3 * 20, 9)); // entries past 255 are dropped
  std::vector<std::string> bad = {
      Sub(16, "\x01\x02"),                                     // a copy shorter than the frame
      Sub(7, std::string("\x01\x00\xFF\x7F", 4)),              // a line skip far past the frame
      Sub(12, std::string("\x00\x00\x01\x00\x01\x00\x7F", 7)), // a copy of 127 bytes into a 4-pixel line
      Sub(15, std::string("\x01\x7F", 2)),                     // a run without its byte
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    Write("bad.flc", Flic(4, 2, {Frame({Palette(0, Grey())}), Frame({bad[i]})}));
    flc_player p;
    ASSERT_TRUE(p.Open("bad.flc")) << i;
    EXPECT_EQ(p.GetFrame(1, 0, 0, 2, 4, 16), nullptr) << i;
  }
  Write("pal.flc", Flic(1, 1, {Frame({bigPalette})}));
  EXPECT_TRUE(Player.Open("pal.flc"));

  // A frame chunk of size 0 would never move on.
  std::string zero = Frame({Copy({1, 2})});
  zero[0] = zero[1] = zero[2] = zero[3] = 0;
  Write("z.flc", Flic(2, 1, {zero}));
  EXPECT_FALSE(Player.Open("z.flc"));
  // Sub-chunk sizes of 0 or past the chunk.
  std::string sub0 = Frame({Copy({1, 2})});
  sub0[16] = sub0[17] = sub0[18] = sub0[19] = 0;
  Write("s.flc", Flic(2, 1, {sub0}));
  EXPECT_FALSE(Player.Open("s.flc"));
}

TEST_F(flc_fixture, RefusesOtherFilesAndSurvivesTruncation) {
  std::string good =
      Flic(3, 2, {Frame({Palette(0, Grey()), Copy({1, 2, 3, 4, 5, 6})}), Frame({Sub(13, "")})});
  std::string wrong = good;
  wrong[4] = 0x34;
  Write("w.flc", wrong);
  EXPECT_FALSE(Player.Open("w.flc"));
  EXPECT_TRUE(Player.FileName().empty());
  EXPECT_FALSE(Player.Open("missing.flc"));
  for (std::size_t n = 0; n < good.size(); ++n) {
    Write("t.flc", good.substr(0, n));
    flc_player p;
    if (p.Open("t.flc")) p.GetFrame(1, 0, 0, 2, 3, 16);
  }
}

TEST_F(flc_fixture, LoadFrameKeepsTheAnimationBetweenRequests) {
  Write("anim.FLC", Flic(2, 1, {Frame({Palette(0, Grey()), Copy({1, 2})}), Frame({Copy({3, 4})})}));
  decoded_image img;
  int count = 0;
  EXPECT_FALSE(Player.LoadFrame("anim.fli", 0, 16, img, &count)); // the name must end in flc
  ASSERT_TRUE(Player.LoadFrame("anim.FLC", 0, 16, img, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(img.Flags, IMG_KeyFirstPixel);
  ASSERT_TRUE(Player.LoadFrame("anim.FLC", 1, 16, img, &count));
  EXPECT_EQ(Player.ChunksDecoded(), 2);
  EXPECT_EQ(img.Color[0], PackColor(3, 3, 3, 16));
  EXPECT_FALSE(Player.LoadFrame("anim.FLC", 2, 16, img, &count));
  EXPECT_TRUE(Player.LoadFrame("anim.FLC", 0, 16, img, &count));
}

} // namespace
