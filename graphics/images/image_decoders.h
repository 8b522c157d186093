#pragma once
// The still-image decoders. Each takes a whole file in memory, accepts only
// the variants the game's artwork uses and answers false for anything else,
// including a file too short for what its header announces. bits is the
// display's bits per pixel (16 or 15).
#include "graphics/images/decoded_image.h"

#include <cstddef>
#include <cstdint>

bool DecodeBmp(const uint8_t *file, std::size_t size, int bits, decoded_image &out);
// A device-independent bitmap: the info header followed by the pixels.
bool DecodeDib(const uint8_t *dib, std::size_t size, int bits, decoded_image &out);
bool DecodeTga(const uint8_t *file, std::size_t size, int bits, decoded_image &out);
bool DecodePcx(const uint8_t *file, std::size_t size, int bits, decoded_image &out);
bool DecodePsd(const uint8_t *file, std::size_t size, int bits, decoded_image &out);
bool DecodeGif(const uint8_t *file, std::size_t size, int bits, decoded_image &out);

using decoder_fn = bool (*)(const uint8_t *file, std::size_t size, int bits, decoded_image &out);
