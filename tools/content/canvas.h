#pragma once
// A picture being painted: 8-bit RGBA pixels with straight alpha, painted
// with soft-edged shapes (the edges are covered in proportion, so shapes
// come out smooth without a separate filter) and composited "over" what is
// there. Every picture of the game's data is painted on one of these and
// then written as an image file or turned into sprites.
#include <cstdint>
#include <string>
#include <vector>

struct colour {
  float R = 0, G = 0, B = 0, A = 1;
  colour() = default;
  constexpr colour(float r, float g, float b, float a = 1) : R(r), G(g), B(b), A(a) {}
  // From 0..255 components.
  static colour Bytes(int r, int g, int b, int a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
  colour Scaled(float k) const { return {R * k, G * k, B * k, A}; }
  colour WithAlpha(float a) const { return {R, G, B, a}; }
  colour Mixed(const colour &o, float t) const {
    return {R + (o.R - R) * t, G + (o.G - G) * t, B + (o.B - B) * t, A + (o.A - A) * t};
  }
};

struct point {
  float X = 0, Y = 0;
};

class canvas {
public:
  canvas(int width, int height, colour fill = colour(0, 0, 0, 0));

  int Width() const { return W; }
  int Height() const { return H; }
  colour At(int x, int y) const;
  void Set(int x, int y, const colour &c);
  // c composited over the pixel with coverage a (0..1).
  void Blend(int x, int y, const colour &c, float a = 1);

  void Fill(const colour &c);
  void FillRect(float x0, float y0, float x1, float y1, const colour &c);
  // Vertical gradient over the rectangle.
  void GradientRect(int x0, int y0, int x1, int y1, const colour &top, const colour &bottom);
  void FillCircle(float cx, float cy, float r, const colour &c);
  void FillEllipse(float cx, float cy, float rx, float ry, const colour &c);
  void Ring(float cx, float cy, float r, float width, const colour &c);
  // A thick segment with round ends.
  void Capsule(float x0, float y0, float x1, float y1, float r, const colour &c);
  void Line(float x0, float y0, float x1, float y1, const colour &c, float width = 1) {
    Capsule(x0, y0, x1, y1, width * 0.5f, c);
  }
  // A filled polygon (any winding), its edges covered by 4 x 4 samples.
  void Polygon(const std::vector<point> &pts, const colour &c);
  // Another canvas drawn over this one at (x, y).
  void Draw(const canvas &src, int x, int y);
  // Every pixel's colour times (1 + amount x noise) with noise in -1..1,
  // fixed by the seed; alpha untouched.
  void Grain(float amount, uint32_t seed);
  // A dark rim of the given width along every opaque shape (a soft outline
  // that keeps small figures readable on any ground).
  void Outline(const colour &c, float strength);

  // The picture as an uncompressed 32-bit (alpha) or 24-bit Targa file.
  std::string Tga(bool alpha) const;
  // A PNG file (for looking at the pictures).
  bool WritePng(const std::string &path) const;
  const std::vector<uint8_t> &Pixels() const { return Rgba; }

private:
  template <typename Fn> void Shade(int x0, int y0, int x1, int y1, Fn coverage, const colour &c);
  int W, H;
  std::vector<uint8_t> Rgba;
};

// The picture resampled to w x h by averaging the source pixels each
// covers, weighted by their alpha (pictures painted large come out smooth).
canvas Shrunk(const canvas &src, int w, int h);

// Smooth value noise in 0..1 over the plane, period `period` cells on both
// axes when period > 0 (so that textures tile), fixed by the seed.
float Noise(float x, float y, uint32_t seed, int period = 0);
// Sum of octaves of Noise, 0..1.
float Fractal(float x, float y, uint32_t seed, int octaves, int period = 0);
// A fixed pseudo-random number 0..1 from an integer.
float Hash01(uint32_t n);
