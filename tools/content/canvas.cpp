#include "tools/content/canvas.h"

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_UNUSED
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.f));
}

// Coverage of a pixel by a shape whose signed distance (negative inside)
// at the pixel's centre is d.
float Cover(float d) {
  return Clamp01(0.5f - d);
}

float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
  t = Clamp01(t);
  const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

} // namespace

float Hash01(uint32_t n) {
  n ^= n >> 16;
  n *= 0x7feb352du;
  n ^= n >> 15;
  n *= 0x846ca68bu;
  n ^= n >> 16;
  return static_cast<float>(n & 0xFFFFFF) / float(0xFFFFFF);
}

float Noise(float x, float y, uint32_t seed, int period) {
  const float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = x - fx, ty = y - fy;
  auto corner = [&](int cx, int cy) {
    if (period > 0) {
      cx = ((cx % period) + period) % period;
      cy = ((cy % period) + period) % period;
    }
    return Hash01(static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u ^
                  seed * 83492791u);
  };
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = corner(ix, iy), b = corner(ix + 1, iy), c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Fractal(float x, float y, uint32_t seed, int octaves, int period) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y, seed + static_cast<uint32_t>(i) * 1013u, period);
    norm += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    if (period > 0) period *= 2;
  }
  return sum / norm;
}

canvas::canvas(int width, int height, colour fill)
    : W(width), H(height), Rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
  Fill(fill);
}

colour canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= W || y >= H) return colour(0, 0, 0, 0);
  const uint8_t *p = &Rgba[(static_cast<std::size_t>(y) * W + x) * 4];
  return colour::Bytes(p[0], p[1], p[2], p[3]);
}

void canvas::Set(int x, int y, const colour &c) {
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  uint8_t *p = &Rgba[(static_cast<std::size_t>(y) * W + x) * 4];
  p[0] = ToByte(c.R);
  p[1] = ToByte(c.G);
  p[2] = ToByte(c.B);
  p[3] = ToByte(c.A);
}

void canvas::Blend(int x, int y, const colour &c, float a) {
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  const float sa = Clamp01(c.A * a);
  if (sa <= 0) return;
  const colour d = At(x, y);
  const float oa = sa + d.A * (1 - sa);
  if (oa <= 0) return;
  auto mix = [&](float s, float t) { return (s * sa + t * d.A * (1 - sa)) / oa; };
  Set(x, y, colour(mix(c.R, d.R), mix(c.G, d.G), mix(c.B, d.B), oa));
}

void canvas::Fill(const colour &c) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      Set(x, y, c);
}

template <typename Fn> void canvas::Shade(int x0, int y0, int x1, int y1, Fn coverage, const colour &c) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, W - 1);
  y1 = std::min(y1, H - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float a = coverage(x + 0.5f, y + 0.5f);
      if (a > 0) Blend(x, y, c, a);
    }
}

void canvas::FillRect(float x0, float y0, float x1, float y1, const colour &c) {
  Shade(
      int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
      [&](float px, float py) {
        const float cx = Clamp01(std::min(px + 0.5f, x1) - std::max(px - 0.5f, x0));
        const float cy = Clamp01(std::min(py + 0.5f, y1) - std::max(py - 0.5f, y0));
        return cx * cy;
      },
      c);
}

void canvas::GradientRect(int x0, int y0, int x1, int y1, const colour &top, const colour &bottom) {
  for (int y = y0; y < y1; ++y) {
    const float t = y1 - y0 > 1 ? float(y - y0) / float(y1 - y0 - 1) : 0;
    const colour c = top.Mixed(bottom, t);
    for (int x = x0; x < x1; ++x)
      Blend(x, y, c);
  }
}

void canvas::FillCircle(float cx, float cy, float r, const colour &c) {
  FillEllipse(cx, cy, r, r, c);
}

void canvas::FillEllipse(float cx, float cy, float rx, float ry, const colour &c) {
  if (rx <= 0 || ry <= 0) return;
  Shade(
      int(cx - rx - 1), int(cy - ry - 1), int(cx + rx + 1), int(cy + ry + 1),
      [&](float px, float py) {
        const float nx = (px - cx) / rx, ny = (py - cy) / ry;
        const float len = std::sqrt(nx * nx + ny * ny);
        return Cover((len - 1) * std::min(rx, ry));
      },
      c);
}

void canvas::Ring(float cx, float cy, float r, float width, const colour &c) {
  Shade(
      int(cx - r - width - 1), int(cy - r - width - 1), int(cx + r + width + 1), int(cy + r + width + 1),
      [&](float px, float py) {
        const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
        return Cover(std::fabs(d - r) - width * 0.5f);
      },
      c);
}

