#pragma once
// One-pixel-thick solid sprites (the selection rectangle's edges): plain
// format, every pixel the display colour of rgb (red, green, blue). The
// caller owns the result; null when memory fails.
#include <cstdint>
#include <memory>

class sprite;

std::unique_ptr<sprite> CreateHLineSprite(int length, const uint8_t rgb[3]);
std::unique_ptr<sprite> CreateVLineSprite(int length, const uint8_t rgb[3]);
