#pragma once
// Text in bitmap fonts: queued on the screen through the renderer, painted
// into a sprite, or measured. Texts are 0-terminated UTF-16 and know two
// escapes: "\n" (a new line: back to the start x, down by the font's
// LineHeight) and "\c<r g b>" (the following glyphs are tinted by r, g and
// b percent, each may be negative). A backslash is never drawn; "\c"
// followed by anything but "<", and a backslash followed by anything but
// "n" or "c", draw that character. A character without a glyph (nor a '?'
// glyph) takes no room; a blank is not drawn but moves the pen.
#include <cstddef>
#include <cstdint>
#include <string>

class font;
class renderer;
class sprite;

// Queues each visible glyph at the pen with draw id 1 and, while the colour
// changes pixels, a colour effect (a colour that leaves the glyphs as they
// are is queued as none: the same pixels).
void DrawString(int x, int y, const char16_t *text, const font *f, renderer *r);
// Paints the glyphs into the target's pixels: RES_Ok; RES_NothingToDo when
// something is missing or the text is empty; RES_Unsupported for a
// run-length target (its stream cannot take pixels) or one without its
// pixels.
int DrawStringToSprite(int x, int y, const char16_t *text, const font *f, sprite *target);
// The size the text needs: 1, or 0 without text or font. The height is the
// first glyph's height plus one LineHeight per line break after it; the
// width that of the widest line, the spacing after its last glyph included.
int MeasureString(const char16_t *text, const font *f, int *width, int *height);

// DrawString for a drawable that draws its text every frame: while the
// text, its font and its place stay as they were in the previous frame, the
// glyphs that frame queued are queued again as they were, without walking
// the text. The same items as DrawString's, so the same pixels. Each
// drawable keeps its own; a copy starts afresh.
class queued_text {
public:
  queued_text() = default;
  queued_text(const queued_text &) {}
  queued_text &operator=(const queued_text &) {
    Forget();
    return *this;
  }

  void Draw(int x, int y, const std::u16string &text, const font *f, renderer *r);
  void Forget() { Renderer = nullptr; }

private:
  // What the glyphs were queued for.
  std::u16string Text;
  const font *Font = nullptr;
  const void *Glyphs = nullptr, *Codes = nullptr;
  std::size_t GlyphCount = 0, CodeCount = 0;
  int X = 0, Y = 0;
  // Where: null when nothing is known.
  const renderer *Renderer = nullptr;
  uint64_t Frame = 0;
  std::size_t Start = 0, Count = 0;
};
