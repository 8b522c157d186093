// The levels: two missions written through the level builder, so every
// file goes through the program's own writers (world state, object table,
// type library with its sounds, texts, script, and the level archive with
// the compiled frames of every type).
//
// Both levels share one set of types (ids in content_types.h); the
// pictures are painted once and given to both.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "engine/result.h"
#include "tools/content/art.h"
#include "tools/content/content.h"
#include "tools/content/content_types.h"
#include "tools/level_builder/level_builder.h"
#include "world/buildings/building_type.h"
#include "world/items/item_type.h"
#include "world/objects/world_object.h"
#include "world/particles/particle_type.h"
#include "world/sides/fog_map.h"
#include "world/types/anim_record.h"
#include "world/types/ground_type.h"
#include "world/units/unit_object.h"
#include "world/units/unit_type.h"
#include "world/vehicles/vehicle_type.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/weapon_type.h"

// The placement tables name only the fields they need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace content {
namespace {

constexpr float LEVEL_Root2 = 1.41421356f;

// ---- frames ----

// Frames given to a type: each picture becomes a compiled frame of the
// format (a descriptor naming where its source would be, and its pixels).
class frame_list {
public:
  explicit frame_list(object_type &type) : Type(type) {}
  int Add(const frame_art &art, uint8_t format = SPR_FormatRleAlpha) {
    std::unique_ptr<sprite> s = ToSprite(art.Picture, format);
    if (!s) return -1;
    const std::string source =
        std::string("data\\worlds\\art\\") + Type.Name + "_" + std::to_string(Type.Frames.Count()) + ".tga";
    const int at = Type.Frames.Add(source.c_str(), s->Flags, 0, 0, s->Width, s->Height, s->PackedKey());
    if (at < 0) return -1;
    const size_t n = s->DataCapacity;
    Type.Frames[static_cast<std::size_t>(at)].AdoptBitData(s->ReleaseBitData(), n);
    return at;
  }
  object_type &Type;
};

// A directional animation of `perDir` frames in each of `dirs` directions,
// its frames appended direction by direction.
void AddDirectional(object_type &type, int32_t id, int dirs, int perDir, int32_t speed,
                    const std::function<frame_art(int dir, int frame)> &paint) {
  frame_list frames(type);
  dir_anim_record r(id);
  r.FirstFrame = static_cast<int32_t>(type.Frames.Count());
  r.Directions = dirs;
  r.FrameCount = dirs * perDir;
  r.Speed = speed;
  for (int d = 0; d < dirs; ++d)
    for (int f = 0; f < perDir; ++f)
      frames.Add(paint(d, f));
  type.Anims.PushBack(r);
}

void AddPlain(object_type &type, int32_t id, int32_t speed, const std::vector<frame_art> &pictures,
              uint8_t format = SPR_FormatRleAlpha) {
  frame_list frames(type);
  anim_record r(id, static_cast<int32_t>(type.Frames.Count()), static_cast<int32_t>(pictures.size()), speed);
  for (const frame_art &p : pictures)
    frames.Add(p, format);
  type.Anims.PushBack(r);
}

void AddIcon(object_type &type, const canvas &icon) {
  AddPlain(type, 2, ANIM_Cycle, {{icon, 0, 0}}, SPR_FormatPlain);
}

void SetHot(object_type &t, const frame_art &art) {
  t.HotX = art.HotX;
  t.HotY = art.HotY;
}

// ---- the types ----

// The sounds of a level, by what they are for.
struct level_sounds {
  int32_t Rifle = 0, Cannon = 0, Explosion = 0, Hit = 0, Death = 0, Engine = 0, Reply = 0;
  int32_t StepGrass = 0, StepSand = 0, StepEarth = 0, Ambient = 0;
};

level_sounds AddSounds(level_builder &b) {
  level_sounds s;
  s.Rifle = b.AddSound("sounds\\rifle.wav", SOUND_CategoryShot);
  s.Cannon = b.AddSound("sounds\\cannon.wav", SOUND_CategoryShot);
  s.Explosion = b.AddSound("sounds\\explosion.wav", SOUND_CategoryHit);
  s.Hit = b.AddSound("sounds\\hit.wav", SOUND_CategoryHit);
  s.Death = b.AddSound("sounds\\death.wav", SOUND_CategoryDeath);
  s.Engine = b.AddSound("sounds\\engine.wav", SOUND_CategoryEngine);
  s.Reply = b.AddSound("sounds\\reply.wav", SOUND_CategoryGeneral);
  s.StepGrass = b.AddSound("sounds\\step_grass.wav", SOUND_CategoryStepGrass);
  s.StepSand = b.AddSound("sounds\\step_sand.wav", SOUND_CategoryStepSand);
  s.StepEarth = b.AddSound("sounds\\step_earth.wav", SOUND_CategoryStepEarth);
  s.Ambient = b.AddSound("sounds\\wind.ogg", AUDIO_StreamedCategory);
  return s;
}

// The soldier's actions: the animation id, the pose, frames per direction,
// the progress per step, and which looks have it.
struct action_art {
  int32_t Id;
  pose_kind Pose;
  int Frames;
  int32_t Speed;
  bool Reverse = false;
};

const std::vector<action_art> &SoldierActions() {
  static const std::vector<action_art> actions = {
      {UA_Stand, POSE_Stand, 1, ANIM_Cycle / 24},
      {UA_Lie, POSE_Lie, 1, ANIM_Cycle / 24},
      {UA_LieDown, POSE_LieDown, 3, ANIM_Cycle / 12},
      {UA_GetUp, POSE_LieDown, 3, ANIM_Cycle / 12, true},
      {UA_Walk, POSE_Walk, 4, ANIM_Cycle / 16},
      {UA_Crawl, POSE_Crawl, 4, ANIM_Cycle / 24},
      {UA_DieStanding, POSE_DieStanding, 4, ANIM_Cycle / 16},
      {UA_DieLying, POSE_DieLying, 3, ANIM_Cycle / 16},
      {UA_Fire, POSE_Fire, 2, ANIM_Cycle / 12},
      {UA_FireLying, POSE_FireLying, 2, ANIM_Cycle / 12},
      {UA_Binoculars, POSE_Binoculars, 1, ANIM_Cycle / 24},
      {UA_BinocularsLying, POSE_Lie, 1, ANIM_Cycle / 24},
      {UA_Treat, POSE_KneelWork, 2, ANIM_Cycle / 16},
      {UA_TreatLying, POSE_KneelWork, 2, ANIM_Cycle / 16},
      {UA_Mine, POSE_KneelWork, 2, ANIM_Cycle / 16},
      {UA_MineLying, POSE_KneelWork, 2, ANIM_Cycle / 16},
      {UA_Repair, POSE_KneelWork, 2, ANIM_Cycle / 16},
      {UA_RepairLying, POSE_KneelWork, 2, ANIM_Cycle / 16},
  };
  return actions;
}

// The work actions only the medic (treat) and the engineer (mines, repair)
// have.
bool HasAction(soldier_look look, int32_t id) {
  if (id == UA_Treat || id == UA_TreatLying) return look == LOOK_Medic;
  if (id == UA_Mine || id == UA_MineLying || id == UA_Repair || id == UA_RepairLying)
    return look == LOOK_Engineer;
  return true;
}

// The frames of a soldier of the look, painted once for both levels.
struct soldier_frames {
  std::map<int32_t, std::vector<frame_art>> Actions; // direction by direction
  canvas Icon{1, 1};
};

const soldier_frames &SoldierFrames(soldier_look look) {
  static std::map<int, soldier_frames> cache;
  auto found = cache.find(look);
  if (found != cache.end()) return found->second;
  soldier_frames &f = cache[look];
  for (const action_art &a : SoldierActions()) {
    if (!HasAction(look, a.Id)) continue;
    std::vector<frame_art> &frames = f.Actions[a.Id];
    for (int d = 0; d < 8; ++d)
      for (int i = 0; i < a.Frames; ++i) {
        float t = a.Frames > 1 ? float(i) / float(a.Frames - 1) : 0;
        if (a.Pose == POSE_Walk || a.Pose == POSE_Crawl || a.Pose == POSE_KneelWork) t = float(i) / a.Frames;
        if (a.Reverse) t = 1 - t;
        frames.push_back(Soldier(look, a.Pose, t, d));
      }
  }
  f.Icon = SoldierIcon(look);
  return f;
}

unit_type *AddSoldierType(level_builder &b, int32_t id, const char *name, soldier_look look, int32_t nameText,
                          const level_sounds &s) {
  auto *t = static_cast<unit_type *>(b.AddType(KIND_Unit, id, name,
                                               uint32_t(TF_Active) | CLASS_Infantry | (1u << 4),
                                               ART_SoldierBox, ART_SoldierBox, ART_SoldierHeight));
  if (!t) return nullptr;
  t->Anims.Clear();
  const soldier_frames &frames = SoldierFrames(look);
  for (const action_art &a : SoldierActions()) {
    auto it = frames.Actions.find(a.Id);
    if (it == frames.Actions.end()) continue;
    AddDirectional(*t, a.Id, 8, a.Frames, a.Speed,
                   [&](int d, int f) { return it->second[static_cast<std::size_t>(d * a.Frames + f)]; });
  }
  AddIcon(*t, frames.Icon);
  SetHot(*t, frames.Actions.at(UA_Stand)[0]);
  t->NameText = nameText;
  t->MaxHealth = 25600;
  t->Speed = 3200;
  t->SightRange = fixed(240).Raw;
  t->WeaponType = look == LOOK_Enemy || look == LOOK_Officer ? TYPE_EnemyRifle : TYPE_Rifle;
  t->MuzzleStanding[0] = 10;
  t->MuzzleStanding[2] = 6;
  t->MuzzleLying[0] = 14;
  t->MuzzleLying[2] = -9;
  t->FireMoment[0] = t->FireMoment[1] = 30;
  t->FireMoment[2] = t->FireMoment[3] = 50;
  t->Capabilities = CAP_Move | CAP_Attack | CAP_Guard | CAP_Lie | CAP_Leave | CAP_Binoculars | CAP_Agitation;
  if (look == LOOK_Medic) {
    t->Capabilities = (t->Capabilities & ~CAP_Agitation) | CAP_Heal;
    t->Params[PARAM_TreatReach] = 20;
  }
  if (look == LOOK_Engineer) {
    t->Capabilities =
        (t->Capabilities & ~(CAP_Agitation | CAP_Binoculars)) | CAP_Repair | CAP_LayMine | CAP_ClearMines;
    t->Params[PARAM_MineDelay] = 48;
    t->Params[PARAM_MineReach] = 24;
    t->Params[PARAM_MineType] = TYPE_Mine;
    t->Params[PARAM_SearchReach] = 120;
  }
  if (look == LOOK_Officer) t->MaxHealth = 38400;
  for (int32_t sound : {s.StepGrass, s.StepSand, s.StepEarth, s.Death, s.Reply})
    t->Sounds.PushBack(sound);
  return t;
}

void AddVehicleType(level_builder &b, const level_sounds &s) {
  auto *t = static_cast<vehicle_type *>(b.AddType(KIND_Vehicle, TYPE_Tank, "tank",
                                                  uint32_t(TF_Active) | CLASS_Vehicle | (VEHICLE_Tank << 4),
                                                  ART_TankBox, ART_TankBox, ART_TankHeight));
  if (!t) return;
  t->Anims.Clear();
  static std::vector<frame_art> hull, wreck, turret;
  static canvas icon(1, 1);
  if (hull.empty()) {
    for (int d = 0; d < 8; ++d) {
      hull.push_back(TankHull(d, 0, false));
      hull.push_back(TankHull(d, 1, false));
      wreck.push_back(TankHull(d, 0, true));
    }
    for (int d = 0; d < 16; ++d)
      turret.push_back(TankTurret(d));
    icon = TankIcon();
  }
  AddDirectional(*t, UA_Stand, 8, 1, ANIM_Cycle / 24,
                 [&](int d, int) { return hull[static_cast<std::size_t>(2 * d)]; });
  AddDirectional(*t, UA_Walk, 8, 2, ANIM_Cycle / 8,
                 [&](int d, int f) { return hull[static_cast<std::size_t>(2 * d + f)]; });
  AddDirectional(*t, UA_DriveStraight, 8, 2, ANIM_Cycle / 8,
                 [&](int d, int f) { return hull[static_cast<std::size_t>(2 * d + f)]; });
  AddDirectional(*t, UA_Fire, 8, 1, ANIM_Cycle / 12,
                 [&](int d, int) { return hull[static_cast<std::size_t>(2 * d)]; });
  AddDirectional(*t, UA_DieStanding, 8, 1, ANIM_Cycle / 24,
                 [&](int d, int) { return wreck[static_cast<std::size_t>(d)]; });
  AddDirectional(*t, UA_Turret, 16, 1, ANIM_Cycle,
                 [&](int d, int) { return turret[static_cast<std::size_t>(d)]; });
  AddIcon(*t, icon);
  SetHot(*t, hull[0]);
  t->NameText = TEXT_Tank;
  t->MaxHealth = 25600 * 4;
  t->DamageThreshold = 2560 * 3;
  t->Speed = 4608;
  t->SightRange = fixed(300).Raw;
  t->WeaponType = TYPE_Cannon;
  t->MuzzleStanding[0] = 22;
  t->MuzzleStanding[2] = 4;
  t->FireMoment[0] = 20;
  t->Capabilities = CAP_Move | CAP_Attack | CAP_Guard | CAP_Leave;
  t->Capacity = 3;
  t->CrewCover = 80;
  seat_record door;
  door.OffsetX = fixed(20);
  door.OffsetY = fixed(50);
  door.Facing = 64;
  door.Mask = SEAT_Door;
  t->Seats.PushBack(door);
  seat_record inside;
  inside.OffsetX = fixed(20);
  inside.OffsetY = fixed(20);
  inside.Mask = 0;
  t->Seats.PushBack(inside);
  t->Seats.PushBack(inside);
  t->Sounds.PushBack(s.Engine);
}

void AddWeapons(level_builder &b, const level_sounds &s) {
  auto weapon = [&](int32_t id, const char *name, int32_t range, int32_t magazine, int32_t delay,
                    int32_t accuracy, int32_t ammo, int32_t impact, int32_t sound) {
    auto *w = static_cast<weapon_type *>(b.AddType(KIND_Weapon, id, name, uint32_t(CLASS_Weapon), 4, 4, 4));
    if (!w) return;
    w->Anims.Clear();
    w->Range = range;
    w->Magazine = magazine;
    w->AmmoPerShot = 1;
    w->ShotDelay = delay;
    w->Accuracy = accuracy;
    w->AmmoType = ammo;
    w->ImpactEffectType = impact;
    w->FlashType = TYPE_Flash;
    w->Sounds.PushBack(sound);
  };
  weapon(TYPE_Rifle, "rifle", 230, 60, 18, 75, TYPE_RifleRound, TYPE_Dust, s.Rifle);
  weapon(TYPE_EnemyRifle, "enemy_rifle", 210, 60, 22, 60, TYPE_RifleRound, TYPE_Dust, s.Rifle);
  weapon(TYPE_Cannon, "cannon", 300, 30, 60, 80, TYPE_Shell, TYPE_Explosion, s.Cannon);
  auto ammo = [&](int32_t id, const char *name, int32_t radius, int32_t a, int32_t c, int32_t d) {
    auto *t = static_cast<ammo_type *>(b.AddType(KIND_Ammo, id, name, uint32_t(CLASS_Ammo), 2, 2, 2));
    if (!t) return;
    t->Anims.Clear();
    t->DamageBlock[DAMAGE_Radius] = radius;
    t->DamageBlock[DAMAGE_Parts] = a;
    t->DamageBlock[DAMAGE_Parts + 1] = c;
    t->DamageBlock[DAMAGE_Parts + 2] = d;
    t->Sounds.PushBack(s.Hit);
  };
  ammo(TYPE_RifleRound, "rifle_round", 0, 14, 8, 4);
  ammo(TYPE_Shell, "shell", 28, 70, 30, 20);
  // The mine: a projectile that lies still until an enemy comes near.
  auto *mine = static_cast<projectile_type *>(
      b.AddType(KIND_Projectile, TYPE_Mine, "mine",
                WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Mine), 8, 8, 2));
  if (!mine) return;
  mine->Anims.Clear();
  const frame_art art = Item(ITEM_Mine);
  AddPlain(*mine, 1, ANIM_Cycle, {art});
  SetHot(*mine, art);
  mine->NameText = TEXT_Mine;
  mine->DamageBlock[DAMAGE_Radius] = 26;
  mine->DamageBlock[DAMAGE_TriggerReach] = 14;
  mine->DamageBlock[DAMAGE_ExplosionType] = TYPE_Explosion;
  mine->DamageBlock[DAMAGE_Parts] = 90;
  mine->DamageBlock[DAMAGE_Parts + 1] = 40;
  mine->DamageBlock[DAMAGE_Parts + 2] = 20;
  mine->Sounds.PushBack(s.Explosion);
}

