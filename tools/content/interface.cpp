// The shell's pictures: cursors, the stretchable window, button, panel and
// scroll bar templates, command and unit icons, the bar ranges, the
// backgrounds of the menus and the loading screen with its progress frames.
// Olive-drab steel with brass edges, the look of a field kit.
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/content/content.h"

namespace content {
namespace {

const colour Steel = colour::Bytes(58, 66, 50), SteelLight = colour::Bytes(104, 116, 86),
             SteelDark = colour::Bytes(26, 30, 22), Brass = colour::Bytes(196, 164, 92),
             BrassDark = colour::Bytes(120, 96, 48), Paper = colour::Bytes(226, 218, 190),
             Signal = colour::Bytes(214, 60, 40), Leaf = colour::Bytes(120, 170, 80);

std::string Numbered(const char *stem, int i, int digits = 2) {
  char name[96];
  std::snprintf(name, sizeof name, "%s_%0*d", stem, digits, i);
  return name;
}

void Save(output &out, const std::string &name, const canvas &c, bool alpha = true) {
  out.WritePicture("data/interface/" + name + ".tga", c, alpha);
}

// A plate with a bevel: lighter top-left rim, darker bottom-right rim.
void Plate(canvas &c, float x0, float y0, float x1, float y1, const colour &base, float bevel) {
  c.FillRect(x0, y0, x1, y1, base.Scaled(0.55f));
  c.FillRect(x0, y0, x1 - 1, y1 - 1, base.Scaled(1.35f));
  c.FillRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, base);
  for (float i = 0; i < bevel; ++i) {
    const float t = 1 - i / bevel;
    c.FillRect(x0 + 1 + i, y0 + 1 + i, x1 - 1 - i, y0 + 2 + i, colour(1, 1, 1, 0.12f * t));
    c.FillRect(x0 + 1 + i, y1 - 2 - i, x1 - 1 - i, y1 - 1 - i, colour(0, 0, 0, 0.18f * t));
  }
}

void Rivet(canvas &c, float x, float y) {
  c.FillCircle(x + 0.6f, y + 0.8f, 2.2f, colour(0, 0, 0, 0.5f));
  c.FillCircle(x, y, 2.0f, BrassDark);
  c.FillCircle(x - 0.5f, y - 0.6f, 1.1f, Brass);
}

// A texture that repeats every `period` pixels, so that the middle of a
// 3 x 3 template repeats without seams.
void Brushed(canvas &c, int x0, int y0, int x1, int y1, const colour &base, uint32_t seed, int period) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float n = Fractal((x - x0) / 8.f, (y - y0) / 8.f, seed, 3, period / 8);
      c.Blend(x, y, base.Scaled(0.88f + 0.24f * n));
    }
}

// A window: a translucent dark field framed by steel with brass corners.
canvas WindowTemplate() {
  canvas c(96, 96);
  Brushed(c, 0, 0, 96, 96, colour::Bytes(30, 36, 28, 235), 11, 32);
  // The frame: every straight piece is the same along its length.
  for (int i = 0; i < 96; ++i) {
    for (int d = 0; d < 6; ++d) {
      const colour edge = d == 0 ? SteelDark : (d < 3 ? SteelLight : Steel);
      c.Set(i, d, edge);
      c.Set(i, 95 - d, edge.Scaled(0.8f));
      c.Set(d, i, edge);
      c.Set(95 - d, i, edge.Scaled(0.8f));
    }
    c.Set(i, 6, Brass.WithAlpha(0.7f));
    c.Set(i, 89, BrassDark.WithAlpha(0.7f));
    c.Set(6, i, Brass.WithAlpha(0.7f));
    c.Set(89, i, BrassDark.WithAlpha(0.7f));
  }
  for (int cx : {0, 64})
    for (int cy : {0, 64}) {
      const float x = cx ? 84.f : 12.f, y = cy ? 84.f : 12.f;
      c.FillCircle(x, y, 7, SteelDark);
      c.FillCircle(x, y, 5.5f, Brass);
      c.FillCircle(x - 1, y - 1, 2.5f, Paper.WithAlpha(0.6f));
    }
  return c;
}

