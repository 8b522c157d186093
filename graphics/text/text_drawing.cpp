#include "graphics/text/text_drawing.h"

#include <cstring>

#include "engine/result.h"
#include "graphics/effects/colour_effect.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"

namespace {

// Colour offsets are stored as percent x 256 in an int.
constexpr int64_t TEXT_MaxPercent = INT32_MAX / 256;

// Walks a text, calling newLine(), colour(r, g, b) with percent values and
// glyph(c) for each character to draw.
template <typename NewLine, typename Colour, typename Glyph>
void WalkText(const char16_t *text, NewLine newLine, Colour colour, Glyph glyph) {
  enum { ESC_Normal, ESC_AfterBackslash, ESC_AfterC, ESC_InColour } state = ESC_Normal;
  int64_t numbers[3] = {};
  bool negative[3] = {};
  int index = 0;
  auto endColour = [&] {
    int32_t v[3];
    // The cast keeps the value because each number was limited to TEXT_MaxPercent while its digits
    // were read.
    for (int i = 0; i < 3; ++i)
      v[i] = static_cast<int32_t>(negative[i] ? -numbers[i] : numbers[i]);
    colour(v[0], v[1], v[2]);
    state = ESC_Normal;
  };
  for (const char16_t *p = text; *p; ++p) {
    const char16_t c = *p;
    // Tested before the state, so a backslash starts a new escape anywhere. It drops an unfinished
    // colour, and of two backslashes followed by n the second makes a line break.
    if (c == u'\\') {
      state = ESC_AfterBackslash;
      continue;
    }
    switch (state) {
    case ESC_AfterBackslash:
      state = ESC_Normal;
      if (c == u'n') {
        newLine();
        continue;
      }
      if (c == u'c') {
        state = ESC_AfterC;
        continue;
      }
      glyph(c);
      break;
    case ESC_AfterC:
      state = ESC_Normal;
      if (c == u'<') {
        state = ESC_InColour;
        index = 0;
        numbers[0] = numbers[1] = numbers[2] = 0;
        negative[0] = negative[1] = negative[2] = false;
        continue;
      }
      glyph(c);
      break;
    case ESC_InColour:
      if (c >= u'0' && c <= u'9') {
        numbers[index] = numbers[index] * 10 + (c - u'0');
        // Limiting after every digit keeps the next multiplication in range, however many digits
        // follow.
        if (numbers[index] > TEXT_MaxPercent) numbers[index] = TEXT_MaxPercent;
      } else if (c == u'-') {
        negative[index] = true;
      } else if (c == u' ') {
        // Each blank moves on to the next number, so two in a row leave one at 0: "10  20" gives
        // 10, 0, 20. A blank after the third number ends the colour as ">" does.
        if (index < 2)
          ++index;
        else
          endColour();
      } else if (c == u'>') {
        // Numbers not given stay 0, so "\c<50>" means 50, 0, 0. A text that ends before this point
        // changes no colour.
        endColour();
      }
      break;
    case ESC_Normal:
      glyph(c);
      break;
    }
  }
}

// The pen and colour state shared by the two drawing functions.
struct pen {
  pen(int x, int y, const font &f) : StartX(x), X(x), Y(y), Font(f) {}
  int StartX, X, Y;
  const font &Font;
  colour_effect Colour;

  void NewLine() {
    X = StartX;
    Y += Font.LineHeight;
  }
  // 100 percent becomes 25600. The limit in WalkText keeps the product within an int: 8388607 *
  // 256 = 2147483392.
  void SetColour(int32_t r, int32_t g, int32_t b) {
    Colour.Red = r * 256;
    Colour.Green = g * 256;
    Colour.Blue = b * 256;
  }
  void Advance(const sprite &glyph) { X += glyph.Width + Font.Spacing; }
};

} // namespace