// Particles: one run of the animation is their life.
void AddParticle(level_builder &b, int32_t id, const char *name, uint32_t lowByte, effect_look look,
                 int frames, int steps, int sound = 0) {
  auto *p = static_cast<particle_type *>(
      b.AddType(KIND_Particle, id, name, uint32_t(TF_Active) | lowByte, 4, 4, 4));
  if (!p) return;
  p->Anims.Clear();
  std::vector<frame_art> art;
  for (int f = 0; f < frames; ++f)
    art.push_back(Effect(look, f, frames));
  AddPlain(*p, 1, ANIM_Cycle / steps, art);
  SetHot(*p, art[0]);
  if (sound) p->Sounds.PushBack(sound);
}

void AddIndicator(level_builder &b, int32_t id, const char *name, uint32_t lowByte, bool attack) {
  auto *p = static_cast<particle_type *>(
      b.AddType(KIND_Particle, id, name, uint32_t(TF_Active) | lowByte, 4, 4, 4));
  if (!p) return;
  p->Anims.Clear();
  std::vector<frame_art> art;
  for (int f = 0; f < 6; ++f)
    art.push_back(attack ? AttackIndicator(f) : MoveIndicator(f));
  AddPlain(*p, 1, ANIM_Cycle / 18, art);
  SetHot(*p, art[0]);
}

