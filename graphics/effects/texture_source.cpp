/*
 * One file-local pointer, null at start, is shared by both functions.
 */
#include "graphics/effects/texture_source.h"

namespace {
texture_source *Installed = nullptr;
}

texture_source *TextureSource() {
  return Installed;
}
void SetTextureSource(texture_source *source) {
  Installed = source;
}