// A button of 48 x 48 px in thirds of 16: raised plate; lit for the
// active state.
canvas ButtonTemplate(bool active) {
  canvas c(48, 48);
  const colour base = active ? colour::Bytes(122, 110, 58) : colour::Bytes(70, 80, 56);
  c.FillRect(0, 0, 48, 48, SteelDark);
  for (int y = 1; y < 47; ++y) {
    // Lighter top third, even middle third, darker bottom third.
    const float t = y < 16 ? 1.25f - y * 0.012f : (y < 32 ? 1.05f : 1.0f - (y - 32) * 0.015f);
    for (int x = 1; x < 47; ++x)
      c.Set(x, y, base.Scaled(t));
  }
  for (int i = 1; i < 47; ++i) {
    c.Set(i, 1, (active ? Brass : SteelLight).Scaled(1.1f));
    c.Set(1, i, (active ? Brass : SteelLight));
    c.Set(i, 46, SteelDark.Scaled(1.4f));
    c.Set(46, i, SteelDark.Scaled(1.4f));
  }
  if (active)
    for (int i = 2; i < 46; ++i) {
      c.Set(i, 2, Brass.WithAlpha(0.6f));
      c.Set(i, 45, BrassDark.WithAlpha(0.8f));
    }
  return c;
}

// The pressed state: the plate sunk, its light edges at the bottom right.
canvas ButtonPressed() {
  canvas c(48, 48);
  const colour base = colour::Bytes(96, 88, 48);
  c.FillRect(0, 0, 48, 48, SteelDark);
  for (int y = 1; y < 47; ++y)
    for (int x = 1; x < 47; ++x)
      c.Set(x, y, base.Scaled(y < 16 ? 0.8f + y * 0.012f : (y < 32 ? 1.0f : 1.0f + (y - 32) * 0.01f)));
  for (int i = 1; i < 47; ++i) {
    c.Set(i, 1, SteelDark.Scaled(1.3f));
    c.Set(1, i, SteelDark.Scaled(1.3f));
    c.Set(i, 46, Brass);
    c.Set(46, i, Brass);
  }
  return c;
}

// Dark and opaque with a light rim: tooltips, read in white text.
canvas TooltipTemplate() {
  canvas c(24, 24, colour::Bytes(28, 32, 24));
  for (int i = 0; i < 24; ++i) {
    c.Set(i, 0, Paper.Scaled(0.8f));
    c.Set(i, 23, Paper.Scaled(0.6f));
    c.Set(0, i, Paper.Scaled(0.8f));
    c.Set(23, i, Paper.Scaled(0.6f));
  }
  return c;
}

// A sunken box: list boxes and the edit field.
canvas InsetTemplate() {
  canvas c(24, 24, colour::Bytes(16, 20, 14, 230));
  for (int i = 0; i < 24; ++i) {
    c.Set(i, 0, SteelDark);
    c.Set(0, i, SteelDark);
    c.Set(i, 1, colour(0, 0, 0, 0.6f));
    c.Set(1, i, colour(0, 0, 0, 0.6f));
    c.Set(i, 23, SteelLight);
    c.Set(23, i, SteelLight);
  }
  return c;
}

canvas SliderTrack() {
  canvas c(200, 16, colour(0, 0, 0, 0));
  c.FillRect(2, 5, 198, 11, SteelDark);
  c.FillRect(3, 6, 197, 10, colour::Bytes(36, 42, 32));
  for (int x = 2; x <= 198; x += 49)
    c.FillRect(static_cast<float>(x), 2, x + 1.f, 14, Brass.WithAlpha(0.8f));
  return c;
}