void AddScenery(level_builder &b) {
  auto still = [&](int32_t id, const char *name, uint32_t flags, int sx, int sy, int sz,
                   const frame_art &art) {
    object_type *t = b.AddType(KIND_Object, id, name, flags, sx, sy, sz);
    if (!t) return;
    t->Anims.Clear();
    AddPlain(*t, 1, ANIM_Cycle, {art});
    SetHot(*t, art);
  };
  for (int v = 0; v < 3; ++v)
    still(TYPE_Tree + v, ("tree" + std::to_string(v)).c_str(), WithSubclass(CLASS_Obstacle, 1), 16, 16, 60,
          Tree(v));
  for (int v = 0; v < 2; ++v) {
    still(TYPE_Bush + v, ("bush" + std::to_string(v)).c_str(), uint32_t(CLASS_Scenery), 12, 12, 12, Bush(v));
    still(TYPE_Rock + v, ("rock" + std::to_string(v)).c_str(), WithSubclass(CLASS_Obstacle, 3), 16, 16, 10,
          Rock(v));
  }
  // The camp fire: its flames loop by themselves (it is not active).
  object_type *fire = b.AddType(KIND_Object, TYPE_Campfire, "campfire", uint32_t(CLASS_Scenery), 12, 12, 8);
  if (fire) {
    fire->Anims.Clear();
    std::vector<frame_art> art;
    for (int f = 0; f < 4; ++f)
      art.push_back(Effect(EFFECT_Fire, f, 4));
    AddPlain(*fire, 1, ANIM_Cycle / 16, art);
    SetHot(*fire, art[0]);
  }
  // Its smoke: an emitter of smoke puffs.
  auto *smoke = static_cast<emitter_type *>(b.AddType(KIND_Emitter, TYPE_SmokeEmitter, "smoke_emitter",
                                                      uint32_t(TF_Active) | CLASS_Scenery, 4, 4, 4));
  if (smoke) {
    smoke->Anims.Clear();
    smoke->Anims.PushBack(anim_record(1, 0, 0, ANIM_Cycle));
    smoke->ParticleType = TYPE_Smoke;
    smoke->Count = 2;
    smoke->OnTicks = 4;
    smoke->OffTicks = 20;
    smoke->EmitAxis.Set(fixed(0), fixed(0), fixed(1));
    smoke->SpeedMin = fixed::FromRaw(80);
    smoke->SpeedMax = fixed::FromRaw(160);
    smoke->SpeedCone = fixed(25);
    smoke->LifeMin = 40;
    smoke->LifeMax = 60;
  }
  auto *house = static_cast<building_type *>(b.AddType(KIND_Building, TYPE_House, "house",
                                                       uint32_t(TF_Active) | CLASS_Building, ART_HouseBox,
                                                       ART_HouseBox, ART_HouseHeight));
  if (house) {
    house->Anims.Clear();
    const frame_art art = House(0);
    AddPlain(*house, 1, ANIM_Cycle, {art});
    AddIcon(*house, HouseIcon());
    SetHot(*house, art);
    house->NameText = TEXT_House;
    house->Capacity = 4;
    house->OccupantCover = 60;
    auto seat = [&](int x, int y, uint8_t facing, uint32_t mask) {
      house->Seats.PushBack(seat_record::At(x, y, facing, mask));
    };
    seat(32, 74, 64, SEAT_Door);
    seat(74, 32, 128, SEAT_Door);
    seat(16, 48, 64, SEAT_Firing);
    seat(48, 16, 128, SEAT_Firing);
    seat(48, 48, 96, SEAT_Firing);
    seat(20, 20, 160, SEAT_Firing);
  }
  auto item = [&](int32_t id, const char *name, uint32_t lowByte, item_look look, int32_t text) {
    auto *t = static_cast<item_type *>(b.AddType(KIND_Item, id, name, lowByte, 10, 10, 8));
    if (!t) return;
    t->Anims.Clear();
    const frame_art art = Item(look);
    AddPlain(*t, 1, ANIM_Cycle, {art});
    AddIcon(*t, ItemIcon(look));
    SetHot(*t, art);
    t->NameText = text;
  };
  item(TYPE_AmmoBox, "ammo_box", 0x46, ITEM_AmmoBox, TEXT_AmmoBox);
  item(TYPE_Medkit, "medkit", 0x56, ITEM_Medkit, TEXT_Medkit);
}

