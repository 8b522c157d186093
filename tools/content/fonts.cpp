// The game's bitmap fonts, rendered from DejaVu (a Debian font package):
// a glyph image (cells in a grid between separator lines) and a character
// map per font, loose below data/fonts, and the font compiled by the
// program's own font reader and writer into Data.arh.
#include "tools/content/content.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "engine/result.h"
#include "graphics/images/image_loader.h"
#include "graphics/text/font.h"

namespace content {
namespace {

constexpr const char *CONTENT_FontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr std::size_t CONTENT_FontColumns = 16;

// The characters of every font, in cell order: printable ASCII, the
// Cyrillic alphabet with Ё and ё, and the few signs Russian texts use.
std::vector<char16_t> FontCharacters() {
  std::vector<char16_t> codes;
  for (char16_t c = 0x20; c < 0x7F; ++c)
    codes.push_back(c);
  for (char16_t c = 0x410; c <= 0x44F; ++c)
    codes.push_back(c);
  for (char16_t c :
       {u'\u0401', u'\u0451', u'\u00AB', u'\u00BB', u'\u00B0', u'\u2014', u'\u2013', u'\u2116', u'\u2026',
        u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u201E', u'\u2022', u'\u20AC', u'\u00B1', u'\u00D7'})
    codes.push_back(c);
  // Every cell of the grid has a code: a cell without one would become the
  // glyph of every character missing from the map (in place of '?').
  while (codes.size() % CONTENT_FontColumns)
    codes.push_back(u'?');
  return codes;
}

std::string Utf16File(const std::u16string &text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::u16string Ascii16(const std::string &s) {
  return std::u16string(s.begin(), s.end());
}

} // namespace

bool MakeFont(output &out, const font_spec &spec) {
  std::ifstream in(std::string(CONTENT_FontDir) + spec.File, std::ios::binary);
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    std::fprintf(stderr, "tarmo_content: cannot read the font %s%s\n", CONTENT_FontDir, spec.File);
    ++out.Failures;
    return false;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(spec.PixelHeight));
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const int base = static_cast<int>(std::ceil(ascent * scale));
  const int cellH = base + static_cast<int>(std::ceil(-descent * scale)) + 2;
  const std::vector<char16_t> codes = FontCharacters();
  int cellW = 0;
  for (char16_t c : codes) {
    int advance, lsb;
    stbtt_GetCodepointHMetrics(&info, c, &advance, &lsb);
    cellW = std::max(cellW, static_cast<int>(std::ceil(advance * scale)) + 3);
  }
  constexpr int columns = static_cast<int>(CONTENT_FontColumns);
  const int rows = static_cast<int>((codes.size() + columns - 1) / columns);
  // Separator magenta, background black and clear; ink is white with its
  // coverage as alpha, the shadow a near-black that is not the background.
  const colour separator(1, 0, 1, 1), ink(1, 1, 1, 1), shadow = colour::Bytes(16, 16, 16, 255);
  canvas image(1 + columns * (cellW + 1), 1 + rows * (cellH + 1), colour(0, 0, 0, 0));
  for (int x = 0; x < image.Width(); ++x)
    for (int r = 0; r <= rows; ++r)
      image.Set(x, r * (cellH + 1), separator);
  for (int y = 0; y < image.Height(); ++y)
    for (int c = 0; c <= columns; ++c)
      image.Set(c * (cellW + 1), y, separator);

  std::u16string map = Ascii16("// " + std::string(spec.Name) + ": one code per cell, row by row\r\n");
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int x0 = 1 + static_cast<int>(i % columns) * (cellW + 1);
    const int y0 = 1 + static_cast<int>(i / columns) * (cellH + 1);
    int advance, lsb;
    stbtt_GetCodepointHMetrics(&info, codes[i], &advance, &lsb);
    const int width = std::max(1, static_cast<int>(std::lround(advance * scale)));
    int bw, bh, bx, by;
    unsigned char *bits = stbtt_GetCodepointBitmap(&info, scale, scale, codes[i], &bw, &bh, &bx, &by);
    auto coverage = [&](int x, int y) {
      return x < 0 || y < 0 || x >= bw || y >= bh ? 0.f : bits[y * bw + x] / 255.f;
    };
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x) {
        const int gx = x - 1 - bx;
        const int gy = y - 1 - base - by;
        const float a = coverage(gx, gy);
        const float s = spec.Shadow ? coverage(gx - 1, gy - 1) * 0.75f : 0.f;
        if (a <= 0.02f && s <= 0.02f) continue;
        // Ink over its shadow, written as one pixel.
        canvas px(1, 1, colour(0, 0, 0, 0));
        if (s > 0.02f) px.Blend(0, 0, shadow, s);
        if (a > 0.02f) px.Blend(0, 0, ink, a);
        image.Set(x0 + x, y0 + y, px.At(0, 0));
      }
    stbtt_FreeBitmap(bits, nullptr);
    // Markers at the first and last column of the advance, in the cell's
    // bottom row: clear pixels that are not the background, so the glyph
    // keeps its full advance (blanks included) when the cell is cut to its
    // ink. Never in the first cell's top-left pixel, which gives the
    // background.
    const colour marker = colour::Bytes(0, 0, 16, 0);
    image.Set(x0, y0 + cellH - 1, marker);
    image.Set(std::min(x0 + width, x0 + cellW - 1), y0 + cellH - 1, marker);
    char line[64];
    std::snprintf(line, sizeof line, "0x%04X\r\n", static_cast<unsigned>(codes[i]));
    map += Ascii16(line);
  }