canvas PanelTemplate() {
  canvas c(96, 96);
  Brushed(c, 0, 0, 96, 96, colour::Bytes(52, 58, 44), 23, 32);
  for (int i = 0; i < 96; ++i)
    for (int d = 0; d < 4; ++d) {
      const colour edge = d == 0 ? SteelDark : (d == 1 ? SteelLight : Steel);
      c.Set(i, d, edge);
      c.Set(i, 95 - d, edge.Scaled(0.7f));
      c.Set(d, i, edge);
      c.Set(95 - d, i, edge.Scaled(0.7f));
    }
  for (float x : {10.f, 86.f})
    for (float y : {10.f, 86.f})
      Rivet(c, x, y);
  return c;
}

canvas FrameTemplate() {
  canvas c(24, 24, colour(0, 0, 0, 0));
  for (int i = 0; i < 24; ++i)
    for (int d = 0; d < 3; ++d) {
      const colour edge = d == 1 ? Brass : SteelDark;
      c.Set(i, d, edge);
      c.Set(i, 23 - d, edge);
      c.Set(d, i, edge);
      c.Set(23 - d, i, edge);
    }
  return c;
}

canvas ScrollBar() {
  canvas c(24, 96, colour(0, 0, 0, 0));
  for (int y = 0; y < 96; ++y)
    for (int x = 4; x < 20; ++x) {
      const bool rim = x == 4 || x == 19 || y < 2 || y > 93;
      c.Set(x, y, rim ? SteelDark : colour::Bytes(34, 40, 30).Scaled(0.9f + 0.1f * std::sin(x * 0.6f)));
    }
  return c;
}

canvas ScrollMarker() {
  canvas c(24, 24);
  Plate(c, 1, 1, 23, 23, colour::Bytes(150, 126, 66), 3);
  for (float y : {8.f, 12.f, 16.f})
    c.Line(7, y, 17, y, BrassDark, 1.2f);
  return c;
}

// Cursors of 32 x 32 px whose hot spot is the top-left pixel.
canvas Arrow(const colour &fill, float glow) {
  canvas c(32, 32);
  const std::vector<point> shape = {{1, 1},      {1, 22},  {6.5f, 17}, {10.5f, 26},
                                    {14, 24.5f}, {10, 16}, {17, 16}};
  std::vector<point> shadow;
  for (const point &p : shape)
    shadow.push_back({p.X + 2, p.Y + 2});
  c.Polygon(shadow, colour(0, 0, 0, 0.35f));
  c.Polygon(shape, colour::Bytes(20, 20, 16));
  std::vector<point> inner = {{2.6f, 4.5f},   {2.6f, 18.4f}, {7, 14.6f},    {11.2f, 23.2f},
                              {12.4f, 22.6f}, {8.1f, 14.4f}, {13.6f, 14.4f}};
  c.Polygon(inner, fill.Mixed(colour(1, 1, 1), glow));
  return c;
}

canvas AttackCursor(int frame) {
  canvas c = Arrow(Signal, 0.1f * frame);
  const float r = 7.5f + (frame % 2);
  c.Ring(22, 22, r, 2, colour(0, 0, 0, 0.6f));
  c.Ring(22, 22, r, 1.2f, Signal.Mixed(colour(1, 0.9f, 0.8f), 0.2f * frame));
  c.Line(22, 12, 22, 17, Signal, 1.5f);
  c.Line(22, 27, 22, 32, Signal, 1.5f);
  c.Line(12, 22, 17, 22, Signal, 1.5f);
  c.Line(27, 22, 32, 22, Signal, 1.5f);
  return c;
}

canvas MoveCursor(int frame) {
  canvas c = Arrow(Leaf, 0.1f * frame);
  const float s = 1 + 0.08f * frame;
  c.FillEllipse(22, 26, 8 * s, 4 * s, colour(0, 0, 0, 0.4f));
  c.Ring(22, 25, 6 * s, 1.5f, Leaf);
  c.Polygon({{22, 24}, {18, 16}, {26, 16}}, Leaf.Scaled(1.1f));
  return c;
}

canvas WaitCursor(int frame) {
  canvas c(32, 32);
  c.FillCircle(16, 16, 12, colour(0, 0, 0, 0.5f));
  c.Ring(16, 16, 10, 3, SteelDark);
  for (int i = 0; i < 8; ++i) {
    const float a = (i + frame * 2) * 3.14159f / 4;
    const float lit = i == 7 ? 1.f : 0.25f + 0.1f * i;
    c.FillCircle(16 + 9 * std::cos(a), 16 + 9 * std::sin(a), 2.2f, Brass.WithAlpha(lit));
  }
  return c;
}

