#pragma once
// The screenshot file: a 24-bit BMP of a locked 16-bit surface, and the
// first free name in a directory.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

// The whole file: headers, then the rows bottom up, blue, green, red, each
// row padded to four bytes.
std::vector<uint8_t> EncodeScreenshotBmp(const platform::surface_desc &desc, uint32_t rMask, uint32_t gMask,
                                         uint32_t bMask, int bits);
// "<directory>/screenshot<N>.bmp" with the first N from 0 whose file does
// not exist; N stops at 65535 when every name is taken.
std::string ScreenshotName(const std::string &directory);
