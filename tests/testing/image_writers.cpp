/*
 * Makes test pictures from a seed and turns them into complete image files held in a std::string.
 * Pattern and IndexedPattern make the picture, a Write function encodes it, and ExpectedColors
 * gives the colour words to compare a decoder's result with. Header fields are appended in file
 * order through the Put helpers, little-endian for BMP, TGA, PCX and GIF and big-endian for PSD.
 * Where a size or count must come before the data it describes, the data is built in a string of
 * its own and joined on afterwards.
 */
#include "tests/testing/image_writers.h"

#include "tests/testing/byte_writers.h"

#include <algorithm>
#include <map>

namespace image_fixtures {

void Put16LE(std::string &s, uint32_t v) {
  testing_support::AppendU16(s, v);
}
void Put32LE(std::string &s, uint32_t v) {
  testing_support::AppendU32(s, v);
}
// Bits above the low 16 are dropped, which lets Put32BE pass the shifted upper half straight in.
void Put16BE(std::string &s, uint32_t v) {
  s.push_back(char((v >> 8) & 0xFF));
  s.push_back(char(v & 0xFF));
}
void Put32BE(std::string &s, uint32_t v) {
  Put16BE(s, v >> 16);
  Put16BE(s, v & 0xFFFF);
}

namespace {
// Advances the caller's state in place. The low bits of such a generator repeat after very few
// steps, so the lowest eight are shifted out before a byte is taken.
uint32_t Next(uint32_t &s) {
  s = s * 1103515245u + 12345u;
  return s >> 8;
}
} // namespace

rgba_image Pattern(int w, int h, uint32_t seed) {
  rgba_image img;
  img.W = w;
  img.H = h;
  img.Px.resize(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < img.Px.size(); ++i)
    img.Px[i] = static_cast<uint8_t>(Next(seed));
  return img;
}

// The palette takes the first 768 draws, so it depends on the seed alone and not on the size.
// About one index in four is noise; the others follow i / 7, so pixels 0 to 6 get 0, pixels 7 to
// 13 get 1, and pixel 1792 wraps back to 0.
indexed_image IndexedPattern(int w, int h, uint32_t seed) {
  indexed_image img;
  img.W = w;
  img.H = h;
  img.Index.resize(std::size_t(w) * h);
  for (int i = 0; i < 768; ++i)
    img.Palette[i] = static_cast<uint8_t>(Next(seed));
  // Runs of equal indices as well as noise, so encoders find repeats.
  for (std::size_t i = 0; i < img.Index.size(); ++i)
    img.Index[i] = static_cast<uint8_t>((Next(seed) % 4 == 0) ? Next(seed) : (i / 7) % 256);
  return img;
}

// The words come row by row from the top whatever row order a file uses, and alpha has no part in
// them.
std::vector<uint16_t> ExpectedColors(const rgba_image &img, int bits) {
  std::vector<uint16_t> out;
  for (int y = 0; y < img.H; ++y)
    for (int x = 0; x < img.W; ++x) {
      const uint8_t *p = img.At(x, y);
      out.push_back(PackColor(p[0], p[1], p[2], bits));
    }
  return out;
}

std::vector<uint16_t> ExpectedColors(const indexed_image &img, int bits) {
  std::vector<uint16_t> out;
  for (uint8_t i : img.Index)
    out.push_back(PackColor(img.Palette[i * 3], img.Palette[i * 3 + 1], img.Palette[i * 3 + 2], bits));
  return out;
}

std::string WriteBmp(const rgba_image &img, int bitCount, bool topDown) {
  std::string px;
  for (int r = 0; r < img.H; ++r) {
    // BMP rows run from the bottom up unless the height is negative: with H = 3 the rows are
    // stored as 2, 1, 0.
    int y = topDown ? r : img.H - 1 - r;
    for (int x = 0; x < img.W; ++x) {
      const uint8_t *p = img.At(x, y);
      px.push_back(char(p[2]));
      px.push_back(char(p[1]));
      px.push_back(char(p[0]));
      if (bitCount == 32) px.push_back(char(p[3]));
    }
    // Rows are padded to a multiple of 4 bytes. For 3-byte pixels the padding happens to be W % 4:
    // W = 5 gives 15 + 1 = 16, W = 3 gives 9 + 3 = 12. Rows of 4-byte pixels need none.
    if (bitCount == 24)
      for (int k = 0; k < img.W % 4; ++k)
        px.push_back(0);
  }
  std::string s = "BM";
  Put32LE(s, uint32_t(14 + 40 + px.size()));
  Put32LE(s, 0);
  Put32LE(s, 14 + 40);
  Put32LE(s, 40);
  Put32LE(s, uint32_t(img.W));
  // The negative height is stored in two's complement and is what tells a reader that the top row
  // comes first.
  Put32LE(s, uint32_t(topDown ? -img.H : img.H));
  Put16LE(s, 1);
  Put16LE(s, uint32_t(bitCount));
  Put32LE(s, 0);
  Put32LE(s, uint32_t(px.size()));
  Put32LE(s, 2835);
  Put32LE(s, 2835);
  Put32LE(s, 0);
  Put32LE(s, 0);
  return s + px;
}

std::string WriteTga(const rgba_image &img, int depth, bool rle, bool topFirst, const std::string &id) {
  std::string s;
  // The length has one byte, so the id can be at most 255 bytes long.
  s.push_back(char(id.size()));
  s.push_back(0);
  s.push_back(char(rle ? 10 : 2));
  s.append(9, '\0');
  Put16LE(s, uint32_t(img.W));
  Put16LE(s, uint32_t(img.H));
  s.push_back(char(depth));
  // Bit 0x20 says that the first row is the top one; the low bits give the number of alpha bits
  // per pixel.
  s.push_back(char((topFirst ? 0x20 : 0) | (depth == 32 ? 8 : 0)));
  s += id;
  // Each pixel is kept as one string, so the packet search compares whole pixels and has no notion
  // of rows.
  std::vector<std::string> pixels;
  for (int r = 0; r < img.H; ++r) {
    int y = topFirst ? r : img.H - 1 - r;
    for (int x = 0; x < img.W; ++x) {
      const uint8_t *p = img.At(x, y);
      std::string v{char(p[2]), char(p[1]), char(p[0])};
      if (depth == 32) v.push_back(char(p[3]));
      pixels.push_back(v);
    }
  }
  if (!rle) {
    for (auto &p : pixels)
      s += p;
    return s;
  }
  // Packets cross row ends on purpose.
  std::size_t i = 0;
  while (i < pixels.size()) {
    std::size_t run = 1;
    while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
      ++run;
    if (run > 1) {
      // The low seven bits hold the run less one, hence the limit of 128: three equal pixels give
      // 0x82.
      s.push_back(char(0x80 | (run - 1)));
      s += pixels[i];
      i += run;
    } else {
      // A raw packet ends once the next pixel equals the one just taken. A B B B becomes raw A B,
      // then a run of two B.
      std::size_t n = 1;
      while (i + n < pixels.size() && n < 128 && pixels[i + n] != pixels[i + n - 1])
        ++n;
      s.push_back(char(n - 1));
      for (std::size_t k = 0; k < n; ++k)
        s += pixels[i + k];
      i += n;
    }
  }
  return s;
}

namespace {
std::string PcxHeader(int w, int h, int planes, int bytesPerLine) {
  std::string s;
  s.push_back(10);
  s.push_back(5);
  s.push_back(1);
  s.push_back(8);
  Put16LE(s, 0);
  Put16LE(s, 0);
  // The window's last column and row are inclusive, so a width of 5 is stored as 4.
  Put16LE(s, uint32_t(w - 1));
  Put16LE(s, uint32_t(h - 1));
  Put16LE(s, 72);
  Put16LE(s, 72);
  s.append(48, '\0');
  s.push_back(0);
  s.push_back(char(planes));
  Put16LE(s, uint32_t(bytesPerLine));
  Put16LE(s, 1);
  s.append(128 - s.size(), '\0');
  return s;
}

// The two top bits mark a run and leave six for its length, hence the limit of 63. A single byte
// of 0xC0 or more would be read as such a mark, so it is written as a run of one: 0xC5 becomes C1
// C5.
void PcxLine(std::string &s, const std::vector<uint8_t> &line) {
  for (std::size_t i = 0; i < line.size();) {
    std::size_t run = 1;
    while (i + run < line.size() && run < 63 && line[i + run] == line[i])
      ++run;
    if (run > 1 || line[i] >= 0xC0) {
      s.push_back(char(0xC0 | run));
      s.push_back(char(line[i]));
    } else {
      s.push_back(char(line[i]));
    }
    i += run;
  }
}
} // namespace

std::string WritePcx(const indexed_image &img) {
  // The row length is rounded up to an even number, 5 to 6, and the added byte is encoded with the
  // row.
  int bpl = img.W + (img.W & 1);
  std::string s = PcxHeader(img.W, img.H, 1, bpl);
  for (int y = 0; y < img.H; ++y) {
    std::vector<uint8_t> line(img.Index.begin() + std::size_t(y) * img.W,
                              img.Index.begin() + std::size_t(y + 1) * img.W);
    line.resize(bpl, 0);
    PcxLine(s, line);
  }
  // The byte 12 announces the 256-colour palette that ends the file.
  s.push_back(12);
  s.append(reinterpret_cast<const char *>(img.Palette), 768);
  return s;
}

// Each row holds all its reds, then its greens, then its blues, each padded to bytesPerLine, which
// must be at least W. The three are encoded as one line, so a run may pass from one plane into the
// next.
std::string WritePcxRgb(const rgba_image &img, int bytesPerLine) {
  std::string s = PcxHeader(img.W, img.H, 3, bytesPerLine);
  for (int y = 0; y < img.H; ++y) {
    std::vector<uint8_t> line;
    for (int c = 0; c < 3; ++c) {
      for (int x = 0; x < img.W; ++x)
        line.push_back(img.At(x, y)[c]);
      for (int x = img.W; x < bytesPerLine; ++x)
        line.push_back(0);
    }
    PcxLine(s, line);
  }
  return s;
}

std::string WritePsd(const rgba_image &img, int channels, bool rle) {
  std::string s = "8BPS";
  Put16BE(s, 1);
  s.append(6, '\0');
  Put16BE(s, uint32_t(channels));
  Put32BE(s, uint32_t(img.H));
  Put32BE(s, uint32_t(img.W));
  Put16BE(s, 8);
  Put16BE(s, 3);
  Put32BE(s, 0); // colour mode data
  Put32BE(s, 4); // image resources, with 4 bytes of junk
  s += "junk";
  Put32BE(s, 0); // layer and mask information
  Put16BE(s, rle ? 1 : 0);
  std::vector<uint8_t> planes;
  // PSD stores whole planes one after another. Channels past the fourth have no source in the
  // picture and are filled with their own number, so the fifth is all 4.
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < img.H; ++y)
      for (int x = 0; x < img.W; ++x)
        planes.push_back(c < 4 ? img.At(x, y)[c] : uint8_t(c));
  if (!rle) {
    s.append(planes.begin(), planes.end());
    return s;
  }
  // The byte counts of all rows precede the first row's data, so the two are gathered apart.
  std::string data, counts;
  for (int row = 0; row < channels * img.H; ++row) {
    std::size_t start = data.size();
    const uint8_t *line = planes.data() + std::size_t(row) * img.W;
    for (int i = 0; i < img.W;) {
      int run = 1;
      while (i + run < img.W && run < 128 && line[i + run] == line[i])
        ++run;
      if (run >= 2) {
        // A run of 2 is stored as 255 and one of 128 as 129, while literals use 0 to 127; the
        // header 128, which PackBits gives no data, never appears.
        data.push_back(char(257 - run));
        data.push_back(char(line[i]));
        i += run;
      } else {
        int n = 1;
        // A literal stops before a byte that begins a repeat, but takes the last byte of the row:
        // A B C C gives literal A B, then a run of two C.
        while (i + n < img.W && n < 128 && (i + n + 1 >= img.W || line[i + n] != line[i + n + 1]))
          ++n;
        data.push_back(char(n - 1));
        data.append(reinterpret_cast<const char *>(line + i), std::size_t(n));
        i += n;
      }
    }
    Put16BE(counts, uint32_t(data.size() - start));
  }
  return s + counts + data;
}