// The symbols of the command buttons, drawn into a 48 x 48 icon.
void Symbol(canvas &c, const std::string &name, const colour &ink) {
  const colour dark(0, 0, 0, 0.45f);
  auto both = [&](const std::function<void(float, const colour &)> &draw) {
    draw(1.2f, dark);
    draw(0, ink);
  };
  if (name == "move")
    both([&](float o, const colour &k) {
      c.Polygon({{10 + o, 22 + o},
                 {28 + o, 22 + o},
                 {28 + o, 14 + o},
                 {40 + o, 25 + o},
                 {28 + o, 36 + o},
                 {28 + o, 28 + o},
                 {10 + o, 28 + o}},
                k);
    });
  else if (name == "attack")
    both([&](float o, const colour &k) {
      c.Ring(24 + o, 24 + o, 11, 3, k);
      c.Line(24 + o, 7 + o, 24 + o, 18 + o, k, 3);
      c.Line(24 + o, 30 + o, 24 + o, 41 + o, k, 3);
      c.Line(7 + o, 24 + o, 18 + o, 24 + o, k, 3);
      c.Line(30 + o, 24 + o, 41 + o, 24 + o, k, 3);
    });
  else if (name == "guard")
    both([&](float o, const colour &k) {
      c.Polygon({{12 + o, 10 + o}, {36 + o, 10 + o}, {36 + o, 24 + o}, {24 + o, 40 + o}, {12 + o, 24 + o}},
                k);
    });
  else if (name == "lie")
    both([&](float o, const colour &k) {
      c.FillCircle(11 + o, 31 + o, 4, k);
      c.Capsule(15 + o, 32 + o, 38 + o, 34 + o, 3.2f, k);
      c.Line(22 + o, 10 + o, 22 + o, 22 + o, k, 3);
      c.Polygon({{15 + o, 19 + o}, {29 + o, 19 + o}, {22 + o, 27 + o}}, k);
    });
  else if (name == "leave")
    both([&](float o, const colour &k) {
      c.FillRect(10 + o, 9 + o, 13 + o, 39 + o, k);
      c.FillRect(10 + o, 9 + o, 26 + o, 12 + o, k);
      c.FillRect(10 + o, 36 + o, 26 + o, 39 + o, k);
      c.Polygon({{20 + o, 21 + o},
                 {31 + o, 21 + o},
                 {31 + o, 14 + o},
                 {42 + o, 24 + o},
                 {31 + o, 34 + o},
                 {31 + o, 27 + o},
                 {20 + o, 27 + o}},
                k);
    });
  else if (name == "attack2")
    both([&](float o, const colour &k) {
      c.FillEllipse(23 + o, 28 + o, 10, 12, k);
      c.FillRect(19 + o, 10 + o, 28 + o, 17 + o, k);
      c.Ring(33 + o, 12 + o, 4, 2, k);
    });
  else if (name == "heal") {
    c.FillCircle(24, 24, 16, colour(1, 1, 1, 0.9f));
    c.FillRect(20, 12, 28, 36, Signal);
    c.FillRect(12, 20, 36, 28, Signal);
  } else if (name == "repair")
    both([&](float o, const colour &k) {
      c.Capsule(14 + o, 34 + o, 30 + o, 18 + o, 3.2f, k);
      c.Ring(33 + o, 15 + o, 6, 4, k);
    });
  else if (name == "binoculars")
    both([&](float o, const colour &k) {
      c.FillCircle(16 + o, 28 + o, 8, k);
      c.FillCircle(32 + o, 28 + o, 8, k);
      c.FillRect(13 + o, 14 + o, 20 + o, 26 + o, k);
      c.FillRect(28 + o, 14 + o, 35 + o, 26 + o, k);
      c.FillRect(20 + o, 18 + o, 28 + o, 23 + o, k);
    });
  else if (name == "agitation")
    both([&](float o, const colour &k) {
      c.Polygon({{10 + o, 20 + o},
                 {18 + o, 20 + o},
                 {34 + o, 10 + o},
                 {34 + o, 38 + o},
                 {18 + o, 28 + o},
                 {10 + o, 28 + o}},
                k);
      c.Line(38 + o, 18 + o, 42 + o, 16 + o, k, 2);
      c.Line(38 + o, 24 + o, 43 + o, 24 + o, k, 2);
      c.Line(38 + o, 30 + o, 42 + o, 32 + o, k, 2);
    });
  else if (name == "laymine" || name == "clearmines") {
    both([&](float o, const colour &k) {
      c.FillEllipse(22 + o, 30 + o, 12, 6, k);
      c.FillRect(19 + o, 21 + o, 25 + o, 26 + o, k);
    });
    if (name == "laymine") {
      c.FillRect(33, 8, 37, 22, Leaf);
      c.FillRect(28, 13, 42, 17, Leaf);
    } else {
      c.Line(8, 8, 40, 40, Signal, 3.5f);
    }
  } else if (name == "menu")
    both([&](float o, const colour &k) {
      for (float y : {14.f, 23.f, 32.f})
        c.FillRect(11 + o, y + o, 37 + o, y + 4 + o, k);
    });
  else if (name == "quicksave" || name == "quickload") {
    both([&](float o, const colour &k) {
      c.Polygon({{10 + o, 9 + o}, {33 + o, 9 + o}, {39 + o, 15 + o}, {39 + o, 39 + o}, {10 + o, 39 + o}}, k);
    });
    c.FillRect(16, 9, 31, 19, colour::Bytes(60, 70, 54));
    c.FillRect(15, 26, 34, 39, colour::Bytes(60, 70, 54));
    if (name == "quicksave")
      c.Polygon({{24, 37}, {18, 30}, {22, 30}, {22, 27}, {26, 27}, {26, 30}, {30, 30}}, Leaf);
    else
      c.Polygon({{24, 27}, {18, 34}, {22, 34}, {22, 37}, {26, 37}, {26, 34}, {30, 34}}, Brass);
  } else if (name == "cancel") {
    c.Line(13, 13, 35, 35, Signal, 5);
    c.Line(35, 13, 13, 35, Signal, 5);
  }
}