// The mission's own unit: hidden, never picked, carrying the rules.
void AddControlType(level_builder &b) {
  object_type *t =
      b.AddType(KIND_Unit, TYPE_Control, "mission", uint32_t(TF_Active) | TF_Hidden | CLASS_Scenery, 4, 4, 4);
  if (!t) return;
  t->Anims.Clear();
  dir_anim_record idle(UA_Stand);
  idle.Speed = ANIM_Cycle;
  t->Anims.PushBack(idle);
}

void AddTypes(level_builder &b, const level_sounds &s) {
  AddSoldierType(b, TYPE_Rifleman, "rifleman", LOOK_Rifleman, TEXT_Rifleman, s);
  AddSoldierType(b, TYPE_Medic, "medic", LOOK_Medic, TEXT_Medic, s);
  AddSoldierType(b, TYPE_Engineer, "engineer", LOOK_Engineer, TEXT_Engineer, s);
  AddSoldierType(b, TYPE_Enemy, "enemy", LOOK_Enemy, TEXT_Enemy, s);
  AddSoldierType(b, TYPE_Officer, "officer", LOOK_Officer, TEXT_Officer, s);
  AddVehicleType(b, s);
  AddWeapons(b, s);
  AddParticle(b, TYPE_Flash, "flash", CLASS_Scenery, EFFECT_Flash, 3, 6);
  AddParticle(b, TYPE_Explosion, "explosion", CLASS_Scenery, EFFECT_Explosion, 8, 24, s.Explosion);
  AddParticle(b, TYPE_Smoke, "smoke", CLASS_Scenery, EFFECT_Smoke, 6, 48);
  AddParticle(b, TYPE_Dust, "dust", CLASS_Scenery, EFFECT_Dust, 4, 10);
  AddIndicator(b, TYPE_MoveIndicator, "move_marker", 0x68, false);
  AddIndicator(b, TYPE_AttackIndicator, "attack_marker", 0x58, true);
  AddScenery(b);
  AddControlType(b);
}

// ---- the map ----

// A mission's layout in map coordinates: s runs along the screen's
// vertical (x + y), n across it (x - y), both in world pixels.
struct map_point {
  float S, N;
};
struct placed {
  int32_t Type;
  map_point At;
  int32_t Side = 0;
  int Behaviour = 0; // BEHAVIOUR_ kind, 0: the program's default
  std::vector<map_point> Route;
  bool Hidden = false;
  int32_t *Id = nullptr; // receives the object's id
};

struct plan {
  const char *Base;
  const char *LevelFile;
  int Size;
  uint32_t Seed;
  bool River;
  map_point Lake{0, 0};
  float LakeRadius = 0;
  std::vector<map_point> Road;
  std::vector<map_point> Clearings; // no trees here
  std::vector<placed> Objects;
  std::vector<std::u16string> Texts;
};

float Distance(const map_point &a, const map_point &b) {
  return std::hypot(a.S - b.S, a.N - b.N);
}

float SegmentDistance(const map_point &p, const map_point &a, const map_point &b) {
  const float ds = b.S - a.S, dn = b.N - a.N, len2 = ds * ds + dn * dn;
  float t = len2 > 0 ? ((p.S - a.S) * ds + (p.N - a.N) * dn) / len2 : 0;
  t = std::max(0.f, std::min(1.f, t));
  return std::hypot(p.S - (a.S + t * ds), p.N - (a.N + t * dn));
}

map_point ToMap(float x, float y) {
  return {(x + y) / LEVEL_Root2, (x - y) / LEVEL_Root2};
}

void ToWorld(const map_point &p, float &x, float &y) {
  x = (p.S + p.N) / LEVEL_Root2;
  y = (p.S - p.N) / LEVEL_Root2;
}

// What lies where: distances to the road and the water decide.
class terrain {
public:
  explicit terrain(const plan &p) : Plan(p) {}