void canvas::Capsule(float x0, float y0, float x1, float y1, float r, const colour &c) {
  Shade(
      int(std::min(x0, x1) - r - 1), int(std::min(y0, y1) - r - 1), int(std::max(x0, x1) + r + 1),
      int(std::max(y0, y1) + r + 1),
      [&](float px, float py) { return Cover(SegmentDistance(px, py, x0, y0, x1, y1) - r); }, c);
}

void canvas::Polygon(const std::vector<point> &pts, const colour &c) {
  if (pts.size() < 3) return;
  float minX = pts[0].X, maxX = pts[0].X, minY = pts[0].Y, maxY = pts[0].Y;
  for (const point &p : pts) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  auto inside = [&](float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const point &a = pts[i], &b = pts[j];
      if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
    }
    return in;
  };
  Shade(
      int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)), int(std::ceil(maxY)),
      [&](float px, float py) {
        int n = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            n += inside(px - 0.5f + (sx + 0.5f) / 4, py - 0.5f + (sy + 0.5f) / 4);
        return n / 16.f;
      },
      c);
}

void canvas::Draw(const canvas &src, int x, int y) {
  for (int sy = 0; sy < src.H; ++sy)
    for (int sx = 0; sx < src.W; ++sx) {
      const colour c = src.At(sx, sy);
      if (c.A > 0) Blend(x + sx, y + sy, c);
    }
}

void canvas::Grain(float amount, uint32_t seed) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      colour c = At(x, y);
      if (c.A <= 0) continue;
      const float n = Hash01(static_cast<uint32_t>(y * W + x) * 2654435761u + seed) * 2 - 1;
      Set(x, y, colour(c.R * (1 + amount * n), c.G * (1 + amount * n), c.B * (1 + amount * n), c.A));
    }
}

void canvas::Outline(const colour &c, float strength) {
  std::vector<float> alpha(static_cast<std::size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      alpha[static_cast<std::size_t>(y) * W + x] = At(x, y).A;
  auto a = [&](int x, int y) {
    return x < 0 || y < 0 || x >= W || y >= H ? 0.f : alpha[static_cast<std::size_t>(y) * W + x];
  };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float own = a(x, y);
      if (own >= 0.99f) continue;
      const float around = std::max({a(x - 1, y), a(x + 1, y), a(x, y - 1), a(x, y + 1)});
      if (around <= own) continue;
      const colour under = At(x, y);
      colour rim = c.WithAlpha((around - own) * strength);
      // The rim goes under the shape's own soft edge.
      canvas dot(1, 1, rim);
      dot.Blend(0, 0, under);
      Set(x, y, dot.At(0, 0));
    }
}

std::string canvas::Tga(bool alpha) const {
  const int bpp = alpha ? 4 : 3;
  std::string out(18, '\0');
  out[2] = 2; // uncompressed true colour
  out[12] = static_cast<char>(W & 0xFF);
  out[13] = static_cast<char>(W >> 8);
  out[14] = static_cast<char>(H & 0xFF);
  out[15] = static_cast<char>(H >> 8);
  out[16] = static_cast<char>(bpp * 8);
  out[17] = static_cast<char>(0x20 | (alpha ? 8 : 0)); // rows top to bottom
  out.reserve(out.size() + static_cast<std::size_t>(W) * H * bpp);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t *p = &Rgba[(static_cast<std::size_t>(y) * W + x) * 4];
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
      if (alpha) out += static_cast<char>(p[3]);
    }
  return out;
}

bool canvas::WritePng(const std::string &path) const {
  return stbi_write_png(path.c_str(), W, H, 4, Rgba.data(), W * 4) != 0;
}

// The picture resampled to w x h by averaging the covered source pixels
// (alpha-weighted).
canvas Shrunk(const canvas &src, int w, int h) {
  canvas c(w, h);
  const float kx = float(src.Width()) / w, ky = float(src.Height()) / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int sy = int(y * ky); sy < int((y + 1) * ky + 0.999f) && sy < src.Height(); ++sy)
        for (int sx = int(x * kx); sx < int((x + 1) * kx + 0.999f) && sx < src.Width(); ++sx) {
          const colour p = src.At(sx, sy);
          r += p.R * p.A;
          g += p.G * p.A;
          b += p.B * p.A;
          a += p.A;
          n += 1;
        }
      c.Set(x, y, a > 0 ? colour(r / a, g / a, b / a, a / n) : colour(0, 0, 0, 0));
    }
  return c;
}
