/*
 * Compares Crc32 with zlib's crc32 on pseudo-random bytes, then checks one fixed value and the
 * chaining of two pieces.
 */
#include "engine/files/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

TEST(Crc32, MatchesZlibForEveryLengthAlignmentAndStart) {
  std::mt19937 gen(3);
  std::vector<unsigned char> data(5000);
  for (unsigned char &c : data)
    c = static_cast<unsigned char>(gen());
  for (std::size_t offset : {0, 1, 7}) {
    // Lengths 0 to 300 are all tried, then steps of 97, which keeps the run short yet reaches
    // thousands of bytes.
    for (std::size_t n = 0; n + offset <= data.size(); n += (n < 300 ? 1 : 97)) {
      for (std::uint32_t start : {0u, 0xDEADBEEFu}) {
        uLong expect = crc32(start, data.data() + offset, static_cast<uInt>(n));
        ASSERT_EQ(Crc32(start, data.data() + offset, n), expect) << "offset " << offset << " length " << n;
      }
    }
  }
  // Known value: "123456789".
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
  // Data given in pieces gives the CRC of the whole.
  std::uint32_t pieces = Crc32(Crc32(0, data.data(), 1000), data.data() + 1000, 4000);
  EXPECT_EQ(pieces, Crc32(0, data.data(), 5000));
}