  float RoadDistance(const map_point &m) const {
    float d = 1e9f;
    for (std::size_t i = 1; i < Plan.Road.size(); ++i)
      d = std::min(d, SegmentDistance(m, Plan.Road[i - 1], Plan.Road[i]));
    return d;
  }
  // Negative inside the water, the distance to its edge outside.
  float WaterDistance(const map_point &m) const {
    float d = 1e9f;
    if (Plan.River) {
      const float centre = 50 * std::sin(m.S / 190.f + 0.4f) + 18 * std::sin(m.S / 53.f);
      d = std::fabs(m.N - centre) - 34;
    }
    if (Plan.LakeRadius > 0) {
      const float wobble = 14 * Fractal(m.S / 60.f, m.N / 60.f, Plan.Seed + 5, 2);
      d = std::min(d, Distance(m, Plan.Lake) - Plan.LakeRadius - wobble);
    }
    return d;
  }
  bool Water(float x, float y) const {
    const map_point m = ToMap(x, y);
    return WaterDistance(m) < 0 && RoadDistance(m) > 15;
  }
  colour Colour(float x, float y) const {
    const map_point m = ToMap(x, y);
    const uint32_t seed = Plan.Seed;
    const float n1 = Fractal(x / 90.f, y / 90.f, seed, 4), n2 = Fractal(x / 14.f, y / 14.f, seed + 1, 3);
    const float fine = Hash01(static_cast<uint32_t>(static_cast<int>(std::floor(x)) * 7919 +
                                                    static_cast<int>(std::floor(y)) * 104729) +
                              seed);
    colour grass = colour::Bytes(82, 118, 50).Mixed(colour::Bytes(110, 134, 58), n1);
    grass = grass.Scaled(0.86f + 0.2f * n2 + 0.08f * fine);
    const float meadow = Fractal(x / 40.f + 9, y / 40.f, seed + 2, 3);
    if (meadow > 0.64f && fine > 0.985f)
      grass = fine > 0.994f ? colour::Bytes(230, 220, 120) : colour::Bytes(214, 214, 224);
    colour c = grass;
    const float dirt = Fractal(x / 70.f, y / 70.f, seed + 3, 3);
    if (dirt > 0.58f) {
      const colour soil = colour::Bytes(124, 100, 66).Scaled(0.85f + 0.25f * n2 + 0.06f * fine);
      c = c.Mixed(soil, std::min(1.f, (dirt - 0.58f) * 12));
    }
    for (const map_point &clear : Plan.Clearings) {
      const float d = Distance(m, clear);
      if (d < 80) {
        const colour yard = colour::Bytes(132, 110, 74).Scaled(0.85f + 0.25f * n2 + 0.06f * fine);
        c = c.Mixed(yard, std::min(1.f, (80 - d) / 25) * 0.85f);
      }
    }
    const float road = RoadDistance(m);
    const float water = WaterDistance(m);
    if (water < 16 && road > 15) {
      // The bank: sand, then wet sand, then the water.
      const colour sand = colour::Bytes(190, 172, 122).Scaled(0.9f + 0.15f * n2 + 0.05f * fine);
      c = c.Mixed(sand, std::min(1.f, (16 - water) / 8));
      if (water < 0) {
        const float depth = std::min(1.f, -water / 22);
        colour deep = colour::Bytes(46, 84, 110).Mixed(colour::Bytes(28, 58, 84), depth);
        const float ripple = Fractal(m.S / 7.f, m.N / 3.f, seed + 11, 2);
        if (ripple > 0.66f)
          deep = deep.Mixed(colour::Bytes(140, 180, 200), std::min(1.f, (ripple - 0.66f) * 4));
        c = colour::Bytes(120, 130, 110).Mixed(deep, std::min(1.f, -water / 4 + 0.3f));
      }
    }
    if (road < 15) {
      // A dirt road with two wheel ruts; planks where it bridges water.
      const bool bridge = water < 0;
      colour r = bridge ? colour::Bytes(128, 96, 62) : colour::Bytes(150, 128, 92);
      r = r.Scaled(0.88f + 0.18f * n2 + 0.07f * fine);
      if (!bridge && (std::fabs(road - 6) < 1.6f)) r = r.Scaled(0.82f);
      if (bridge && std::fmod(std::fabs(m.S + m.N) + 1000.f, 6.f) < 0.9f) r = r.Scaled(0.6f);
      const float edge = std::min(1.f, (15 - road) / 3);
      c = c.Mixed(r, edge);
    }
    return c;
  }

private:
  const plan &Plan;
};

// The minimap: the map as the minimap reads it (a raw 16-bit picture whose
// colour 0 is see-through), each pixel the ground at its world point.
void PaintMiniMap(world &w, const terrain &t) {
  constexpr int width = 184, height = 106;
  const int64_t dx = int64_t(w.Bounds.x1.Raw) - w.Bounds.x0.Raw,
                dy = int64_t(w.Bounds.y1.Raw) - w.Bounds.y0.Raw;
  const int64_t a = (((dx * 221) >> 8) + ((dy * 221) >> 8)) / 256,
                b2 = (((dx * 128) >> 8) + ((dy * 128) >> 8)) / 256;
  const int64_t sx = a / width, sy = b2 / height;
  canvas c(width, height, colour(0, 0, 0, 1));
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const int64_t u = sx * i - (a >> 1), v = sy * j - (b2 >> 1);
      const float x = float(256 * v + 147 * u) / 256.f, y = float(256 * v - 147 * u) / 256.f;
      if (x < w.Bounds.x0.ToInt() || y < w.Bounds.y0.ToInt() || x > w.Bounds.x1.ToInt() ||
          y > w.Bounds.y1.ToInt())
        continue;
      colour k = t.Colour(x, y);
      // Never the see-through colour.
      k = colour(std::max(k.R, 0.04f), std::max(k.G, 0.04f), std::max(k.B, 0.04f));
      c.Set(i, j, k);
    }
  std::unique_ptr<sprite> s = ToSprite(c, SPR_FormatPlain);
  if (!s) return;
  w.MiniMap = sprite();
  w.MiniMap.Width = width;
  w.MiniMap.Height = height;
  w.MiniMap.Flags = SPR_ColorKey;
  const size_t n = s->DataCapacity;
  w.MiniMap.AdoptBitData(s->ReleaseBitData(), n);
}

// ---- rules ----

trigger_action Action(int32_t kind, std::initializer_list<int32_t> params = {}) {
  trigger_action a;
  a.Kind = kind;
  int i = 0;
  for (int32_t p : params)
    a.Params[i++] = p;
  return a;
}

trigger_rule Rule(int32_t kind, std::initializer_list<int32_t> params,
                  std::vector<trigger_action> actions = {}, bool negate = false) {
  trigger_rule r;
  r.Kind = kind;
  r.Negate = negate ? 1 : 0;
  int i = 0;
  for (int32_t p : params)
    r.Params[i++] = p;
  r.Actions = std::move(actions);
  return r;
}

// Fires once: a countdown that holds at its first look and then counts
// from a reload no mission lasts.
trigger_rule Once(std::vector<trigger_action> actions) {
  return Rule(TEST_Countdown, {0, 1 << 30}, std::move(actions));
}

int32_t Raw(float px) {
  return static_cast<int32_t>(std::lround(px * 256));
}

} // namespace

// ---- the missions ----

