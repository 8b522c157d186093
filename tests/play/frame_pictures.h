#pragma once
// Frames of the headless display as pictures: 8-bit RGB in PNG files (the
// README's pictures, the frames a failed comparison leaves behind), and the
// stored fingerprints that the golden frames are compared with.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace play {

// R, G, B bytes per pixel of a frame of display words (the display's own
// pixel format).
std::vector<uint8_t> FrameRgb(const std::vector<uint16_t> &frame);
// A PNG file of the RGB picture; false when it cannot be written.
bool WritePng(const std::string &path, const std::vector<uint8_t> &rgb, int width, int height);
// A 64-bit fingerprint of the picture (FNV-1a over its bytes and size).
uint64_t Fingerprint(const std::vector<uint8_t> &rgb, int width, int height);

// The frame compared exactly with the golden frame of that name
// (tests/play/golden/<name>.txt holds its size and fingerprint). On a
// difference the frame is written to <build>/play_golden/<name>.png; with
// TARMO_UPDATE_GOLDEN set the golden is rewritten instead.
::testing::AssertionResult MatchesGolden(const std::string &name, const std::vector<uint16_t> &frame,
                                         int width, int height);

} // namespace play
