#pragma once
// The parts of the game's data and the functions that make them. Each
// Make... paints or renders its part and hands it to the output; a failure
// is counted in output::Failures and told on stderr.
#include <string>
#include <vector>

#include "tools/content/output.h"

namespace content {

struct font_spec {
  const char *Name; // data/fonts/<Name>.tga and .txt, <Name>.fnt in Data.arh
  const char *File; // the DejaVu face
  int PixelHeight;  // the face's size
  int Spacing;      // pixels after each glyph's advance
  int LineHeight;   // pixels between lines
  bool Shadow;      // a soft shadow below and right of the ink
};
const std::vector<font_spec> &FontSpecs();
bool MakeFont(output &out, const font_spec &spec);

// The shell's pictures below data/interface.
void MakeInterface(output &out);
// The shell's sounds and the music.
void MakeSounds(output &out);
// The levels below data/worlds.
void MakeLevels(output &out);

} // namespace content

namespace content {
// Text drawn into a picture with a DejaVu face (titles, the logo); x is the
// left end, or the centre when centred, y the baseline. The width drawn.
float DrawText(canvas &c, const std::u16string &text, const char *face, float pixelHeight, float x, float y,
               const colour &ink, bool centred = false);
} // namespace content

namespace content {
// Loads the level through the program's level loader (a failure is
// counted) and, with a picture name, writes a preview of the view around
// the camera point.
bool PreviewLevel(output &out, const char *levelFile, const char *picture, int cameraX, int cameraY,
                  int width = 800, int height = 408);
} // namespace content