// A command button of 36 x 36 px: the 48 px design shrunk by averaging.
canvas CommandIcon(const std::string &name, bool active) {
  canvas big = ButtonTemplate(active);
  Symbol(big, name, active ? Paper : Paper.Scaled(0.85f));
  return Shrunk(big, 36, 36);
}

canvas Bar(int w, int h, float fill, const colour &full, const colour &empty) {
  canvas c(w, h, colour::Bytes(10, 12, 8));
  const colour lit = empty.Mixed(full, fill);
  const float end = 1 + (w - 2) * fill;
  c.FillRect(1, 1, end, static_cast<float>(h - 1), lit);
  if (h > 3) c.FillRect(1, 1, end, 2, lit.Mixed(colour(1, 1, 1), 0.35f));
  return c;
}

// A landscape at dusk: sky, sun, hills in layers, a road and the dark
// silhouettes of a small squad and a tank on the ridge.
canvas Landscape(int w, int h, uint32_t seed, bool evening) {
  canvas c(w, h, colour(0, 0, 0, 1));
  const colour skyTop = evening ? colour::Bytes(40, 50, 86) : colour::Bytes(70, 110, 160);
  const colour skyLow = evening ? colour::Bytes(226, 150, 90) : colour::Bytes(200, 214, 210);
  c.GradientRect(0, 0, w, h * 2 / 3, skyTop, skyLow);
  const float sunX = w * 0.68f, sunY = h * 0.48f;
  for (int r = 0; r < 6; ++r)
    c.FillCircle(sunX, sunY, h * (0.05f + r * 0.03f), colour(1, 0.85f, 0.6f, 0.10f));
  c.FillCircle(sunX, sunY, h * 0.05f, colour(1, 0.93f, 0.75f));
  // Clouds: the noise on a grid of 4 px, read back bilinearly.
  const int gw = w / 4 + 2, gh = h / 8 + 2;
  std::vector<float> cloud(static_cast<std::size_t>(gw) * gh);
  for (int j = 0; j < gh; ++j)
    for (int i = 0; i < gw; ++i)
      cloud[static_cast<std::size_t>(j * gw + i)] =
          Fractal(i * 4 / (w * 0.12f), j * 4 / (h * 0.05f), seed + 7, 4);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w; ++x) {
      const float gx = x / 4.f, gy = y / 4.f;
      const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
      const float tx = gx - ix, ty = gy - iy;
      auto g = [&](int i, int j) {
        return cloud[static_cast<std::size_t>(std::min(j, gh - 1) * gw + std::min(i, gw - 1))];
      };
      const float n = (g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx) * (1 - ty) +
                      (g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx) * ty;
      if (n > 0.58f) c.Blend(x, y, colour(1, 0.9f, 0.85f, (n - 0.58f) * 1.6f * (1 - y / (h * 0.5f))));
    }
  const colour layers[] = {colour::Bytes(98, 104, 110), colour::Bytes(70, 84, 70), colour::Bytes(50, 66, 44),
                           colour::Bytes(34, 46, 28), colour::Bytes(20, 28, 16)};
  for (int l = 0; l < 5; ++l) {
    const float base = h * (0.50f + l * 0.085f);
    const float amp = h * (0.05f + l * 0.02f);
    for (int x = 0; x < w; ++x) {
      const float top = base - amp * Fractal(x / (w * (0.35f - l * 0.05f)), l * 3.1f, seed + l, 4);
      for (int y = static_cast<int>(top); y < h; ++y) {
        const float haze = l < 2 ? 0.0f : 0.04f * Hash01(static_cast<uint32_t>(y * w + x) + seed * 7919u + l);
        c.Blend(x, y, layers[l].Scaled(0.95f + haze), std::min(1.f, top + 1 - y > 0 ? 1 - (top - y) : 1.f));
      }
    }
  }
  // A road winding down to the front.
  for (int y = static_cast<int>(h * 0.78f); y < h; ++y) {
    const float t = (y - h * 0.78f) / (h * 0.22f);
    const float cx = w * (0.30f + 0.10f * std::sin(t * 2.6f));
    const float half = w * (0.01f + 0.07f * t * t);
    for (int x = static_cast<int>(cx - half); x < cx + half; ++x)
      c.Blend(x, y, colour::Bytes(92, 78, 56).Scaled(0.8f + 0.3f * Noise(x / 3.f, y / 3.f, seed)), 0.9f);
  }
  // Silhouettes on the ridge of the third layer.
  auto ridge = [&](float x) {
    return h * 0.67f - h * 0.09f * Fractal(x / (w * 0.25f), 2 * 3.1f, seed + 2, 4);
  };
  const colour ink = colour::Bytes(16, 20, 14);
  const float unit = h / 60.f;
  for (int i = 0; i < 4; ++i) {
    const float x = w * 0.18f + i * unit * 5.5f, y = ridge(x) + unit * 0.5f;
    c.Capsule(x, y - unit * 1.5f, x + unit * 0.3f, y - unit * 4.2f, unit * 0.8f, ink);
    c.FillCircle(x + unit * 0.3f, y - unit * 5.2f, unit * 0.75f, ink);
    c.Line(x - unit * 0.4f, y, x - unit * 0.1f, y - unit * 2, ink, unit * 0.7f);
    c.Line(x + unit * 0.6f, y, x + unit * 0.4f, y - unit * 2, ink, unit * 0.7f);
    c.Line(x + unit * 0.6f, y - unit * 4.2f, x + unit * 2.6f, y - unit * 5.0f, ink, unit * 0.35f);
  }
  const float tx = w * 0.52f, ty = ridge(tx) + unit;
  c.Polygon({{tx - unit * 7, ty},
             {tx + unit * 7, ty},
             {tx + unit * 8, ty - unit * 2.5f},
             {tx - unit * 8, ty - unit * 2.5f}},
            ink);
  c.Polygon({{tx - unit * 6, ty - unit * 2.5f},
             {tx + unit * 6, ty - unit * 2.5f},
             {tx + unit * 4, ty - unit * 4.5f},
             {tx - unit * 5, ty - unit * 4.5f}},
            ink);
  c.Polygon({{tx - unit * 2.5f, ty - unit * 4.5f},
             {tx + unit * 2.5f, ty - unit * 4.5f},
             {tx + unit * 2, ty - unit * 6.5f},
             {tx - unit * 2, ty - unit * 6.5f}},
            ink);
  c.Line(tx + unit * 2, ty - unit * 5.5f, tx + unit * 10, ty - unit * 6.5f, ink, unit * 0.6f);
  c.Grain(0.03f, seed);
  return c;
}