void DrawString(int x, int y, const char16_t *text, const font *f, renderer *r) {
  if (!text || !f || !r || !*text) return;
  pen p(x, y, *f);
  // One list for the call, holding the current colour; the renderer keeps a
  // clone of it with each glyph. A colour that leaves the glyphs as they are
  // is queued as no effects at all: the same pixels, on the renderer's
  // quick path.
  effect_list effects;
  if (effects.PushBack(p.Colour) == effects.End()) return;
  sprite_effect &colour = *effects.Begin();
  const effect_list *tint = p.Colour.ChangesPixels() ? &effects : nullptr;
  WalkText(
      text, [&] { p.NewLine(); },
      [&](int32_t red, int32_t green, int32_t blue) {
        p.SetColour(red, green, blue);
        colour.CopyFrom(p.Colour);
        tint = p.Colour.ChangesPixels() ? &effects : nullptr;
      },
      [&](char16_t c) {
        sprite *glyph = const_cast<font *>(f)->FindGlyph(c);
        if (!glyph) return;
        if (c != u' ') r->DrawSprite(glyph, p.X, p.Y, 1, tint, false);
        p.Advance(*glyph);
      });
}

void queued_text::Draw(int x, int y, const std::u16string &text, const font *f, renderer *r) {
  if (!r) return;
  // The font's glyphs and codes are where they were (a font that grew
  // moved them) and hold as many.
  // The texts compared as bytes (char_traits compares them one by one).
  const bool same = Renderer == r && Font == f && X == x && Y == y && Text.size() == text.size() &&
                    std::memcmp(Text.data(), text.data(), text.size() * sizeof(char16_t)) == 0 &&
                    (!f || (Glyphs == f->Glyphs.Sprites.Data() && GlyphCount == f->Glyphs.Count() &&
                            Codes == f->Codes.Data() && CodeCount == f->Codes.Size()));
  const std::size_t start = r->QueuedCount();
  if (!same || !r->QueueAgain(Frame, Start, Count)) {
    DrawString(x, y, text.c_str(), f, r);
    if (!same) {
      Text = text;
      Font = f;
      X = x;
      Y = y;
      Glyphs = f ? static_cast<const void *>(f->Glyphs.Sprites.Data()) : nullptr;
      GlyphCount = f ? f->Glyphs.Count() : 0;
      Codes = f ? static_cast<const void *>(f->Codes.Data()) : nullptr;
      CodeCount = f ? f->Codes.Size() : 0;
    }
  }
  Renderer = r;
  Frame = r->FrameNumber();
  Start = start;
  Count = r->QueuedCount() - start;
}

int DrawStringToSprite(int x, int y, const char16_t *text, const font *f, sprite *target) {
  if (!text || !f || !target || !*text) return RES_NothingToDo;
  if (target->IsRle() || !target->HasDrawablePixels()) return RES_Unsupported;
  pen p(x, y, *f);
  const int pitch = target->Width * target->BytesPerPixel();
  WalkText(
      text, [&] { p.NewLine(); },
      [&](int32_t red, int32_t green, int32_t blue) { p.SetColour(red, green, blue); },
      [&](char16_t c) {
        const sprite *glyph = f->FindGlyph(c);
        if (!glyph) return;
        if (c != u' ') {
          sprite copy(*glyph);
          copy.RaiseVersion();
          // The blitters lay run-length glyphs with alpha only onto plain
          // pictures: onto a picture with alpha they go as raw pixels.
          const bool asRaw = copy.Format() == SPR_FormatRleAlpha && (target->Flags & SPR_Alpha);
          if (p.Colour.Apply(copy) == RES_Ok && (!asRaw || copy.Convert(SPR_FormatAlpha) == RES_Ok))
            copy.Blit(p.X, p.Y, target->Data.get(), pitch, target->Width, target->Height, target->Flags, 254);
        }
        p.Advance(*glyph);
      });
  target->RaiseVersion();
  return RES_Ok;
}

int MeasureString(const char16_t *text, const font *f, int *width, int *height) {
  if (!text || !f) return 0;
  if (width) *width = 0;
  if (height) *height = 0;
  int line = 0;
  WalkText(
      text,
      [&] {
        // With glyphs 12 high and a LineHeight of 14, "A\nB" gives 12 + 14 = 26. After a leading
        // line break the height is already 14, and the first glyph's height is not added.
        if (height) *height += f->LineHeight;
        line = 0;
      },
      [](int32_t, int32_t, int32_t) {},
      [&](char16_t c) {
        const sprite *glyph = f->FindGlyph(c);
        if (!glyph) return;
        line += glyph->Width + f->Spacing;
        if (width && line > *width) *width = line;
        if (height && *height == 0) *height = glyph->Height;
      });
  return 1;
}