namespace {

struct mission_ids {
  std::vector<int32_t> Squad;   // the player's infantry
  std::vector<int32_t> Enemies; // every enemy soldier
  int32_t Officer = 0;
};

// The rules of a mission, carried by its hidden control unit.
struct mission_rules {
  map_point Start;      // where the camera looks first
  map_point Checkpoint; // reaching it tells the next message
  float CheckpointRadius = 80;
  map_point Objective; // revealed at the checkpoint
  // Each mission's own texts follow the shared ones.
  int32_t TextStart = TEXT_Mission, TextCheckpoint = TEXT_Mission + 1, TextVictory = TEXT_Mission + 2,
          TextDefeat = TEXT_Mission + 3;
  std::string NextLevel;   // empty: the last mission
  bool AllEnemies = false; // victory: every enemy dead (else the officer)
};

std::vector<trigger_rule> MissionRules(const mission_rules &m, const mission_ids &ids) {
  std::vector<trigger_rule> rules;
  float sx, sy, cx, cy, ox, oy;
  ToWorld(m.Start, sx, sy);
  // The first view looks a little inward from the squad, so that it shows
  // the map and not the dark beyond its edge.
  sx *= 0.7f;
  sy *= 0.7f;
  ToWorld(m.Checkpoint, cx, cy);
  ToWorld(m.Objective, ox, oy);
  rules.push_back(
      Once({Action(ACT_Camera, {Raw(sx), Raw(sy)}), Action(ACT_Reveal, {Raw(sx), Raw(sy), 30 * 4096, 1}),
            Action(ACT_Message, {m.TextStart})}));
  const int32_t r = Raw(m.CheckpointRadius);
  rules.push_back(Rule(TEST_SideInBox, {1, 1, Raw(cx) - r, Raw(cy) - r, Raw(cx) + r, Raw(cy) + r}));
  rules.push_back(
      Once({Action(ACT_Reveal, {Raw(ox), Raw(oy), 24 * 4096, 1}), Action(ACT_Message, {m.TextCheckpoint})}));
  // Victory.
  const std::vector<int32_t> &targets = m.AllEnemies ? ids.Enemies : std::vector<int32_t>{ids.Officer};
  for (int32_t id : targets)
    rules.push_back(Rule(TEST_ObjectDead, {id}));
  trigger_action win = Action(ACT_Victory);
  win.SetText(m.NextLevel);
  rules.push_back(Once({Action(ACT_Message, {m.TextVictory}), win}));
  // Defeat: the whole squad dead (inside a vehicle or a house or not).
  for (int32_t id : ids.Squad)
    rules.push_back(Rule(TEST_ObjectDead, {id}));
  rules.push_back(Once({Action(ACT_Message, {m.TextDefeat}), Action(ACT_Defeat)}));
  return rules;
}

void Scatter(level_builder &b, const plan &p, const terrain &t) {
  const float half = p.Size / 2.f - 24;
  int count = 0;
  for (int i = 0; i < 2600 && count < 240; ++i) {
    const float x = (Hash01(p.Seed * 31u + i * 2u) * 2 - 1) * half,
                y = (Hash01(p.Seed * 31u + i * 2u + 1) * 2 - 1) * half;
    const map_point m = ToMap(x, y);
    if (t.RoadDistance(m) < 40 || t.WaterDistance(m) < 24) continue;
    bool clear = true;
    for (const map_point &c : p.Clearings)
      clear = clear && Distance(m, c) > 120;
    for (const placed &o : p.Objects)
      clear = clear && Distance(m, o.At) > 60;
    if (!clear) continue;
    // Woods where the noise is high, single trees elsewhere.
    const float wood = Fractal(x / 160.f, y / 160.f, p.Seed + 9, 3);
    const float pick = Hash01(p.Seed + i * 7u);
    int32_t type;
    if (wood > 0.55f)
      type = TYPE_Tree + static_cast<int32_t>(pick * 3) % 3;
    else if (pick < 0.3f)
      type = TYPE_Tree + (pick < 0.1f ? 2 : 0);
    else if (pick < 0.55f)
      type = TYPE_Bush + (pick < 0.42f ? 0 : 1);
    else if (pick < 0.62f)
      type = TYPE_Rock + (pick < 0.59f ? 0 : 1);
    else
      continue;
    if (b.AddObject(type, static_cast<int32_t>(x), static_cast<int32_t>(y), 0)) ++count;
  }
}

void Place(level_builder &b, const plan &p, mission_ids &ids) {
  for (const placed &o : p.Objects) {
    float x, y;
    ToWorld(o.At, x, y);
    world_object *obj = b.AddObject(o.Type, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, o.Side);
    if (!obj) {
      std::fprintf(stderr, "tarmo_content: %s: type %d not placed\n", p.Base, o.Type);
      continue;
    }
    if (o.Id) *o.Id = obj->ID;
    if (o.Hidden) obj->Flags |= OF_Hidden;
    unit_object *unit = As<unit_object>(obj);
    if (!unit) continue;
    if (o.Side == 1 && Class(obj->Type->Flags) == CLASS_Infantry) ids.Squad.push_back(obj->ID);
    if (o.Side == 2 && Class(obj->Type->Flags) == CLASS_Infantry) ids.Enemies.push_back(obj->ID);
    if (o.Type == TYPE_Officer) ids.Officer = obj->ID;
    // Facing toward the enemy's side of the map for the player, and back.
    unit->Facing = o.Side == 2 ? 96 : 160;
    unit->Action.UpdateFrame(*unit);
    if (!o.Behaviour) continue;
    unit_mind *mind = MindOf(*unit);
    if (!mind) continue;
    std::unique_ptr<behaviour> made = CreateBehaviour(o.Behaviour);
    if (auto *patrol = dynamic_cast<behaviour_patrol *>(made.get())) {
      for (const map_point &w : o.Route) {
        float wx, wy;
        ToWorld(w, wx, wy);
        patrol->Route.push_back(point2d(fixed(static_cast<int32_t>(wx)), fixed(static_cast<int32_t>(wy))));
      }
      patrol->WaitTime = 48;
    }
    if (auto *sentry = dynamic_cast<behaviour_sentry *>(made.get()))
      sentry->Home = point2d(fixed(static_cast<int32_t>(x)), fixed(static_cast<int32_t>(y)));
    mind->List.Append(std::move(made));
  }
}

bool WriteLevel(output &out, plan p, const mission_rules &m) {
  level_builder b(std::make_unique<unit_minds>(), p.Base, p.Size, p.Size);
  const level_sounds sounds = AddSounds(b);
  AddTypes(b, sounds);
  b.AddSide(1);
  b.AddSide(2);
  // Taken after the last side: adding a side may move the maps.
  fog_map &player = *b.World().Sides.FindSide(1);
  b.SetRelation(1, 2, -1);
  b.SetRelation(2, 1, -1);
  // The player's side has explored the whole map from the start (so point
  // commands reach everywhere); the rules reveal what it sees.
  for (int y = 0; y < player.Height(); ++y)
    for (int x = 0; x < player.Width(); ++x)
      if (uint8_t *cell = player.GetCell(x, y)) *cell = 0x40;
  const terrain t(p);
  // The ground: one frame per tile, painted from the terrain.
  ground_type *land = b.AddGround(TYPE_Land, "land", 0);
  ground_type *water = b.AddGround(TYPE_Water, "water", 5);
  if (!land || !water) return false;
  land->Flags = WithSurface(land->Flags, 1);
  water->Flags = WithSurface(water->Flags, 13);
  terrain_field field{[&](float x, float y) { return t.Colour(x, y); },
                      [&](float x, float y) { return t.Water(x, y); }};
  frame_list landFrames(*land), waterFrames(*water);
  const box3d &bounds = b.World().Bounds;
  const std::size_t tiles = static_cast<std::size_t>(p.Size / 32) * static_cast<std::size_t>(p.Size / 32);
  land->Frames.Sprites.Reserve(tiles);
  water->Frames.Sprites.Reserve(tiles);
  for (int32_t y = bounds.y0.ToInt(); y + 32 <= bounds.y1.ToInt(); y += 32)
    for (int32_t x = bounds.x0.ToInt(); x + 32 <= bounds.x1.ToInt(); x += 32) {
      const bool wet = t.Water(x + 16.f, y + 16.f);
      const frame_art art = GroundTile(field, float(x), float(y));
      const int frame = (wet ? waterFrames : landFrames).Add(art, SPR_FormatRle);
      world_object *tile = b.AddObject(wet ? TYPE_Water : TYPE_Land, x, y, -2);
      if (tile) tile->Frame = frame;
    }
  for (ground_type *g : {land, water}) {
    g->Anims.Clear();
    g->Anims.PushBack(anim_record(1, 0, 1, ANIM_Cycle));
    g->HotX = ART_TileWidth / 2;
    g->HotY = 3;
  }
  mission_ids ids;
  Place(b, p, ids);
  Scatter(b, p, t);
  // The mission's control unit, far from everything.
  if (unit_object *control =
          As<unit_object>(b.AddObject(TYPE_Control, bounds.x0.ToInt() + 8, bounds.y0.ToInt() + 8, 0))) {
    std::unique_ptr<behaviour> rules = CreateBehaviour(BEHAVIOUR_Trigger);
    rules->Rules = MissionRules(m, ids);
    if (unit_mind *mind = MindOf(*control)) mind->List.Append(std::move(rules));
  }
  PaintMiniMap(b.World(), t);
  b.World().AmbientSound = sounds.Ambient;
  for (const std::u16string &text : p.Texts)
    b.AddText(text);
  b.SetScript(std::string("-- ") + p.Base + ": the mission runs on its trigger rules; nothing to script.\n");
  const std::string dir = out.Root() + "/data/worlds";
  std::error_code ec;
  std::filesystem::create_directories(dir + "/scripts", ec);
  if (b.Write(dir, p.LevelFile) != RES_Ok) {
    std::fprintf(stderr, "tarmo_content: cannot write the level %s\n", p.LevelFile);
    ++out.Failures;
    return false;
  }
  return true;
}

std::vector<std::u16string> CommonTexts() {
  // Entries by TEXT_ (content_types.h); the mission texts follow.
  return {
      u"",
      u"\u0421\u0442\u0440\u0435\u043B\u043E\u043A",
      u"\u0421\u0430\u043D\u0438\u0442\u0430\u0440",
      u"\u0421\u0430\u043F\u0451\u0440",
      u"\u0422\u0430\u043D\u043A",
      u"\u0421\u043E\u043B\u0434\u0430\u0442 \u043F\u0440\u043E\u0442\u0438\u0432\u043D\u0438\u043A\u0430",
      u"\u041E\u0444\u0438\u0446\u0435\u0440 \u043F\u0440\u043E\u0442\u0438\u0432\u043D\u0438\u043A\u0430",
      u"\u0414\u043E\u043C",
      u"\u042F\u0449\u0438\u043A \u0441 \u043F\u0430\u0442\u0440\u043E\u043D\u0430\u043C\u0438",
      u"\u0410\u043F\u0442\u0435\u0447\u043A\u0430",
      u"\u041C\u0438\u043D\u0430"};
}

} // namespace