std::string GifExtension(uint8_t label, const std::string &data) {
  std::string s{char(0x21), char(label)};
  // Sub-block lengths have one byte: 300 bytes are split into 255 and 45. Empty data leaves just
  // the terminator.
  for (std::size_t i = 0; i < data.size(); i += 255) {
    std::size_t n = std::min<std::size_t>(255, data.size() - i);
    s.push_back(char(n));
    s.append(data, i, n);
  }
  s.push_back(0);
  return s;
}

std::string WriteGif(const indexed_image &img, int clearEvery) {
  gif_layout layout;
  layout.ClearEvery = clearEvery;
  return WriteGif(img, layout);
}

std::string WriteGif(const indexed_image &img, const gif_layout &layout) {
  const int tableBits = layout.TableBits;
  const uint8_t tableFlags = uint8_t(0x80 | (tableBits - 1));
  const char *table = reinterpret_cast<const char *>(img.Palette);
  const std::size_t tableBytes = std::size_t(3) << tableBits;
  std::string s = layout.Gif89 ? "GIF89a" : "GIF87a";
  Put16LE(s, uint32_t(layout.ScreenW ? layout.ScreenW : img.W));
  Put16LE(s, uint32_t(layout.ScreenH ? layout.ScreenH : img.H));
  uint8_t screenFlags = 0x70 | tableFlags;
  if (layout.LocalTable) {
    screenFlags = 0x70;
    // Finds the smallest power of two that holds the n colours: 4 colours give bits = 2 and flags
    // 0xF1. The table is written unpadded, so its size must be that power exactly.
    if (std::size_t n = layout.GlobalTable.size() / 3) {
      int bits = 1;
      while ((std::size_t(1) << bits) < n)
        ++bits;
      screenFlags = uint8_t(0xF0 | (bits - 1));
    }
  }
  s.push_back(char(screenFlags));
  s.push_back(char(layout.Background));
  s.push_back(0);
  s += layout.LocalTable ? layout.GlobalTable : std::string(table, tableBytes);
  s += layout.Extensions;
  s.push_back(0x2C);
  Put16LE(s, uint32_t(layout.Left));
  Put16LE(s, uint32_t(layout.Top));
  Put16LE(s, uint32_t(img.W));
  Put16LE(s, uint32_t(img.H));
  s.push_back(char((layout.LocalTable ? tableFlags : 0) | (layout.Interlaced ? 0x40 : 0)));
  if (layout.LocalTable) s.append(table, tableBytes);
  // GIF allows no code size below 2, even for a table of two colours.
  const int minCodeSize = std::max(2, tableBits);
  s.push_back(char(minCodeSize));

  // Interlaced rows are stored in four passes: every eighth row from 0,
  // every eighth from 4, every fourth from 2, then the odd rows.
  std::vector<uint8_t> stored;
  if (layout.Interlaced) {
    // With five rows the order is 0, 4, 2, 1, 3.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < img.H; y += step[pass])
        stored.insert(stored.end(), img.Index.begin() + std::size_t(y) * img.W,
                      img.Index.begin() + std::size_t(y + 1) * img.W);
  } else {
    stored = img.Index;
  }

  // LZW, codes written least significant bit first. The code width
  // follows the decoder's: it adds an entry for every code after the first
  // since a clear, and widens when its next free code reaches 2^width.
  const int clearCode = 1 << minCodeSize, endCode = clearCode + 1, firstFree = clearCode + 2;
  std::string bytes;
  uint32_t buffer = 0;
  int count = 0, width = minCodeSize + 1, decoderNext = firstFree, sinceClear = 0;
  // At most 7 bits wait in the buffer before a code of up to 12 is added, so 32 bits suffice.
  auto write = [&](int code) {
    buffer |= uint32_t(code) << count;
    count += width;
    while (count >= 8) {
      bytes.push_back(char(buffer & 0xFF));
      buffer >>= 8;
      count -= 8;
    }
  };
  // The first code after a clear adds no decoder entry, hence the test for 2. With code size 8 the
  // count goes from 258 to 512 at the 255th code, so the 256th is the first of 10 bits.
  auto emit = [&](int code) {
    write(code);
    if (++sinceClear >= 2 && decoderNext < 4096) {
      ++decoderNext;
      if (decoderNext == (1 << width) && width < 12) ++width;
    }
  };
  // The clear code itself still goes out at the old width; the reset must come after it.
  auto clear = [&]() {
    write(clearCode);
    width = minCodeSize + 1;
    decoderNext = firstFree;
    sinceClear = 0;
  };
  // Maps a code and the pixel after it to the code of the longer string. Single pixels are their
  // own codes and are not entered, so indices must be below clearCode.
  std::map<std::pair<int, int>, int> dict;
  int next = firstFree, codes = 0;
  clear();
  int prefix = -1;
  for (uint8_t c : stored) {
    if (prefix < 0) {
      prefix = c;
      continue;
    }
    auto it = dict.find({prefix, c});
    if (it != dict.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    ++codes;
    if (next < 4096) dict[{prefix, c}] = next++;
    prefix = c;
    // The pending pixel is written before the clear, since its prefix would otherwise be lost with
    // the dictionary. This write is not counted in codes.
    if ((layout.ClearEvery && codes % layout.ClearEvery == 0) || next == 4096) {
      emit(prefix);
      clear();
      dict.clear();
      next = firstFree;
      prefix = -1;
    }
  }
  if (prefix >= 0) emit(prefix);
  write(endCode);
  // Pads the last partial byte with zero bits.
  if (count) bytes.push_back(char(buffer & 0xFF));
  for (std::size_t i = 0; i < bytes.size(); i += 255) {
    std::size_t n = std::min<std::size_t>(255, bytes.size() - i);
    s.push_back(char(n));
    s.append(bytes, i, n);
  }
  s.push_back(0);
  s.push_back(0x3B);
  return s;
}

} // namespace image_fixtures
