#pragma once
// Text in bitmap fonts: queued on the screen through the renderer, painted
// into a sprite, or measured. Texts are 0-terminated UTF-16 and know two
// escapes: "\n" (a new line: back to the start x, down by the font's
// LineHeight) and "\c<r g b>" (the following glyphs are tinted by r, g and
// b percent, each may be negative). A backslash is never drawn; "\c"
// followed by anything but "<", and a backslash followed by anything but
// "n" or "c", draw that character. A character without a glyph (nor a '?'
// glyph) takes no room; a blank is not drawn but moves the pen.
class font;
class renderer;
class sprite;

// Queues each visible glyph at the pen with draw id 1 and a colour effect.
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