// Sheets of the soldiers' and the tank's frames, for looking at them.
void PreviewSheets(output &out) {
  const char *names[] = {"rifleman", "medic", "engineer", "enemy", "officer"};
  for (int look = LOOK_Rifleman; look <= LOOK_Officer; ++look) {
    const soldier_frames &f = SoldierFrames(static_cast<soldier_look>(look));
    canvas sheet(40 * 32, 48 * static_cast<int>(f.Actions.size()), colour::Bytes(96, 120, 70));
    int row = 0;
    for (const auto &[id, frames] : f.Actions) {
      for (std::size_t i = 0; i < frames.size() && i < 32; ++i)
        sheet.Draw(frames[i].Picture, static_cast<int>(i) * 40, row * 48);
      ++row;
    }
    out.Preview(std::string("sheet_") + names[look], sheet);
  }
  canvas tank(64 * 16, 56 * 3, colour::Bytes(96, 120, 70));
  for (int d = 0; d < 16; ++d) {
    if (d < 8) {
      tank.Draw(TankHull(d, 0, false).Picture, d * 64, 0);
      tank.Draw(TankTurret(2 * d).Picture, d * 64, 0);
      tank.Draw(TankHull(d, 0, true).Picture, (d + 8) * 64, 0);
    }
    tank.Draw(TankTurret(d).Picture, d * 64, 56);
  }
  for (int f = 0; f < 8; ++f)
    tank.Draw(Effect(EFFECT_Explosion, f, 8).Picture, f * 64, 112);
  out.Preview("sheet_tank", tank);
}