void Title(canvas &c, float cx, float baseline, float size) {
  const std::u16string name = u"TARMOLINDE";
  DrawText(c, name, "DejaVuSans-Bold.ttf", size, cx + size * 0.05f, baseline + size * 0.05f,
           colour(0, 0, 0, 0.6f), true);
  DrawText(c, name, "DejaVuSans-Bold.ttf", size, cx, baseline, Brass, true);
}

canvas Logo() {
  canvas c(560, 120, colour(0, 0, 0, 0));
  c.FillRect(20, 96, 540, 100, Brass.WithAlpha(0.8f));
  Title(c, 280, 84, 76);
  DrawText(c,
           u"\u0422\u0410\u041A\u0422\u0418\u041A\u0410 \u0412 "
           u"\u0420\u0415\u0410\u041B\u042C\u041D\u041E\u041C \u0412\u0420\u0415\u041C\u0415\u041D\u0418",
           "DejaVuSans.ttf", 14, 280, 116, Paper, true);
  return c;
}

canvas Background(int w, int h, bool loading) {
  canvas c = Landscape(w, h, loading ? 5 : 3, !loading);
  if (!loading) {
    // A shade behind the menu column on the left.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 2 / 5; ++x)
        c.Blend(x, y, colour(0, 0, 0, 0.35f * (1 - x / (w * 0.4f))));
    Title(c, w * 0.5f, h * 0.16f, h * 0.11f);
  } else {
    Title(c, w * 0.5f, h * 0.2f, h * 0.09f);
    c.FillRect(0, h - 150, static_cast<float>(w), h - 40.f, colour(0, 0, 0, 0.45f));
    DrawText(c, u"\u0417\u0410\u0413\u0420\u0423\u0417\u041A\u0410", "DejaVuSans-Bold.ttf", 20, w * 0.5f,
             h - 124.f, Paper, true);
  }
  return c;
}

