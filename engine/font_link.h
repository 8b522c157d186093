#pragma once
// The bitmap fonts live in the graphics layer, above the engine. The
// application object holds its font list through a pointer; the graphics
// layer makes the list on first use (SystemFonts, graphics/font.h) and
// installs here how it is released.
class font_list;

struct font_link {
  void (*Destroy)(font_list *fonts) = nullptr;
};

extern font_link TheFontLink;
