#pragma once
// Signed 24.8 fixed-point numbers (256 = 1.0) and the geometry records built
// on them. Every operation wraps in 32 bits, as the world's arithmetic has
// always done; the wrap is computed on unsigned words so it is well defined.
#include <compare>
#include <cstdint>

struct fixed {
  int32_t Raw = 0;

  constexpr fixed() = default;
  // From an int: i << 8, losing the top 8 bits of i.
  constexpr fixed(int i) : Raw(static_cast<int32_t>(static_cast<uint32_t>(i) << 8)) {}

  static constexpr fixed FromRaw(int32_t raw) {
    fixed f;
    f.Raw = raw;
    return f;
  }

  // Integer part, truncated toward zero.
  constexpr int ToInt() const {
    return Raw >= 0 ? (Raw >> 8) : -static_cast<int32_t>((0u - static_cast<uint32_t>(Raw)) >> 8);
  }

  friend constexpr fixed operator+(fixed a, fixed b) {
    return FromRaw(Wrap(uint32_t(a.Raw) + uint32_t(b.Raw)));
  }
  friend constexpr fixed operator-(fixed a, fixed b) {
    return FromRaw(Wrap(uint32_t(a.Raw) - uint32_t(b.Raw)));
  }
  friend constexpr fixed operator+(fixed a, int i) { return a + fixed(i); }
  friend constexpr fixed operator-(fixed a, int i) { return a - fixed(i); }
  // The product of the raw values is kept to 32 bits (it wraps from about
  // 128.0 x 128.0 on) and shifted arithmetically: the floor of the product.
  friend constexpr fixed operator*(fixed a, fixed b) {
    return FromRaw(Wrap(uint32_t(a.Raw) * uint32_t(b.Raw)) >> 8);
  }
  friend constexpr fixed operator*(int i, fixed a) { return FromRaw(Wrap(uint32_t(i) * uint32_t(a.Raw))); }
  // Truncated toward zero.
  friend constexpr fixed operator/(fixed a, int i) { return FromRaw(a.Raw / i); }
  friend constexpr fixed operator>>(fixed a, int n) { return FromRaw(a.Raw >> n); }

  fixed &operator+=(fixed b) { return *this = *this + b; }
  fixed &operator-=(fixed b) { return *this = *this - b; }

  friend constexpr bool operator==(fixed a, fixed b) { return a.Raw == b.Raw; }
  friend constexpr auto operator<=>(fixed a, fixed b) { return a.Raw <=> b.Raw; }

private:
  static constexpr int32_t Wrap(uint32_t u) { return static_cast<int32_t>(u); }
};

struct point2d {
  fixed x, y;
  point2d() = default;
  point2d(fixed ax, fixed ay) { Set(ax, ay); }
  void Set(fixed ax, fixed ay) {
    x = ax;
    y = ay;
  }
  point2d &Assign(const point2d &o) {
    x = o.x;
    y = o.y;
    return *this;
  }
};

struct point3d {
  fixed x, y, z;
  point3d() = default;
  point3d(fixed ax, fixed ay, fixed az) { Set(ax, ay, az); }
  void Set(fixed ax, fixed ay, fixed az) {
    x = ax;
    y = ay;
    z = az;
  }
};

struct rect2d {
  fixed x0, y0, x1, y1;
  rect2d() = default;
  rect2d(fixed ax0, fixed ay0, fixed ax1, fixed ay1) { Set(ax0, ay0, ax1, ay1); }
  void Set(fixed ax0, fixed ay0, fixed ax1, fixed ay1) {
    x0 = ax0;
    y0 = ay0;
    x1 = ax1;
    y1 = ay1;
  }
};

// Minimum corner, then maximum corner.
struct box3d {
  fixed x0, y0, z0, x1, y1, z1;
  box3d() = default;
  box3d(fixed ax0, fixed ay0, fixed az0, fixed ax1, fixed ay1, fixed az1) {
    Set(ax0, ay0, az0, ax1, ay1, az1);
  }
  void Set(fixed ax0, fixed ay0, fixed az0, fixed ax1, fixed ay1, fixed az1) {
    x0 = ax0;
    y0 = ay0;
    z0 = az0;
    x1 = ax1;
    y1 = ay1;
    z1 = az1;
  }
};

// The box with its lower corner raised and its upper corner lowered into
// bounds; a box outside bounds comes out with a corner beyond the other.
inline box3d ClampedBox(box3d b, const box3d &bounds) {
  b.x0 = b.x0 < bounds.x0 ? bounds.x0 : b.x0;
  b.y0 = b.y0 < bounds.y0 ? bounds.y0 : b.y0;
  b.z0 = b.z0 < bounds.z0 ? bounds.z0 : b.z0;
  b.x1 = bounds.x1 < b.x1 ? bounds.x1 : b.x1;
  b.y1 = bounds.y1 < b.y1 ? bounds.y1 : b.y1;
  b.z1 = bounds.z1 < b.z1 ? bounds.z1 : b.z1;
  return b;
}