canvas Progress(int step, int steps) {
  canvas c(400, 24, colour(0, 0, 0, 0));
  Plate(c, 0, 0, 400, 24, SteelDark, 2);
  const float end = 4 + 392.f * step / steps;
  for (int x = 4; x < end; ++x)
    for (int y = 5; y < 19; ++y) {
      const float t = (y - 5) / 14.f;
      c.Set(x, y, Brass.Scaled(1.2f - 0.5f * t));
    }
  for (int x = 24; x < 396; x += 20)
    c.FillRect(static_cast<float>(x), 4, x + 1.f, 20, colour(0, 0, 0, 0.35f));
  return c;
}

// 42 x 42: the unit's icon (40 x 40) is drawn at +1, +1.
canvas UnitSlot(bool active) {
  canvas c(42, 42);
  c.FillRect(0, 0, 42, 42, active ? Brass : SteelDark);
  c.FillRect(1, 1, 41, 41, colour::Bytes(24, 28, 20));
  c.GradientRect(2, 2, 40, 40, colour::Bytes(40, 48, 36), colour::Bytes(22, 26, 18));
  return c;
}

canvas Marker(bool target) {
  canvas c(32, 32, colour(0, 0, 0, 0));
  if (target) {
    c.Ring(16, 16, 10, 3, colour(0, 0, 0, 0.5f));
    c.Ring(16, 16, 10, 2, Signal);
    c.FillCircle(16, 16, 3, Signal);
  } else {
    c.Polygon({{16, 30}, {6, 14}, {9, 7}, {16, 3}, {23, 7}, {26, 14}}, colour(0, 0, 0, 0.5f));
    c.Polygon({{16, 28}, {7, 13}, {10, 7}, {16, 4}, {22, 7}, {25, 13}}, Leaf);
    c.FillCircle(16, 12, 4, Paper);
  }
  return c;
}

