#include "tests/control/units/unit_fixtures.h"

#include <gtest/gtest.h>

#include <new>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "graphics/effects/effect_record.h"

namespace unit_fixtures {

namespace {

// Every action code the units play.
constexpr int32_t KActions[] = {
    ACT_Stand,       ACT_Lie,         ACT_LieDown,      ACT_GetUp,           ACT_Walk,   ACT_Crawl,
    ACT_DieStanding, ACT_DieLying,    ACT_Fire,         ACT_FireLying,       ACT_Second, ACT_SecondLying,
    ACT_Treat,       ACT_TreatLying,  ACT_Binoculars,   ACT_BinocularsLying, ACT_Mine,   ACT_MineLying,
    ACT_Repair,      ACT_RepairLying, ACT_DriveStraight};

} // namespace

mini_world::mini_world(int cellsX, int cellsY) {
  BuildTrigTables();
  const int32_t sx = cellsX * 16 * 256, sy = cellsY * 16 * 256, sz = 512 * 256;
  Box.Set(fixed::FromRaw(-sx >> 1), fixed::FromRaw(-sy >> 1), fixed::FromRaw(-sz >> 1),
          fixed::FromRaw(sx - (sx >> 1)), fixed::FromRaw(sy - (sy >> 1)), fixed::FromRaw(sz - (sz >> 1)));
  GridIndex.Init(Box.x0, Box.y0, Box.z0, (cellsX * 16 + 127) / 128, (cellsY * 16 + 127) / 128, 2);
  Finder.Init(cellsX, cellsY, 128, 128, 8, 0x10000);
}

mini_world::~mini_world() {
  // The units free their movers in the path finder as they go.
  Table.Clear();
}

object_type *mini_world::FindType(int32_t typeId) {
  auto it = Types.find(typeId);
  return it == Types.end() ? nullptr : it->second.get();
}

world_object *mini_world::SpawnObject(object_type *type, fixed x, fixed y, fixed z) {
  if (!type) return nullptr;
  auto clampAxis = [](fixed &p, fixed size, fixed lo, fixed hi) {
    if (p < lo)
      p = lo;
    else if (hi < p + size)
      p = hi - size;
  };
  clampAxis(x, type->SizeX, Box.x0, Box.x1);
  clampAxis(y, type->SizeY, Box.y0, Box.y1);
  clampAxis(z, type->SizeZ, Box.z0, Box.z1);
  std::unique_ptr<world_object> made(CreateObject(type->GetKind()));
  if (!made || made->Init(type, x, y, z, this) != RES_Ok) return nullptr;
  type->SendEvent(*made, EV_Spawned);
  std::unique_ptr<world_object> copy(made->Clone());
  if (!copy) return nullptr;
  copy->World = this;
  world_object *stored = Table.Add(std::move(copy));
  if (stored) GridIndex.Insert(*stored);
  return stored;
}

void mini_world::RemoveObject(world_object &obj) {
  if (obj.Flags & OF_Removed) return;
  GridIndex.Remove(obj);
  Table.Remove(obj);
}

bool mini_world::PointToCell(int x, int y, int &cellX, int &cellY) const {
  cellX = (x - Box.x0.ToInt()) / 16;
  cellY = (y - Box.y0.ToInt()) / 16;
  return cellX >= 0 && cellY >= 0 && cellX < Finder.Width && cellY < Finder.Height;
}

void mini_world::UpdateArea(fixed x0, fixed y0, fixed x1, fixed y1) {
  Updated.push_back(box3d(x0, y0, fixed(0), x1, y1, fixed(0)));
}

void mini_world::Step() {
  for (std::size_t i = Table.ActiveSlots(); i-- > 0;)
    if (world_object *obj = Table.ActiveSlot(i); obj && !(obj->Flags & OF_Removed))
      obj->Type->SendEvent(*obj, EV_Tick);
  Finder.Update();
  Table.Purge();
  ++Ticks;
}

uint64_t mini_world::StateHash() {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  EXPECT_EQ(Table.Write(*f), RES_Ok);
  EXPECT_EQ(Finder.Save(f), RES_Ok);
  std::vector<uint8_t> bytes(FileSize(f));
  FileSeek(f, 0);
  if (!bytes.empty()) FileRead(f, bytes.data(), unsigned(bytes.size()));
  FileClose(f);
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes)
    h = (h ^ b) * 1099511628211ull;
  return h;
}

