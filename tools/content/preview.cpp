// Pictures of the built levels as the game draws them: each level is
// loaded through the program's level loader and drawn by the world into the
// renderer's queue, whose sprites are then put together into a PNG. The
// builder checks with it that what it wrote loads.
#include <cstdio>
#include <vector>

#include "control/units/unit_mind.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/renderer.h"
#include "tools/content/content.h"
#include "tools/level_builder/headless_world.h"

namespace content {

bool PreviewLevel(output &out, const char *levelFile, const char *picture, int cameraX, int cameraY,
                  int width, int height) {
  headless_world h(std::make_unique<unit_minds>());
  const int loaded = h.Load(out.Root() + "/data/worlds", levelFile);
  if (loaded != RES_Ok) {
    std::fprintf(stderr, "tarmo_content: %s does not load (%d)\n", levelFile, loaded);
    ++out.Failures;
    return false;
  }
  if (!picture) return true;
  renderer screen(nullptr, 16, 16, nullptr);
  screen.Width = width;
  screen.Height = height;
  h.World->Draw(screen, fixed(cameraX), fixed(cameraY), fixed(0), width, height);
  std::vector<uint16_t> pixels(static_cast<std::size_t>(width) * height, 0);
  for (std::size_t i = 0; i < screen.Current->Size(); ++i) {
    const draw_item &item = (*screen.Current)[i];
    if (item.Image) item.Image->Blit(item.X, item.Y, pixels.data(), width * 2, width, height, 0, 255);
  }
  canvas c(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t r, g, b;
      DisplayFormat().Components(pixels[static_cast<std::size_t>(y) * width + x], r, g, b);
      c.Set(x, y, colour::Bytes(r, g, b));
    }
  out.Preview(picture, c);
  return true;
}

} // namespace content