canvas MinimapFrame() {
  canvas c(192, 114, colour(0, 0, 0, 0));
  Plate(c, 0, 0, 192, 114, Steel, 2);
  c.FillRect(3, 3, 189, 111, SteelDark);
  c.FillRect(4, 4, 188, 110, colour(0, 0, 0, 0));
  for (int y = 4; y < 110; ++y)
    for (int x = 4; x < 188; ++x)
      c.Set(x, y, colour::Bytes(6, 10, 6));
  return c;
}

} // namespace

void MakeInterface(output &out) {
  for (int f = 0; f < 4; ++f) {
    Save(out, "cursor_arrow_" + std::to_string(f), Arrow(Paper, 0.06f * (f < 3 ? f : 1)));
    Save(out, "cursor_attack_" + std::to_string(f), AttackCursor(f));
    Save(out, "cursor_move_" + std::to_string(f), MoveCursor(f));
    Save(out, "cursor_wait_" + std::to_string(f), WaitCursor(f));
  }
  Save(out, "window_template", WindowTemplate());
  Save(out, "button_p_template", ButtonTemplate(false));
  Save(out, "button_a_template", ButtonTemplate(true));
  Save(out, "button_d_template", ButtonPressed());
  Save(out, "tooltip_template", TooltipTemplate());
  Save(out, "inset_template", InsetTemplate());
  Save(out, "slider_track", SliderTrack());
  Save(out, "panel_template", PanelTemplate());
  Save(out, "frame_template", FrameTemplate());
  Save(out, "scroll_bar", ScrollBar());
  Save(out, "scroll_marker", ScrollMarker());
  Save(out, "logo", Logo());
  for (const char *name :
       {"move", "attack", "guard", "lie", "leave", "attack2", "heal", "repair", "binoculars", "agitation",
        "laymine", "clearmines", "cancel", "menu", "quicksave", "quickload"}) {
    Save(out, std::string("cmd_") + name, CommandIcon(name, false));
    Save(out, std::string("cmd_") + name + "_a", CommandIcon(name, true));
  }
  Save(out, "unit_slot", UnitSlot(false));
  Save(out, "unit_slot_a", UnitSlot(true));
  Save(out, "icon_target", Marker(true));
  Save(out, "icon_location", Marker(false));
  Save(out, "minimap_frame", MinimapFrame());
  const colour healthFull = colour::Bytes(80, 200, 60), healthEmpty = colour::Bytes(220, 40, 30);
  const colour ammoFull = colour::Bytes(230, 200, 80), ammoEmpty = colour::Bytes(120, 90, 40);
  for (int i = 0; i <= 10; ++i) {
    Save(out, Numbered("health", i), Bar(24, 3, i / 10.f, healthFull, healthEmpty));
    Save(out, Numbered("ammo", i), Bar(24, 2, i / 10.f, ammoFull, ammoEmpty));
    Save(out, Numbered("health_big", i), Bar(48, 5, i / 10.f, healthFull, healthEmpty));
    Save(out, Numbered("ammo_big", i), Bar(48, 4, i / 10.f, ammoFull, ammoEmpty));
    Save(out, Numbered("progress", i), Progress(i, 10));
  }
  for (auto [w, h] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    Save(out, "menu_" + size, Background(w, h, false), false);
    Save(out, "loading_" + size, Background(w, h, true), false);
  }
}

} // namespace content