  const std::string imageName = std::string("data/fonts/") + spec.Name + ".tga";
  const std::string mapName = std::string("data/fonts/") + spec.Name + ".txt";
  if (!out.WritePicture(imageName, image, true) || !out.WriteFile(mapName, Utf16File(map))) return false;

  // Compiled as the shell compiles it on a first start, so a start finds it.
  font compiled;
  compiled.Spacing = spec.Spacing;
  compiled.LineHeight = spec.LineHeight;
  const std::string imagePath = out.Root() + "/" + imageName, mapPath = out.Root() + "/" + mapName;
  image_file_loader images;
  if (compiled.LoadGlyphImage(imagePath.c_str(), nullptr, &images) != RES_Ok ||
      compiled.LoadCharMap(mapPath.c_str(), nullptr) != RES_Ok) {
    std::fprintf(stderr, "tarmo_content: the font %s does not build\n", spec.Name);
    ++out.Failures;
    return false;
  }
  compiled.UpdateMetrics();
  std::string bytes;
  if (!Written(bytes, [&](file_stream &f) { return compiled.Write(&f); })) {
    ++out.Failures;
    return false;
  }
  out.AddArchiveEntry(std::string(spec.Name) + ".fnt", bytes);
  return true;
}

const std::vector<font_spec> &FontSpecs() {
  static const std::vector<font_spec> specs = {
      {"Normal", "DejaVuSans.ttf", 15, 0, 18, true},
      {"Small", "DejaVuSans.ttf", 12, 0, 14, true},
      {"Big", "DejaVuSans-Bold.ttf", 26, 0, 30, true},
  };
  return specs;
}

} // namespace content

namespace content {

float DrawText(canvas &c, const std::u16string &text, const char *face, float pixelHeight, float x, float y,
               const colour &ink, bool centred) {
  std::ifstream in(std::string(CONTENT_FontDir) + face, std::ios::binary);
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), 0)) return 0;
  const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  float width = 0;
  for (char16_t ch : text) {
    int advance, lsb;
    stbtt_GetCodepointHMetrics(&info, ch, &advance, &lsb);
    width += advance * scale;
  }
  float pen = centred ? x - width / 2 : x;
  for (char16_t ch : text) {
    int advance, lsb, bw, bh, bx, by;
    stbtt_GetCodepointHMetrics(&info, ch, &advance, &lsb);
    const float shift = pen - std::floor(pen);
    unsigned char *bits =
        stbtt_GetCodepointBitmapSubpixel(&info, scale, scale, shift, 0, ch, &bw, &bh, &bx, &by);
    for (int gy = 0; gy < bh; ++gy)
      for (int gx = 0; gx < bw; ++gx)
        if (bits[gy * bw + gx])
          c.Blend(static_cast<int>(std::floor(pen)) + bx + gx, static_cast<int>(y) + by + gy, ink,
                  bits[gy * bw + gx] / 255.f);
    stbtt_FreeBitmap(bits, nullptr);
    pen += advance * scale;
  }
  return width;
}

} // namespace content