unit_object &mini_world::Spawn(object_type &type, int x, int y) {
  world_object *obj = SpawnObject(&type, fixed(x), fixed(y), fixed(0));
  EXPECT_NE(AsUnit(obj), nullptr);
  return *AsUnit(obj);
}

void mini_world::Wall(int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (path_cell *c = Finder.GetCell(x, y)) c->Cost = Finder.BlockedCost;
}

point2d mini_world::CellPoint(int cx, int cy) const {
  return point2d(Box.x0 + fixed::FromRaw(cx * 4096), Box.y0 + fixed::FromRaw(cy * 4096));
}

std::unique_ptr<unit_type> MakeInfantry(int32_t typeId) {
  auto t = std::make_unique<unit_type>();
  t->TypeID = typeId;
  t->SetName("soldier");
  t->SizeX = t->SizeY = fixed(12);
  t->SizeZ = fixed(24);
  t->Flags = uint32_t(TF_Active) | CLASS_Infantry | (1u << 4);
  int32_t first = 0;
  for (int32_t code : KActions) {
    dir_anim_record r(code);
    r.FirstFrame = first;
    r.FrameCount = 16;
    r.Speed = KActionSpeed;
    t->Anims.PushBack(r);
    first += 16;
  }
  return t;
}

std::unique_ptr<weapon_type> MakeWeapon(int32_t typeId, int32_t range, int32_t magazine, int32_t shotDelay) {
  auto w = std::make_unique<weapon_type>();
  w->SetDefaults();
  w->TypeID = typeId;
  w->Range = range;
  w->Magazine = magazine;
  w->ShotDelay = shotDelay;
  w->AmmoPerShot = 1;
  return w;
}

scripted_item *scripted_item::Clone() const {
  auto *copy = new (std::nothrow) scripted_item;
  if (!copy) return nullptr;
  copy->CopyFrom(*this);
  copy->OnCarry = OnCarry;
  copy->OnUse = OnUse;
  return copy;
}

int scripted_item::Work(event_arg subject, int event, event_arg a, event_arg) {
  Events.push_back(event);
  carried_item *record = EventPointer<carried_item>(subject);
  if (event == EV_Carry && OnCarry) return OnCarry(*record, *EventPointer<unit_object>(a));
  if (event == EV_Use && OnUse) return OnUse(*record, *AsUnit(EventPointer<item_use>(a)->User));
  return 0;
}

std::unique_ptr<scripted_item> MakeItem(int32_t typeId, uint32_t lowFlags) {
  auto t = std::make_unique<scripted_item>();
  t->TypeID = typeId;
  t->SizeX = t->SizeY = fixed(8);
  t->SizeZ = fixed(8);
  t->Flags = lowFlags;
  return t;
}

recording_type *recording_type::Clone() const {
  auto *copy = new (std::nothrow) recording_type;
  if (copy) copy->CopyFrom(*this);
  return copy;
}

int recording_type::Work(event_arg subject, int event, event_arg a, event_arg b) {
  Calls.push_back({event, subject, a, b});
  return unit_type::Work(subject, event, a, b);
}

int fake_behaviours::Write(file_stream &f) const {
  return WriteI32s(f, {1, 0, 0}) ? RES_Ok : RES_Fail;
}

int fake_behaviours::Read(file_stream &f) {
  int32_t v[3];
  return ReadI32s(f, v, 3) ? RES_Ok : RES_Fail;
}

fake_behaviours &BehavioursOf(unit_object &unit) {
  unit_mind *mind = MindOf(unit);
  EXPECT_NE(mind, nullptr);
  if (!mind->Behaviours) mind->Behaviours = std::make_unique<fake_behaviours>();
  return static_cast<fake_behaviours &>(*mind->Behaviours);
}

order_slot &OrdersOf(unit_object &unit) {
  return MindOf(unit)->Orders;
}

} // namespace unit_fixtures
