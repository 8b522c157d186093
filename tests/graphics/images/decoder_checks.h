#pragma once
// Running a decoder on a file as the program would, and checking that every
// cut-short copy of a file is refused.
#include "graphics/images/image_decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

inline bool Decode(decoder_fn fn, const std::string &file, decoded_image &out, int bits = 16) {
  // An exact-size heap copy, so a read past the end is caught by the
  // sanitizer build.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size() ? file.size() : 1]);
  std::copy(file.begin(), file.end(), copy.get());
  return fn(copy.get(), file.size(), bits, out);
}

// Every prefix of a valid file is refused (or, from mayPassFrom bytes on, at
// least decodes without touching memory outside the file).
inline void ExpectTruncationsRefused(decoder_fn fn, const std::string &file, std::size_t mayPassFrom) {
  for (std::size_t n = 0; n < file.size(); ++n) {
    decoded_image img;
    bool ok = Decode(fn, file.substr(0, n), img);
    if (n < mayPassFrom) {
      EXPECT_FALSE(ok) << "prefix of " << n << " bytes";
    }
  }
}
