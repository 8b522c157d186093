#include "tools/content/art.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace content {
namespace {

constexpr float ART_Pi = 3.14159265f;
// Pictures are painted at this many times their size and then shrunk.
constexpr int ART_Over = 2;

struct vec3 {
  float X = 0, Y = 0, Z = 0;
  vec3 operator+(const vec3 &o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
  vec3 operator-(const vec3 &o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
  vec3 operator*(float k) const { return {X * k, Y * k, Z * k}; }
};

vec3 Lerp(const vec3 &a, const vec3 &b, float t) {
  return a + (b - a) * t;
}

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// The angle of a facing byte: 128 looks along +x, 192 along +y.
float FacingAngle(float facing) {
  return (facing - 128) * 2 * ART_Pi / 256;
}

// A painter in world coordinates: a canvas painted ART_Over times larger,
// the projected origin at (OriginX, OriginY) of the final picture.
class scene {
public:
  scene(int w, int h, float originX, float originY, float scale = 1)
      : Big(w * ART_Over, h * ART_Over), W(w), H(h), OX(originX), OY(originY), Scale(scale) {}

  point At(const vec3 &p) const {
    const point s = Project(p.X, p.Y, p.Z);
    return {(OX + s.X * Scale) * ART_Over, (OY + s.Y * Scale) * ART_Over};
  }
  float Px(float worldPixels) const { return worldPixels * Scale * ART_Over; }

  void Capsule(const vec3 &a, const vec3 &b, float r, const colour &c) {
    const point p = At(a), q = At(b);
    Big.Capsule(p.X, p.Y, q.X, q.Y, Px(r), c);
  }
  void Ball(const vec3 &a, float r, const colour &c) {
    const point p = At(a);
    Big.FillCircle(p.X, p.Y, Px(r), c);
  }
  void Face(const std::vector<vec3> &pts, const colour &c) {
    std::vector<point> s;
    for (const vec3 &p : pts)
      s.push_back(At(p));
    Big.Polygon(s, c);
  }
  // An ellipse lying on the ground, radii along x and y of the world.
  void GroundEllipse(const vec3 &centre, float rx, float ry, const colour &c) {
    std::vector<point> s;
    for (int i = 0; i < 24; ++i) {
      const float a = i * 2 * ART_Pi / 24;
      s.push_back(At({centre.X + rx * std::cos(a), centre.Y + ry * std::sin(a), centre.Z}));
    }
    Big.Polygon(s, c);
  }
  canvas &Raw() { return Big; }
  frame_art Finish(bool outline = true) {
    canvas small = Shrunk(Big, W, H);
    if (outline) small.Outline(colour::Bytes(12, 14, 10), 0.55f);
    return {small, static_cast<int>(std::lround(OX)), static_cast<int>(std::lround(OY))};
  }

private:
  canvas Big;
  int W, H;
  float OX, OY, Scale;
};

// Shading of a face by its normal: light from the upper left.
float Light(const vec3 &n) {
  const vec3 l{-0.45f, -0.75f, 0.9f};
  const float len = std::sqrt(l.X * l.X + l.Y * l.Y + l.Z * l.Z);
  const float nl = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
  const float d = (n.X * l.X + n.Y * l.Y + n.Z * l.Z) / (len * nl);
  return 0.5f + 0.55f * std::max(0.f, d);
}

// A box turned by the angle around its centre's vertical axis: its sides
// that face the viewer (toward +x +y) and its top.
void Box(scene &s, const vec3 &centre, float halfF, float halfS, float z0, float z1, float angle,
         const colour &c,
         const std::function<void(scene &, const std::vector<vec3> &, const vec3 &)> &decorate = {}) {
  const vec3 u{std::cos(angle), std::sin(angle), 0}, v{-std::sin(angle), std::cos(angle), 0};
  auto corner = [&](float f, float side, float z) {
    return vec3{centre.X + u.X * f + v.X * side, centre.Y + u.Y * f + v.Y * side, z};
  };
  struct side_face {
    vec3 N;
    std::vector<vec3> P;
  };
  std::vector<side_face> faces = {
      {u,
       {corner(halfF, -halfS, z0), corner(halfF, halfS, z0), corner(halfF, halfS, z1),
        corner(halfF, -halfS, z1)}},
      {u * -1,
       {corner(-halfF, halfS, z0), corner(-halfF, -halfS, z0), corner(-halfF, -halfS, z1),
        corner(-halfF, halfS, z1)}},
      {v,
       {corner(halfF, halfS, z0), corner(-halfF, halfS, z0), corner(-halfF, halfS, z1),
        corner(halfF, halfS, z1)}},
      {v * -1,
       {corner(-halfF, -halfS, z0), corner(halfF, -halfS, z0), corner(halfF, -halfS, z1),
        corner(-halfF, -halfS, z1)}},
  };
  for (const side_face &f : faces)
    if (f.N.X + f.N.Y > 0.01f) {
      s.Face(f.P, c.Scaled(Light(f.N)));
      if (decorate) decorate(s, f.P, f.N);
    }
  s.Face({corner(halfF, halfS, z1), corner(-halfF, halfS, z1), corner(-halfF, -halfS, z1),
          corner(halfF, -halfS, z1)},
         c.Scaled(Light({0, 0, 1})));
}

// ---- soldiers ----

struct look_colours {
  colour Uniform, Torso, Helmet, Skin, Boots, Pack, Rifle;
  bool Cross = false, Cap = false, Vest = false;
};

look_colours Colours(soldier_look look) {
  look_colours c;
  c.Skin = colour::Bytes(214, 168, 128);
  c.Boots = colour::Bytes(38, 30, 22);
  c.Rifle = colour::Bytes(40, 32, 24);
  switch (look) {
  case LOOK_Rifleman:
  case LOOK_Medic:
  case LOOK_Engineer:
    c.Uniform = colour::Bytes(96, 108, 58);
    c.Torso = c.Uniform.Scaled(1.05f);
    c.Helmet = colour::Bytes(68, 82, 44);
    c.Pack = colour::Bytes(88, 76, 48);
    if (look == LOOK_Medic) {
      c.Helmet = colour::Bytes(230, 228, 218);
      c.Pack = colour::Bytes(226, 224, 214);
      c.Cross = true;
    }
    if (look == LOOK_Engineer) {
      c.Torso = colour::Bytes(196, 132, 44);
      c.Pack = colour::Bytes(60, 60, 56);
      c.Vest = true;
    }
    break;
  case LOOK_Enemy:
    c.Uniform = colour::Bytes(104, 110, 124);
    c.Torso = c.Uniform;
    c.Helmet = colour::Bytes(58, 62, 72);
    c.Pack = colour::Bytes(76, 70, 62);
    c.Boots = colour::Bytes(20, 20, 22);
    break;
  case LOOK_Officer:
    c.Uniform = colour::Bytes(70, 72, 84);
    c.Torso = c.Uniform.Scaled(1.1f);
    c.Helmet = colour::Bytes(50, 52, 60);
    c.Pack = c.Uniform;
    c.Boots = colour::Bytes(16, 16, 18);
    c.Cap = true;
    break;
  }
  return c;
}

// The joints of a figure in its own frame: x forward, y to its right, z up.
struct skeleton {
  vec3 Head, Neck, Chest, Hip, ShoulderL, ShoulderR, ElbowL, ElbowR, HandL, HandR, HipL, HipR, KneeL, KneeR,
      FootL, FootR, RifleA, RifleB;
  bool Rifle = true, Binoculars = false;
  float Blood = 0; // size of the pool under a dead soldier
};

skeleton Lerp(const skeleton &a, const skeleton &b, float t) {
  skeleton s = t < 0.5f ? a : b;
  auto l = [&](vec3 skeleton::*m) { s.*m = Lerp(a.*m, b.*m, t); };
  for (vec3 skeleton::*m :
       {&skeleton::Head, &skeleton::Neck, &skeleton::Chest, &skeleton::Hip, &skeleton::ShoulderL,
        &skeleton::ShoulderR, &skeleton::ElbowL, &skeleton::ElbowR, &skeleton::HandL, &skeleton::HandR,
        &skeleton::HipL, &skeleton::HipR, &skeleton::KneeL, &skeleton::KneeR, &skeleton::FootL,
        &skeleton::FootR, &skeleton::RifleA, &skeleton::RifleB})
    l(m);
  s.Blood = a.Blood + (b.Blood - a.Blood) * t;
  return s;
}

skeleton Standing() {
  skeleton s;
  s.Hip = {0, 0, 11};
  s.Chest = {0.2f, 0, 17};
  s.Neck = {0.3f, 0, 19.6f};
  s.Head = {0.4f, 0, 22};
  s.ShoulderL = {0.2f, -2.6f, 18};
  s.ShoulderR = {0.2f, 2.6f, 18};
  s.HipL = {0, -1.4f, 11};
  s.HipR = {0, 1.4f, 11};
  s.KneeL = {0.5f, -1.5f, 6};
  s.KneeR = {0.5f, 1.5f, 6};
  s.FootL = {0.3f, -1.6f, 0.6f};
  s.FootR = {0.3f, 1.6f, 0.6f};
  s.HandR = {2.2f, 1.4f, 14};
  s.HandL = {5.2f, 0.4f, 15};
  s.ElbowR = {0.2f, 3.2f, 14.5f};
  s.ElbowL = {2.6f, -1.8f, 14.5f};
  s.RifleA = {-0.5f, 1.6f, 13.2f};
  s.RifleB = {8.5f, 0.6f, 16.2f};
  return s;
}

skeleton Aiming(float recoil) {
  skeleton s = Standing();
  s.HandR = {1.8f - recoil, 1.5f, 18};
  s.HandL = {6.0f - recoil, 0.6f, 18.3f};
  s.ElbowR = {0.2f, 3.6f, 16.4f};
  s.ElbowL = {3.4f, -1.8f, 16.6f};
  s.RifleA = {-0.4f - recoil, 1.6f, 18.1f};
  s.RifleB = {10.5f - recoil, 1.2f, 18.6f};
  s.Head = {0.8f - recoil * 0.5f, 0.3f, 21.8f};
  return s;
}

skeleton Prone() {
  skeleton s;
  s.Head = {7, 0, 2.8f};
  s.Neck = {5, 0, 2.4f};
  s.Chest = {3, 0, 2.3f};
  s.Hip = {-3, 0, 2};
  s.ShoulderL = {4, -2.6f, 2};
  s.ShoulderR = {4, 2.6f, 2};
  s.ElbowL = {6, -3.2f, 1};
  s.ElbowR = {5.5f, 3.2f, 1};
  s.HandL = {8.5f, -1, 1.6f};
  s.HandR = {7.5f, 1.4f, 2};
  s.HipL = {-3, -1.3f, 1.8f};
  s.HipR = {-3, 1.3f, 1.8f};
  s.KneeL = {-7.5f, -1.9f, 1.2f};
  s.KneeR = {-7.5f, 1.9f, 1.2f};
  s.FootL = {-11.5f, -2.3f, 1.2f};
  s.FootR = {-11.5f, 2.3f, 1.2f};
  s.RifleA = {5, 1.2f, 2.6f};
  s.RifleB = {13.5f, 0.8f, 2.8f};
  return s;
}

skeleton Kneeling(float work) {
  skeleton s;
  s.Hip = {-0.5f, 0, 6.5f};
  s.Chest = {1.4f, 0, 12};
  s.Neck = {2.0f, 0, 14.4f};
  s.Head = {2.6f, 0, 16.8f};
  s.ShoulderL = {1.6f, -2.6f, 13};
  s.ShoulderR = {1.6f, 2.6f, 13};
  s.HipL = {-0.5f, -1.4f, 6.5f};
  s.HipR = {-0.5f, 1.4f, 6.5f};
  s.KneeL = {3.5f, -1.6f, 6.5f};
  s.FootL = {3.5f, -1.6f, 0.6f};
  s.KneeR = {1.5f, 1.6f, 0.8f};
  s.FootR = {-3.5f, 1.6f, 0.6f};
  const float lift = 2.5f * work;
  s.ElbowL = {4, -2.4f, 9};
  s.ElbowR = {4, 2.4f, 9};
  s.HandL = {6.5f, -1, 4 + lift};
  s.HandR = {6.5f, 1, 4 + lift * 0.5f};
  s.RifleA = {-2, 3.2f, 15};
  s.RifleB = {-1.5f, 3.4f, 6};
  return s;
}

// The skeleton turned about the line through its feet, falling backward by
// the angle (radians).
skeleton Fallen(const skeleton &s, float angle) {
  skeleton r = s;
  auto turn = [&](vec3 &p) {
    const float f = p.X, z = p.Z;
    p.X = f * std::cos(angle) - z * std::sin(angle);
    p.Z = std::max(0.6f, f * std::sin(angle) + z * std::cos(angle));
  };
  for (vec3 *p :
       {&r.Head, &r.Neck, &r.Chest, &r.Hip, &r.ShoulderL, &r.ShoulderR, &r.ElbowL, &r.ElbowR, &r.HandL,
        &r.HandR, &r.HipL, &r.HipR, &r.KneeL, &r.KneeR, &r.FootL, &r.FootR, &r.RifleA, &r.RifleB})
    turn(*p);
  return r;
}

skeleton Pose(pose_kind pose, float t) {
  const float swing = std::sin(t * 2 * ART_Pi);
  switch (pose) {
  case POSE_Stand:
    return Standing();
  case POSE_Walk: {
    skeleton s = Standing();
    const float bob = 0.5f * std::fabs(std::cos(t * 2 * ART_Pi));
    for (vec3 *p : {&s.Head, &s.Neck, &s.Chest, &s.Hip, &s.ShoulderL, &s.ShoulderR, &s.ElbowL, &s.ElbowR,
                    &s.HandL, &s.HandR, &s.HipL, &s.HipR, &s.RifleA, &s.RifleB})
      p->Z += bob;
    s.FootL.X = 3.6f * swing;
    s.FootR.X = -3.6f * swing;
    s.FootL.Z = 0.6f + std::max(0.f, std::cos(t * 2 * ART_Pi)) * 1.4f;
    s.FootR.Z = 0.6f + std::max(0.f, -std::cos(t * 2 * ART_Pi)) * 1.4f;
    s.KneeL.X = 0.5f + 2.2f * swing + 0.8f;
    s.KneeR.X = 0.5f - 2.2f * swing + 0.8f;
    s.Chest.X += 0.6f;
    s.Head.X += 0.8f;
    return s;
  }
  case POSE_Fire:
    return Aiming(t < 0.35f ? 0.9f * (1 - t / 0.35f) : 0);
  case POSE_Lie:
    return Prone();
  case POSE_Crawl: {
    skeleton s = Prone();
    s.KneeL.X += 2 * swing;
    s.KneeR.X -= 2 * swing;
    s.FootL.X += 1.5f * swing;
    s.FootR.X -= 1.5f * swing;
    s.ElbowL.X -= 1.5f * swing;
    s.ElbowR.X += 1.5f * swing;
    s.HandL.X -= 1.2f * swing;
    s.HandR.X += 1.2f * swing;
    return s;
  }
  case POSE_FireLying: {
    skeleton s = Prone();
    const float recoil = t < 0.35f ? 0.8f * (1 - t / 0.35f) : 0;
    s.Head = {6.6f, 0.6f, 3.6f};
    s.HandR = {5.8f - recoil, 1.4f, 3.4f};
    s.HandL = {9.0f - recoil, 0.4f, 3.4f};
    s.RifleA = {4.6f - recoil, 1.4f, 3.6f};
    s.RifleB = {15 - recoil, 0.9f, 3.8f};
    return s;
  }
  case POSE_LieDown:
    return t < 0.5f ? Lerp(Standing(), Kneeling(0), t * 2) : Lerp(Kneeling(0), Prone(), (t - 0.5f) * 2);
  case POSE_DieStanding: {
    skeleton s = Fallen(Standing(), -ART_Pi / 2 * Clamp01(t * 1.3f));
    s.Blood = Clamp01((t - 0.6f) / 0.4f);
    s.Rifle = t < 0.5f;
    return s;
  }
  case POSE_DieLying: {
    skeleton s = Prone();
    s.Head.Z = 1.8f + 1.0f * (1 - t);
    s.HandL = {7.5f, -3.6f, 0.8f};
    s.Blood = Clamp01(t);
    s.Rifle = t < 0.5f;
    return s;
  }
  case POSE_Kneel:
    return Kneeling(0);
  case POSE_KneelWork:
    return Kneeling(0.5f + 0.5f * swing);
  case POSE_Binoculars: {
    skeleton s = Standing();
    s.HandL = {2.2f, -0.8f, 21.6f};
    s.HandR = {2.2f, 0.8f, 21.6f};
    s.ElbowL = {1.6f, -3.2f, 18.5f};
    s.ElbowR = {1.6f, 3.2f, 18.5f};
    s.RifleA = {-1.6f, -1.4f, 8};
    s.RifleB = {-1.2f, -1.6f, 19};
    s.Binoculars = true;
    return s;
  }
  }
  return Standing();
}

// A part of the figure to draw, with its depth (nearer the viewer: larger).
struct part {
  float Depth;
  std::function<void(scene &)> Draw;
};

void DrawFigure(scene &s, const skeleton &k, const look_colours &c, float angle, const vec3 &at) {
  const vec3 u{std::cos(angle), std::sin(angle), 0}, v{-std::sin(angle), std::cos(angle), 0};
  auto W = [&](const vec3 &p) {
    return vec3{at.X + u.X * p.X + v.X * p.Y, at.Y + u.Y * p.X + v.Y * p.Y, at.Z + p.Z};
  };
  // The shadow, one dark shape on the ground.
  {
    canvas &raw = s.Raw();
    canvas shadow(raw.Width(), raw.Height());
    scene *none = nullptr;
    (void)none;
    auto flat = [&](const vec3 &p) {
      vec3 w = W(p);
      w.X += p.Z * 0.25f;
      w.Y += p.Z * 0.1f;
      w.Z = at.Z;
      return s.At(w);
    };
    const colour dark(0, 0, 0, 1);
    for (auto [a, b, r] : {std::tuple{k.Hip, k.Neck, 2.6f},
                           {k.FootL, k.HipL, 1.5f},
                           {k.FootR, k.HipR, 1.5f},
                           {k.Head, k.Head, 2.8f},
                           {k.ShoulderL, k.HandL, 1.0f},
                           {k.ShoulderR, k.HandR, 1.0f}}) {
      const point p = flat(a), q = flat(b);
      shadow.Capsule(p.X, p.Y, q.X, q.Y, s.Px(r), dark);
    }
    if (k.Blood > 0) {
      const vec3 centre = W(Lerp(k.Chest, k.Hip, 0.5f));
      scene blood(1, 1, 0, 0);
      (void)blood;
      s.GroundEllipse({centre.X, centre.Y, at.Z}, 6 * k.Blood, 5 * k.Blood, colour::Bytes(110, 16, 12, 200));
    }
    for (int y = 0; y < raw.Height(); ++y)
      for (int x = 0; x < raw.Width(); ++x)
        if (float a = shadow.At(x, y).A; a > 0) raw.Blend(x, y, colour(0, 0, 0, 0.32f), a);
  }
  std::vector<part> parts;
  auto depth = [&](const vec3 &p) {
    const vec3 w = W(p);
    return w.X + w.Y + p.Z * 0.02f;
  };
  auto limb = [&](const vec3 &a, const vec3 &b, float r, colour col) {
    parts.push_back({depth(Lerp(a, b, 0.5f)), [=, &W](scene &sc) { sc.Capsule(W(a), W(b), r, col); }});
  };
  auto arm = [&](const vec3 &sh, const vec3 &el, const vec3 &hand, bool band) {
    limb(sh, el, 1.05f, c.Uniform.Scaled(0.95f));
    limb(el, hand, 0.95f, c.Uniform.Scaled(0.9f));
    if (band) limb(Lerp(sh, el, 0.35f), Lerp(sh, el, 0.6f), 1.15f, colour::Bytes(220, 220, 210));
    parts.push_back({depth(hand) + 0.01f, [=, &W](scene &sc) { sc.Ball(W(hand), 0.9f, c.Skin); }});
  };
  auto leg = [&](const vec3 &hip, const vec3 &knee, const vec3 &foot) {
    limb(hip, knee, 1.45f, c.Uniform.Scaled(0.85f));
    limb(knee, foot, 1.25f, c.Uniform.Scaled(0.8f));
    const vec3 toe = foot + vec3{1.2f, 0, 0};
    limb(foot, toe, 0.95f, c.Boots);
  };
  leg(k.HipL, k.KneeL, k.FootL);
  leg(k.HipR, k.KneeR, k.FootR);
  // The pack on the back, then the body.
  const vec3 back = (k.Chest - k.Neck) * 0 + vec3{-1.9f, 0, 0};
  limb(Lerp(k.Hip, k.Chest, 0.45f) + back, k.Chest + back, 2.1f, c.Pack);
  if (c.Cross)
    parts.push_back({depth(k.Chest + back) + 0.02f, [=, &W](scene &sc) {
                       sc.Ball(W(k.Chest + back + vec3{-1.2f, 0, 0}), 0.9f, colour::Bytes(200, 30, 24));
                     }});
  limb(k.Hip, k.Chest, 2.5f, c.Torso);
  limb(k.Chest, k.Neck, 2.2f, c.Torso.Scaled(1.04f));
  if (c.Vest) limb(Lerp(k.Hip, k.Chest, 0.5f), k.Chest, 2.6f, c.Torso.Scaled(0.9f));
  limb(k.Hip, k.Hip, 2.4f, colour::Bytes(50, 40, 28)); // belt
  arm(k.ShoulderL, k.ElbowL, k.HandL, c.Cross);
  arm(k.ShoulderR, k.ElbowR, k.HandR, false);
  // Head and helmet (or cap).
  parts.push_back({depth(k.Head), [=, &W](scene &sc) {
                     sc.Ball(W(k.Head), 2.3f, c.Skin);
                     if (c.Cap) {
                       sc.Ball(W(k.Head + vec3{0, 0, 1.3f}), 2.45f, c.Helmet);
                       sc.Capsule(W(k.Head + vec3{-2.2f, 0, 1.0f}), W(k.Head + vec3{2.2f, 0, 1.0f}), 0.55f,
                                  colour::Bytes(170, 30, 30));
                       sc.Capsule(W(k.Head + vec3{1.5f, 0, 0.9f}), W(k.Head + vec3{3.3f, 0, 0.7f}), 0.6f,
                                  colour::Bytes(20, 20, 20));
                     } else {
                       sc.Ball(W(k.Head + vec3{-0.2f, 0, 0.9f}), 2.75f, c.Helmet);
                       sc.Ball(W(k.Head + vec3{-0.6f, -0.6f, 1.9f}), 1.0f, c.Helmet.Scaled(1.25f));
                       if (c.Cross)
                         sc.Ball(W(k.Head + vec3{0.2f, 0, 2.2f}), 0.9f, colour::Bytes(200, 30, 24));
                     }
                   }});
  if (k.Rifle)
    parts.push_back({depth(Lerp(k.RifleA, k.RifleB, 0.5f)) + 0.5f, [=, &W](scene &sc) {
                       sc.Capsule(W(k.RifleA), W(k.RifleB), 0.6f, c.Rifle);
                       sc.Capsule(W(k.RifleA), W(Lerp(k.RifleA, k.RifleB, 0.3f)), 0.8f,
                                  colour::Bytes(96, 64, 36));
                     }});
  if (k.Binoculars)
    parts.push_back({depth(k.HandL) + 0.6f, [=, &W](scene &sc) {
                       sc.Capsule(W(k.HandL), W(k.HandR), 1.0f, colour::Bytes(30, 30, 28));
                     }});
  std::stable_sort(parts.begin(), parts.end(),
                   [](const part &a, const part &b) { return a.Depth < b.Depth; });
  for (part &p : parts)
    p.Draw(s);
}

// ---- effects helpers ----

void Puff(canvas &c, float x, float y, float r, const colour &col, uint32_t seed) {
  for (int i = 0; i < 7; ++i) {
    const float a = Hash01(seed + i) * 2 * ART_Pi, d = Hash01(seed + 17 * i + 3) * r * 0.55f;
    c.FillCircle(x + std::cos(a) * d, y + std::sin(a) * d * 0.8f, r * (0.45f + 0.3f * Hash01(seed + 31 * i)),
                 col);
  }
}

} // namespace

point Project(float x, float y, float z) {
  return {(x - y) * 0.867f, (x + y) * 0.5f - z};
}

frame_art GroundTile(const terrain_field &field, float x0, float y0) {
  // The ground's colours at every whole world pixel of the tile and a
  // pixel around it, read back bilinearly for each screen sample.
  constexpr int grid = 36;
  std::array<colour, grid * grid> at;
  for (int j = 0; j < grid; ++j)
    for (int i = 0; i < grid; ++i)
      at[static_cast<std::size_t>(j * grid + i)] = field.Colour(x0 - 1.5f + i, y0 - 1.5f + j);
  auto sample = [&](float u, float v) {
    const float gx = std::max(0.f, std::min(grid - 1.001f, u + 1)),
                gy = std::max(0.f, std::min(grid - 1.001f, v + 1));
    const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
    const float tx = gx - ix, ty = gy - iy;
    const int nx = std::min(ix + 1, grid - 1), ny = std::min(iy + 1, grid - 1);
    const colour &a = at[static_cast<std::size_t>(iy * grid + ix)],
                 &b = at[static_cast<std::size_t>(iy * grid + nx)];
    const colour &c = at[static_cast<std::size_t>(ny * grid + ix)],
                 &d = at[static_cast<std::size_t>(ny * grid + nx)];
    return a.Mixed(b, tx).Mixed(c.Mixed(d, tx), ty);
  };
  canvas c(ART_TileWidth, ART_TileHeight, colour(0, 0, 0, 0));
  const float cx = ART_TileWidth / 2.f, top = 1;
  for (int py = 0; py < ART_TileHeight; ++py)
    for (int px = 0; px < ART_TileWidth; ++px) {
      // Four samples a pixel, taken back onto the ground.
      float r = 0, g = 0, b = 0, n = 0;
      for (int s = 0; s < 4; ++s) {
        const float sx = px + 0.25f + 0.5f * (s & 1) - cx, sy = py + 0.25f + 0.5f * (s >> 1) - top;
        const float u = sy + sx / 1.734f, v = sy - sx / 1.734f;
        // A little beyond the tile's edge, so that neighbours overlap.
        if (u < -0.9f || v < -0.9f || u > 32.9f || v > 32.9f) continue;
        const colour k = sample(u, v);
        r += k.R;
        g += k.G;
        b += k.B;
        n += 1;
      }
      if (n == 0) continue;
      c.Set(px, py, colour(r / n, g / n, b / n, 1));
    }
  return {c, static_cast<int>(cx), static_cast<int>(top) + 2};
}

frame_art Soldier(soldier_look look, pose_kind pose, float t, int direction) {
  // The box centre (6, 6, 0) falls on the picture's (20, 40).
  scene s(40, 48, 20, 34);
  const float angle = FacingAngle(32.f + 32.f * direction);
  DrawFigure(s, Pose(pose, t), Colours(look), angle, {6, 6, 0});
  return s.Finish();
}

canvas SoldierIcon(soldier_look look) {
  scene s(40, 40, 20, 38, 2.0f);
  canvas &raw = s.Raw();
  raw.GradientRect(0, 0, raw.Width(), raw.Height(), colour::Bytes(70, 84, 90), colour::Bytes(30, 36, 30));
  DrawFigure(s, Standing(), Colours(look), FacingAngle(160), {-2, -2, -6});
  frame_art f = s.Finish(false);
  return f.Picture;
}

frame_art TankHull(int direction, int phase, bool wrecked) {
  scene s(64, 56, 32, 16);
  const float angle = FacingAngle(32.f + 32.f * direction);
  const vec3 centre{20, 20, 0};
  const colour hull = wrecked ? colour::Bytes(46, 42, 36) : colour::Bytes(86, 98, 54);
  const colour tracks = wrecked ? colour::Bytes(30, 28, 26) : colour::Bytes(48, 48, 42);
  s.GroundEllipse({centre.X + 2, centre.Y + 2, 0}, 17, 17, colour(0, 0, 0, 0.3f));
  for (float side : {-6.5f, 6.5f}) {
    const vec3 u{std::cos(angle), std::sin(angle), 0}, v{-std::sin(angle), std::cos(angle), 0};
    const vec3 c{centre.X + v.X * side, centre.Y + v.Y * side, 0};
    Box(s, c, 13, 2.6f, 0, 5.5f, angle, tracks, [&](scene &sc, const std::vector<vec3> &p, const vec3 &n) {
      if (std::fabs(n.X * u.X + n.Y * u.Y) > 0.5f) return;
      // Track links that run with the phase.
      for (int i = 0; i < 9; ++i) {
        const float k = (i + phase * 0.5f) / 9.f;
        const vec3 a = Lerp(p[0], p[1], k), b = Lerp(p[3], p[2], k);
        sc.Capsule(a, b, 0.25f, colour(0, 0, 0, 0.45f));
      }
      for (int i = 0; i < 5; ++i) {
        const vec3 w = Lerp(Lerp(p[0], p[1], (i + 0.5f) / 5), Lerp(p[3], p[2], (i + 0.5f) / 5), 0.45f);
        sc.Ball(w, 1.5f, colour::Bytes(70, 70, 62));
      }
    });
  }
  Box(s, centre, 12, 5.5f, 5, 9.5f, angle, hull, [&](scene &sc, const std::vector<vec3> &p, const vec3 &) {
    sc.Capsule(Lerp(p[3], p[2], 0.1f), Lerp(p[3], p[2], 0.9f), 0.25f, colour(1, 1, 1, 0.15f));
  });
  if (!wrecked) {
    // A star on the hull's back.
    const vec3 u{std::cos(angle), std::sin(angle), 0};
    s.Ball(centre + u * -8 + vec3{0, 0, 9.7f}, 1.2f, colour::Bytes(220, 200, 120));
  } else {
    s.Ball(centre + vec3{0, 0, 9.6f}, 5, colour::Bytes(20, 18, 16, 200));
    Box(s, centre + vec3{-6, 5, 0}, 4, 4, 0, 4, angle + 0.7f, colour::Bytes(40, 38, 34));
  }
  frame_art f = s.Finish();
  if (!wrecked) f.Picture.Grain(0.05f, 77u + static_cast<uint32_t>(direction));
  return f;
}

frame_art TankTurret(int direction) {
  scene s(64, 56, 32, 16);
  const float angle = FacingAngle(32.f + 16.f * direction);
  const vec3 centre{20, 20, 0};
  const vec3 u{std::cos(angle), std::sin(angle), 0};
  const colour body = colour::Bytes(96, 110, 60);
  auto barrel = [&] {
    s.Capsule(centre + u * 3 + vec3{0, 0, 12}, centre + u * 19 + vec3{0, 0, 12.4f}, 0.9f, body.Scaled(0.75f));
    s.Capsule(centre + u * 17.5f + vec3{0, 0, 12.4f}, centre + u * 19.5f + vec3{0, 0, 12.5f}, 1.2f,
              body.Scaled(0.5f));
  };
  // The barrel behind the turret when it points away from the viewer.
  const bool behind = u.X + u.Y < 0;
  if (behind) barrel();
  Box(s, centre + u * -1, 5.5f, 4.8f, 9.5f, 14, angle, body);
  s.Ball(centre + u * -2.5f + vec3{0, 0, 14.3f}, 1.6f, body.Scaled(0.7f));
  if (!behind) barrel();
  return s.Finish();
}

canvas TankIcon() {
  scene s(40, 40, 20, 14, 0.85f);
  canvas &raw = s.Raw();
  raw.GradientRect(0, 0, raw.Width(), raw.Height(), colour::Bytes(70, 84, 90), colour::Bytes(30, 36, 30));
  frame_art hull = TankHull(4, 0, false), turret = TankTurret(8);
  canvas out = Shrunk(raw, 40, 40);
  canvas both(64, 56, colour(0, 0, 0, 0));
  both.Draw(hull.Picture, 0, 0);
  both.Draw(turret.Picture, 0, 0);
  out.Draw(Shrunk(both, 46, 40), -3, 2);
  return out;
}

frame_art House(int variant) {
  scene s(128, 112, 64, 42);
  const colour plaster = variant ? colour::Bytes(196, 180, 140) : colour::Bytes(206, 196, 170);
  const colour timber = colour::Bytes(86, 60, 40),
               roof = variant ? colour::Bytes(120, 74, 56) : colour::Bytes(150, 70, 48);
  s.GroundEllipse({36, 36, 0}, 40, 40, colour(0, 0, 0, 0.25f));
  auto wall = [&](const std::vector<vec3> &p, const vec3 &n) {
    s.Face(p, plaster.Scaled(Light(n)));
    // Timber frame at the corners and under the eaves.
    s.Capsule(p[0], p[3], 0.9f, timber);
    s.Capsule(p[1], p[2], 0.9f, timber);
    s.Capsule(p[3], p[2], 0.9f, timber);
    s.Capsule(Lerp(p[0], p[3], 0.02f), Lerp(p[1], p[2], 0.02f), 0.8f, timber.Scaled(0.8f));
  };
  // The two walls that face the viewer (x = 64 and y = 64), with a door
  // in the middle of each and windows beside it.
  const float h = 32;
  wall({{64, 0, 0}, {64, 64, 0}, {64, 64, h}, {64, 0, h}}, {1, 0, 0});
  wall({{0, 64, 0}, {64, 64, 0}, {64, 64, h}, {0, 64, h}}, {0, 1, 0});
  auto door = [&](bool onX) {
    auto P = [&](float a, float z) { return onX ? vec3{64.05f, a, z} : vec3{a, 64.05f, z}; };
    s.Face({P(27, 0), P(37, 0), P(37, 17), P(27, 17)}, timber.Scaled(onX ? 1.1f : 0.9f));
    s.Face({P(28, 0.5f), P(36, 0.5f), P(36, 16), P(28, 16)},
           colour::Bytes(110, 76, 44).Scaled(onX ? 1.0f : 0.85f));
    s.Capsule(P(32, 0.5f), P(32, 16), 0.3f, colour(0, 0, 0, 0.35f));
    s.Ball(P(34.5f, 8), 0.6f, colour::Bytes(200, 170, 80));
    for (float a : {10.f, 48.f}) {
      s.Face({P(a, 12), P(a + 8, 12), P(a + 8, 22), P(a, 22)}, timber);
      s.Face({P(a + 1, 13), P(a + 7, 13), P(a + 7, 21), P(a + 1, 21)}, colour::Bytes(60, 80, 96));
      s.Capsule(P(a + 4, 13), P(a + 4, 21), 0.35f, timber);
      s.Face({P(a + 1, 17), P(a + 7, 17), P(a + 7, 21), P(a + 1, 21)}, colour(0.8f, 0.9f, 1, 0.18f));
    }
  };
  door(true);
  door(false);
  // Gable roof with the ridge along x; eaves overhang by 3 px.
  const float e = 3, ridge = 52;
  s.Face({{-e, -e, h}, {64 + e, -e, h}, {64 + e, 32, ridge}, {-e, 32, ridge}}, roof.Scaled(0.85f));
  s.Face({{64 + e, 32, ridge}, {64 + e, 64 + e, h}, {-e, 64 + e, h}, {-e, 32, ridge}},
         roof.Scaled(Light({0, 1, 1})));
  for (int i = 1; i < 8; ++i) {
    const float k = i / 8.f;
    s.Capsule(Lerp(vec3{-e, 32, ridge}, vec3{-e, 64 + e, h}, k),
              Lerp(vec3{64 + e, 32, ridge}, vec3{64 + e, 64 + e, h}, k), 0.3f, colour(0, 0, 0, 0.25f));
  }
  // The gable over the wall at x = 64.
  s.Face({{64, 0, h}, {64, 64, h}, {64, 32, ridge - 1}}, plaster.Scaled(Light({1, 0, 0}) * 0.95f));
  s.Capsule({64, 0, h}, {64, 32, ridge - 1}, 0.8f, timber);
  s.Capsule({64, 64, h}, {64, 32, ridge - 1}, 0.8f, timber);
  s.Capsule({-e, 32, ridge + 0.5f}, {64 + e, 32, ridge + 0.5f}, 1.2f, roof.Scaled(0.6f));
  // A chimney.
  Box(s, {18, 44, 0}, 2.5f, 2.5f, 40, 58, 0, colour::Bytes(140, 90, 70));
  frame_art f = s.Finish();
  f.Picture.Grain(0.04f, 900u + static_cast<uint32_t>(variant));
  return f;
}

canvas HouseIcon() {
  frame_art h = House(0);
  canvas out(40, 40);
  out.GradientRect(0, 0, 40, 40, colour::Bytes(70, 84, 90), colour::Bytes(30, 36, 30));
  out.Draw(Shrunk(h.Picture, 40, 35), 0, 3);
  return out;
}

frame_art Tree(int variant) {
  scene s(56, 88, 28, 66);
  const float cx = 8, cy = 8;
  s.GroundEllipse({cx + 8, cy + 4, 0}, 14, 9, colour(0, 0, 0, 0.28f));
  s.Capsule({cx, cy, 0}, {cx, cy, 34}, 1.8f, colour::Bytes(86, 62, 40));
  s.Capsule({cx, cy, 24}, {cx + 5, cy - 2, 34}, 0.9f, colour::Bytes(86, 62, 40));
  const colour leaf = variant == 1 ? colour::Bytes(64, 104, 44)
                                   : (variant == 2 ? colour::Bytes(92, 112, 40) : colour::Bytes(54, 94, 50));
  canvas &raw = s.Raw();
  const uint32_t seed = 400u + static_cast<uint32_t>(variant) * 97u;
  if (variant == 2) {
    // A fir: stacked cones.
    for (int i = 0; i < 4; ++i) {
      const float z = 20 + i * 9, r = 13 - i * 2.6f;
      const point a = s.At({cx, cy, z}), top = s.At({cx, cy, z + 14});
      raw.Polygon({{a.X - s.Px(r), a.Y}, {top.X, top.Y}, {a.X + s.Px(r), a.Y}, {a.X, a.Y + s.Px(3)}},
                  leaf.Scaled(0.8f + 0.08f * i));
    }
  } else {
    for (int i = 0; i < 14; ++i) {
      const float a = Hash01(seed + i) * 2 * ART_Pi, d = 4 + 6 * Hash01(seed + 50 + i);
      const float z = 34 + 16 * Hash01(seed + 90 + i);
      const float r = 5 + 3 * Hash01(seed + 130 + i);
      const float lit = 0.75f + 0.35f * (std::cos(a + 2.3f) * 0.5f + 0.5f) * (z - 30) / 20;
      s.Ball({cx + std::cos(a) * d, cy + std::sin(a) * d, z}, r, leaf.Scaled(lit));
    }
    s.Ball({cx - 2, cy - 2, 50}, 5, leaf.Scaled(1.3f));
  }
  frame_art f = s.Finish();
  f.Picture.Grain(0.10f, seed);
  return f;
}

frame_art Bush(int variant) {
  scene s(32, 28, 16, 12);
  const uint32_t seed = 700u + static_cast<uint32_t>(variant) * 13u;
  s.GroundEllipse({8, 8, 0}, 8, 7, colour(0, 0, 0, 0.25f));
  const colour leaf = variant ? colour::Bytes(84, 112, 48) : colour::Bytes(66, 100, 46);
  for (int i = 0; i < 8; ++i) {
    const float a = Hash01(seed + i) * 2 * ART_Pi;
    s.Ball({6 + 3 * std::cos(a), 6 + 3 * std::sin(a), 4 + 4 * Hash01(seed + 9 + i)}, 3.5f,
           leaf.Scaled(0.8f + 0.4f * Hash01(seed + 20 + i)));
  }
  if (variant) s.Ball({5, 5, 9}, 1, colour::Bytes(220, 200, 80));
  frame_art f = s.Finish();
  f.Picture.Grain(0.1f, seed);
  return f;
}

frame_art Rock(int variant) {
  scene s(36, 28, 18, 10);
  s.GroundEllipse({9, 9, 0}, 10, 8, colour(0, 0, 0, 0.25f));
  const colour stone = variant ? colour::Bytes(130, 126, 116) : colour::Bytes(112, 110, 104);
  s.Ball({8, 8, 3}, 6.5f, stone.Scaled(0.8f));
  s.Ball({7, 7, 5}, 5, stone);
  s.Ball({5, 6, 7}, 2.5f, stone.Scaled(1.2f));
  if (variant) s.Ball({14, 8, 2}, 3, stone.Scaled(0.9f));
  frame_art f = s.Finish();
  f.Picture.Grain(0.12f, 300u + static_cast<uint32_t>(variant));
  return f;
}

frame_art Item(item_look look) {
  scene s(28, 24, 14, 10);
  s.GroundEllipse({5, 5, 0}, 7, 6, colour(0, 0, 0, 0.3f));
  switch (look) {
  case ITEM_AmmoBox:
    Box(s, {5, 5, 0}, 5, 3.2f, 0, 4.5f, 0.3f, colour::Bytes(92, 98, 56),
        [&](scene &sc, const std::vector<vec3> &p, const vec3 &) {
          sc.Capsule(Lerp(p[0], p[3], 0.5f), Lerp(p[1], p[2], 0.5f), 0.35f, colour::Bytes(220, 190, 70));
        });
    break;
  case ITEM_Medkit:
    Box(s, {5, 5, 0}, 4, 3, 0, 4, -0.4f, colour::Bytes(228, 226, 218));
    s.Capsule({3.5f, 5, 4.1f}, {6.5f, 5, 4.1f}, 0.7f, colour::Bytes(200, 30, 24));
    s.Capsule({5, 3.5f, 4.1f}, {5, 6.5f, 4.1f}, 0.7f, colour::Bytes(200, 30, 24));
    break;
  case ITEM_Mine:
    s.GroundEllipse({4, 4, 0.6f}, 4.5f, 4.5f, colour::Bytes(52, 58, 40));
    s.GroundEllipse({4, 4, 1.6f}, 3.4f, 3.4f, colour::Bytes(70, 78, 52));
    s.Ball({4, 4, 2.2f}, 0.9f, colour::Bytes(150, 140, 100));
    break;
  }
  return s.Finish();
}

canvas ItemIcon(item_look look) {
  canvas out(40, 40);
  out.GradientRect(0, 0, 40, 40, colour::Bytes(70, 84, 90), colour::Bytes(30, 36, 30));
  scene s(40, 40, 20, 16, 2.6f);
  switch (look) {
  case ITEM_AmmoBox:
    Box(s, {0, 0, 0}, 5, 3.2f, 0, 4.5f, 0.3f, colour::Bytes(92, 98, 56));
    break;
  case ITEM_Medkit:
    Box(s, {0, 0, 0}, 4, 3, 0, 4, -0.4f, colour::Bytes(228, 226, 218));
    s.Capsule({-1.5f, 0, 4.1f}, {1.5f, 0, 4.1f}, 0.7f, colour::Bytes(200, 30, 24));
    s.Capsule({0, -1.5f, 4.1f}, {0, 1.5f, 4.1f}, 0.7f, colour::Bytes(200, 30, 24));
    break;
  case ITEM_Mine:
    s.GroundEllipse({0, 0, 0.6f}, 4.5f, 4.5f, colour::Bytes(52, 58, 40));
    s.GroundEllipse({0, 0, 1.6f}, 3.4f, 3.4f, colour::Bytes(70, 78, 52));
    s.Ball({0, 0, 2.2f}, 0.9f, colour::Bytes(150, 140, 100));
    break;
  }
  out.Draw(s.Finish().Picture, 0, 0);
  return out;
}

frame_art Effect(effect_look look, int frame, int frames) {
  const float t = frames > 1 ? float(frame) / float(frames - 1) : 0;
  switch (look) {
  case EFFECT_Flash: {
    canvas c(24 * ART_Over, 24 * ART_Over, colour(0, 0, 0, 0));
    const float r = (9 - 5 * t) * ART_Over, x = 12.f * ART_Over, y = 12.f * ART_Over;
    c.FillCircle(x, y, r, colour(1, 0.7f, 0.2f, 0.45f));
    for (int i = 0; i < 6; ++i) {
      const float a = i * ART_Pi / 3 + frame;
      c.Capsule(x, y, x + std::cos(a) * r * 1.2f, y + std::sin(a) * r * 0.8f, 1.2f * ART_Over,
                colour(1, 0.85f, 0.4f, 0.9f));
    }
    c.FillCircle(x, y, r * 0.45f, colour(1, 1, 0.85f, 1));
    return {Shrunk(c, 24, 24), 12, 12};
  }
  case EFFECT_Explosion: {
    canvas c(64 * ART_Over, 64 * ART_Over, colour(0, 0, 0, 0));
    const float x = 32.f * ART_Over, y = 40.f * ART_Over;
    const float r = (8 + 20 * std::sqrt(t)) * ART_Over;
    const float fire = 1 - t;
    Puff(c, x, y - r * 0.3f, r * 1.1f, colour(0.25f, 0.24f, 0.22f, 0.35f + 0.4f * t), 11u + frame);
    if (fire > 0.1f) {
      Puff(c, x, y - r * 0.2f, r * 0.9f, colour(0.95f, 0.45f, 0.1f, fire), 21u + frame);
      Puff(c, x, y - r * 0.2f, r * 0.55f, colour(1, 0.85f, 0.4f, fire), 31u + frame);
    }
    for (int i = 0; i < 8; ++i) {
      const float a = i * ART_Pi / 4 + 0.3f, d = r * (0.9f + 0.6f * t);
      c.FillCircle(x + std::cos(a) * d, y - std::fabs(std::sin(a)) * d * 0.8f, 1.4f * ART_Over,
                   colour(0.2f, 0.16f, 0.1f, 1 - t));
    }
    return {Shrunk(c, 64, 64), 32, 40};
  }
  case EFFECT_Smoke: {
    canvas c(32 * ART_Over, 32 * ART_Over, colour(0, 0, 0, 0));
    const float r = (5 + 8 * t) * ART_Over;
    Puff(c, 16.f * ART_Over, (24 - 6 * t) * ART_Over, r, colour(0.45f, 0.45f, 0.43f, 0.55f * (1 - t * 0.8f)),
         51u);
    return {Shrunk(c, 32, 32), 16, 24};
  }
  case EFFECT_Dust: {
    canvas c(16 * ART_Over, 16 * ART_Over, colour(0, 0, 0, 0));
    Puff(c, 8.f * ART_Over, 10.f * ART_Over, (2 + 4 * t) * ART_Over,
         colour(0.6f, 0.52f, 0.4f, 0.8f * (1 - t)), 61u);
    return {Shrunk(c, 16, 16), 8, 10};
  }
  case EFFECT_Fire: {
    canvas c(24 * ART_Over, 32 * ART_Over, colour(0, 0, 0, 0));
    for (int i = 0; i < 5; ++i) {
      const float h = (10 + 8 * Hash01(frame * 7u + i)) * ART_Over, x = (7 + 2.5f * i) * ART_Over;
      c.Polygon({{x - 3.f * ART_Over, 28.f * ART_Over},
                 {x + (Hash01(frame + i * 3u) - 0.5f) * 4 * ART_Over, 28.f * ART_Over - h},
                 {x + 3.f * ART_Over, 28.f * ART_Over}},
                colour(1, 0.5f + 0.1f * i, 0.1f, 0.85f));
    }
    c.FillEllipse(12.f * ART_Over, 27.f * ART_Over, 7.f * ART_Over, 2.5f * ART_Over,
                  colour(1, 0.9f, 0.5f, 0.9f));
    return {Shrunk(c, 24, 32), 12, 28};
  }
  }
  return {canvas(1, 1), 0, 0};
}

frame_art MoveIndicator(int frame) {
  scene s(40, 28, 20, 14);
  const float k = 1 - frame / 6.f;
  s.GroundEllipse({0, 0, 0}, 9 * k + 3, 9 * k + 3, colour::Bytes(120, 220, 90, 200));
  s.GroundEllipse({0, 0, 0.1f}, 9 * k + 1.5f, 9 * k + 1.5f, colour(0, 0, 0, 0));
  canvas &raw = s.Raw();
  // Punch the ring's middle out again.
  scene hole(40, 28, 20, 14);
  hole.GroundEllipse({0, 0, 0}, 9 * k + 1.5f, 9 * k + 1.5f, colour(1, 1, 1, 1));
  const canvas &h = hole.Raw();
  for (int y = 0; y < raw.Height(); ++y)
    for (int x = 0; x < raw.Width(); ++x)
      if (float a = h.At(x, y).A; a > 0) {
        colour c = raw.At(x, y);
        raw.Set(x, y, c.WithAlpha(c.A * (1 - a)));
      }
  s.GroundEllipse({0, 0, 0}, 2, 2, colour::Bytes(160, 240, 120, 230));
  return s.Finish(false);
}

frame_art AttackIndicator(int frame) {
  scene s(40, 28, 20, 14);
  const float k = 0.6f + 0.4f * std::fabs(std::cos(frame * ART_Pi / 6));
  canvas &raw = s.Raw();
  const point c = s.At({0, 0, 0});
  for (int i = 0; i < 4; ++i) {
    const float a = i * ART_Pi / 2 + ART_Pi / 4;
    const float r0 = s.Px(4 * k), r1 = s.Px(10 * k);
    raw.Capsule(c.X + std::cos(a) * r0, c.Y + std::sin(a) * r0 * 0.58f, c.X + std::cos(a) * r1,
                c.Y + std::sin(a) * r1 * 0.58f, s.Px(1.1f), colour::Bytes(240, 60, 40, 230));
  }
  raw.Ring(c.X, c.Y, s.Px(6 * k), s.Px(0.8f), colour::Bytes(255, 120, 90, 200));
  return s.Finish(false);
}

} // namespace content