void MakeLevels(output &out) {
  if (out.Previewing()) PreviewSheets(out);
  {
    plan p;
    p.Base = "level1";
    p.LevelFile = "level1.lev";
    p.Size = 1536;
    p.Seed = 17;
    p.River = true;
    p.Road = {{-620, -720}, {-420, -520}, {-250, -330}, {-60, -160}, {0, -40},
              {10, 60},     {60, 200},    {150, 380},   {180, 520},  {230, 740}};
    p.Clearings = {{-330, -420}, {120, 400}};
    int32_t officer = 0;
    p.Objects = {
        // The squad and its tank.
        {TYPE_Rifleman, {-380, -470}, 1},
        {TYPE_Rifleman, {-350, -500}, 1},
        {TYPE_Rifleman, {-410, -430}, 1},
        {TYPE_Medic, {-330, -450}, 1},
        {TYPE_Engineer, {-300, -480}, 1},
        {TYPE_Tank, {-290, -390}, 1},
        {TYPE_House, {-420, -330}, 0},
        {TYPE_AmmoBox, {-360, -410}, 0},
        {TYPE_Medkit, {-330, -410}, 0},
        // The bridge's guards, the patrol of the east bank, the village.
        {TYPE_Enemy, {-30, 120}, 2, BEHAVIOUR_Guard},
        {TYPE_Enemy, {50, 110}, 2, BEHAVIOUR_Guard},
        {TYPE_Enemy, {-260, 150}, 2, BEHAVIOUR_Patrol, {{-260, 150}, {260, 150}}},
        {TYPE_Enemy, {260, 170}, 2, BEHAVIOUR_Patrol, {{260, 170}, {-260, 170}}},
        {TYPE_Enemy, {60, 360}, 2, BEHAVIOUR_Sentry},
        {TYPE_Enemy, {190, 350}, 2, BEHAVIOUR_Sentry},
        {TYPE_Enemy, {120, 470}, 2, BEHAVIOUR_Sentry},
        {TYPE_Officer, {140, 420}, 2, BEHAVIOUR_Guard, {}, false, &officer},
        {TYPE_House, {30, 440}, 0},
        {TYPE_House, {230, 420}, 0},
        {TYPE_Campfire, {120, 390}, 0},
        {TYPE_SmokeEmitter, {120, 390}, 0},
        {TYPE_Medkit, {100, 440}, 0},
        // Mines on the road past the bridge.
        {TYPE_Mine, {22, 100}, 2, 0, {}, true},
        {TYPE_Mine, {38, 140}, 2, 0, {}, true},
        {TYPE_Mine, {55, 185}, 2, 0, {}, true},
    };
    p.Texts = CommonTexts();
    p.Texts.resize(TEXT_Mission, u"");
    p.Texts.push_back(
        u"\u041F\u0435\u0440\u0435\u043F\u0440\u0430\u0432\u0430."
        u"\\n\\n\u0420\u0430\u0437\u0432\u0435\u0434\u043A\u0430 "
        u"\u0434\u043E\u043A\u043B\u0430\u0434\u044B\u0432\u0430\u0435\u0442: \u043C\u043E\u0441\u0442 "
        u"\u043E\u0445\u0440\u0430\u043D\u044F\u0435\u0442\u0441\u044F, \u0432 "
        u"\u0434\u0435\u0440\u0435\u0432\u043D\u0435 \u0437\u0430 \u0440\u0435\u043A\u043E\u0439 "
        u"\u0448\u0442\u0430\u0431 \u043F\u0440\u043E\u0442\u0438\u0432\u043D\u0438\u043A\u0430.\\n"
        u"\u0423\u043D\u0438\u0447\u0442\u043E\u0436\u044C\u0442\u0435 "
        u"\u043E\u0444\u0438\u0446\u0435\u0440\u0430.");
    p.Texts.push_back(
        u"\u0414\u043E\u0440\u043E\u0433\u0430 \u0437\u0430 \u043C\u043E\u0441\u0442\u043E\u043C "
        u"\u0437\u0430\u043C\u0438\u043D\u0438\u0440\u043E\u0432\u0430\u043D\u0430!\\n"
        u"\u041F\u0443\u0441\u0442\u044C \u0441\u0430\u043F\u0451\u0440 \u0438\u0434\u0451\u0442 "
        u"\u043F\u0435\u0440\u0432\u044B\u043C.");
    p.Texts.push_back(
        u"\u041E\u0444\u0438\u0446\u0435\u0440 \u0443\u043D\u0438\u0447\u0442\u043E\u0436\u0435\u043D. "
        u"\u0414\u0435\u0440\u0435\u0432\u043D\u044F \u043D\u0430\u0448\u0430!");
    p.Texts.push_back(u"\u041E\u0442\u0440\u044F\u0434 \u043F\u043E\u0433\u0438\u0431. "
                      u"\u0417\u0430\u0434\u0430\u043D\u0438\u0435 "
                      u"\u043F\u0440\u043E\u0432\u0430\u043B\u0435\u043D\u043E.");
    mission_rules m;
    m.Start = {-360, -460};
    m.Checkpoint = {-20, -60};
    m.Objective = {130, 410};
    m.NextLevel = "level2.lev";
    // The officer's id is known once the objects are placed: the rules are
    // made after placing (WriteLevel).
    (void)officer;
    WriteLevel(out, p, m);
  }
  {
    plan p;
    p.Base = "level2";
    p.LevelFile = "level2.lev";
    p.Size = 1536;
    p.Seed = 29;
    p.River = false;
    p.Lake = {-120, -250};
    p.LakeRadius = 130;
    p.Road = {{760, -500}, {520, -300}, {300, -120}, {120, 60},
              {-60, 200},  {-200, 330}, {-480, 420}, {-760, 520}};
    p.Clearings = {{440, -260}, {-260, 340}};
    p.Objects = {
        {TYPE_Rifleman, {470, -300}, 1},
        {TYPE_Rifleman, {440, -330}, 1},
        {TYPE_Rifleman, {500, -250}, 1},
        {TYPE_Rifleman, {420, -230}, 1},
        {TYPE_Medic, {470, -220}, 1},
        {TYPE_Engineer, {400, -280}, 1},
        {TYPE_Tank, {380, -350}, 1},
        {TYPE_AmmoBox, {450, -180}, 0},
        {TYPE_Medkit, {420, -180}, 0},
        // The farm: a road block, a patrol around the lake, the farm's defenders.
        {TYPE_Enemy, {150, 40}, 2, BEHAVIOUR_Guard},
        {TYPE_Enemy, {100, 90}, 2, BEHAVIOUR_Guard},
        {TYPE_Mine, {210, -10}, 2, 0, {}, true},
        {TYPE_Mine, {240, -40}, 2, 0, {}, true},
        {TYPE_Enemy, {80, -260}, 2, BEHAVIOUR_Patrol, {{80, -260}, {-120, -60}, {-320, -260}, {-120, -440}}},
        {TYPE_Enemy, {-140, 220}, 2, BEHAVIOUR_Sentry},
        {TYPE_Enemy, {-210, 230}, 2, BEHAVIOUR_Sentry},
        {TYPE_Enemy, {-320, 280}, 2, BEHAVIOUR_Sentry},
        {TYPE_Enemy, {-260, 420}, 2, BEHAVIOUR_Guard},
        {TYPE_Officer, {-300, 350}, 2, BEHAVIOUR_Guard},
        {TYPE_House, {-380, 260}, 0},
        {TYPE_House, {-200, 420}, 0},
        {TYPE_House, {300, -440}, 0},
        {TYPE_Campfire, {-250, 330}, 0},
        {TYPE_SmokeEmitter, {-250, 330}, 0},
    };
    p.Texts = CommonTexts();
    p.Texts.resize(TEXT_Mission, u"");
    p.Texts.push_back(
        u"\u0424\u0435\u0440\u043C\u0430 \u0443 \u043E\u0437\u0435\u0440\u0430.\\n\\n"
        u"\u041F\u0440\u043E\u0442\u0438\u0432\u043D\u0438\u043A \u0443\u043A\u0440\u0435\u043F\u0438\u043B"
        u"\u0441\u044F \u043D\u0430 \u0444\u0435\u0440\u043C\u0435 \u0437\u0430 "
        u"\u043E\u0437\u0435\u0440\u043E\u043C.\\n"
        u"\u0423\u043D\u0438\u0447\u0442\u043E\u0436\u044C\u0442\u0435 \u0432\u0441\u0435\u0445 "
        u"\u0441\u043E\u043B\u0434\u0430\u0442 "
        u"\u043F\u0440\u043E\u0442\u0438\u0432\u043D\u0438\u043A\u0430.");
    p.Texts.push_back(
        u"\u0412\u043F\u0435\u0440\u0435\u0434\u0438 \u0437\u0430\u0441\u0442\u0430\u0432\u0430. "
        u"\u041E\u0441\u0442\u043E\u0440\u043E\u0436\u043D\u043E: \u043C\u0438\u043D\u044B!");
    p.Texts.push_back(u"\u0424\u0435\u0440\u043C\u0430 \u0432\u0437\u044F\u0442\u0430. "
                      u"\u041F\u043E\u0437\u0434\u0440\u0430\u0432\u043B\u044F\u0435\u043C \u0441 "
                      u"\u043F\u043E\u0431\u0435\u0434\u043E\u0439!");
    p.Texts.push_back(u"\u041E\u0442\u0440\u044F\u0434 \u043F\u043E\u0433\u0438\u0431. "
                      u"\u0417\u0430\u0434\u0430\u043D\u0438\u0435 "
                      u"\u043F\u0440\u043E\u0432\u0430\u043B\u0435\u043D\u043E.");
    mission_rules m;
    m.Start = {450, -280};
    m.Checkpoint = {260, -80};
    m.Objective = {-250, 330};
    m.AllEnemies = true;
    WriteLevel(out, p, m);
  }
}

} // namespace content
