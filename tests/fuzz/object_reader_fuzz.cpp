// libFuzzer entry for the readers of object type and world object records,
// chosen at compile time by FUZZ_READER: types (a kind code and a type
// record, as the type library holds them), objects (a kind code and an
// object record, as the object table holds them, in a world of six types:
// a passive and an active object type, a building type, an ammunition and a
// projectile type and an item type), table (an object table record in that
// world) or grid (a spatial grid record). What reads is used the way the
// game uses it: ticked, drawn, cloned, filed in a grid, queried, moved,
// purged, written and read again.
// Built by tools/fuzz.sh.
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "graphics/renderer.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/grid/spatial_grid.h"
#include "world/items/item_type.h"
#include "world/objects/object_table.h"
#include "world/objects/object_world.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"
#include "world/weapons/ammo_type.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#define STR2(x) #x
#define STR(x) STR2(x)

namespace {

file_stream *StreamOf(const uint8_t *data, std::size_t size) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (f && size) FileWrite(f, data, unsigned(size));
  if (f) FileSeek(f, 0);
  return f;
}

// Writes what was read and reads it again into a fresh instance.
template <typename T, typename Make> void RoundTrip(const T &read, Make make) {
  file_stream *m = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!m) return;
  if (read.Write(*m) == RES_Ok && FileSeek(m, 0)) {
    std::unique_ptr<T> again(make());
    if (again && again->Read(*m) != RES_Ok) __builtin_trap();
  }
  FileClose(m);
}

void UseType(object_type &t) {
  t.GetPreviewSprite();
  for (anim_record &r : t.Anims) {
    t.FrameSprite(r.CyclicFrame(r.Speed));
    if (r.GetKind() == ANIM_Directional)
      for (int facing = 0; facing < 256; facing += 15)
        t.FrameSprite(static_cast<dir_anim_record &>(r).DirectionalFrame(facing, ANIM_Cycle));
  }
  std::unique_ptr<base_type> copy = t.Clone();
  if (auto *b = dynamic_cast<building_type *>(&t))
    for (uint32_t mask : {0u, uint32_t(SEAT_Firing), uint32_t(SEAT_Door)})
      SeatAt(b->Seats, FindRandomSeat(b->Seats, mask));
}

class fuzz_world : public object_world {
public:
  fuzz_world() {
    Item.SetDefaults();
    Item.Anims.Clear();
    Passive.TypeID = 1;
    Active.TypeID = 2;
    Item.TypeID = 6;
    Active.Flags = TF_Active;
    Ammo.TypeID = 4;
    Shell.TypeID = 5;
    Shell.Flags = WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Aimed);
    Item.Flags |= TF_Active;
    for (object_type *t : {&Passive, &Active, static_cast<object_type *>(&Ammo),
                           static_cast<object_type *>(&Shell), static_cast<object_type *>(&Item)}) {
      t->Frames.Add("f.bmp", SPR_FormatKeyed, 0, 0, 1, 1, 0);
      t->Frames.Add("g.bmp", SPR_FormatKeyed, 0, 0, 1, 1, 0);
      t->Anims.PushBack(anim_record(1, 0, 2, 100));
    }
    House.TypeID = 3;
    House.Flags = WithClass(TF_Active, CLASS_Building);
    House.Capacity = 2;
    seat_record door;
    door.Mask = SEAT_Door;
    House.Seats.PushBack(door);
  }
  int32_t TickCount() const override { return 12345; }
  object_type *FindType(int32_t id) override {
    switch (id) {
    case 1:
      return &Passive;
    case 2:
      return &Active;
    case 3:
      return &House;
    case 4:
      return &Ammo;
    case 5:
      return &Shell;
    case 6:
      return &Item;
    default:
      return nullptr;
    }
  }
  sound_list *Sounds() override { return nullptr; }
  audio_system *Audio() override { return nullptr; }
  object_workers *Workers() override { return nullptr; }

  object_type Passive, Active;
  building_type House;
  ammo_type Ammo;
  projectile_type Shell;
  item_type Item;
};

// What the world does with filed objects: queries, the visible list, moves
// within and across cells, then taking them out again.
void UseGrid(spatial_grid &grid, const std::vector<world_object *> &filed) {
  for (world_object *o : filed)
    grid.Insert(*o);
  object_array<world_object> found;
  box3d all = grid.GetBox();
  grid.Query(all, found, 0, 0);
  box3d some(all.x0 + fixed(100), all.y0 + fixed(100), all.z0, all.x0 + fixed(700), all.y0 + fixed(500),
             all.z1);
  grid.Query(some, found, TF_Active, TF_Active);
  grid.BuildVisibleList(grid.GetBox(), found);
  for (world_object *o : filed) {
    grid.Move(*o, o->X + fixed(1), o->Y, o->Z);
    grid.Move(*o, o->X + fixed(200), o->Y - fixed(130), o->Z);
  }
  grid.BuildVisibleList(
      spatial_grid::ViewBox(all.x0 + fixed(300), all.y0 + fixed(300), 800, 600, all.z0, all.z1), found);
  for (world_object *o : filed)
    grid.Remove(*o);
}

void UseTable(object_table &table, fuzz_world &world) {
  std::vector<world_object *> live;
  for (std::size_t i = 0; i < table.ActiveSlots() + table.OtherSlots(); ++i) {
    world_object *o =
        i < table.ActiveSlots() ? table.ActiveSlot(i) : table.OtherSlot(i - table.ActiveSlots());
    if (o && table.GetObject(o->ID) == o) live.push_back(o);
  }
  spatial_grid grid(fixed(-4096), fixed(-4096), fixed(-256), 64, 64, 2);
  UseGrid(grid, live);
  // Written and read again, the table must come back.
  file_stream *m = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (m && table.Write(*m) == RES_Ok && FileSeek(m, 0)) {
    object_table again(&world);
    if (again.Read(*m) != RES_Ok) __builtin_trap();
  }
  FileClose(m);
  for (world_object *o : live)
    table.Remove(*o);
  for (int step = 0; step < 34; ++step)
    table.Purge();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size < 4 || size > 0xFFFFFFFFu) return 0;
  const char *reader = STR(FUZZ_READER);
  if (!std::strcmp(reader, "table") || !std::strcmp(reader, "grid")) {
    file_stream *whole = StreamOf(data, size);
    if (!whole) return 0;
    fuzz_world world;
    if (!std::strcmp(reader, "table")) {
      object_table table(&world);
      if (table.Read(*whole) == RES_Ok) UseTable(table, world);
    } else {
      spatial_grid grid;
      if (grid.Read(*whole) == RES_Ok) {
        // Objects at the grid's corners and across its middle.
        const box3d b = grid.GetBox();
        world_object corner, middle, beyond;
        corner.Init(&world.Passive, b.x0, b.y0, b.z0, &world);
        middle.Init(&world.Active, fixed::FromRaw(int32_t((int64_t(b.x0.Raw) + b.x1.Raw) / 2)),
                    fixed::FromRaw(int32_t((int64_t(b.y0.Raw) + b.y1.Raw) / 2)), fixed(0), &world);
        middle.SizeX = middle.SizeY = fixed(300);
        beyond.Init(&world.Passive, b.x1 - fixed(10), b.y1 - fixed(10), b.z1 - fixed(10), &world);
        UseGrid(grid, {&corner, &middle, &beyond});
        file_stream *m = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
        if (m && grid.Write(*m) == RES_Ok && FileSeek(m, 0)) {
          spatial_grid again;
          if (again.Read(*m) != RES_Ok) __builtin_trap();
        }
        FileClose(m);
      }
    }
    FileClose(whole);
    return 0;
  }
  int32_t kind =
      int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
  file_stream *f = StreamOf(data + 4, size - 4);
  if (!f) return 0;
  if (!std::strcmp(reader, "types")) {
    std::unique_ptr<base_type> t(CreateType(kind));
    if (t && t->Read(*f) == RES_Ok) {
      RoundTrip(*t, [kind] { return CreateType(kind); });
      if (auto *o = dynamic_cast<object_type *>(t.get())) UseType(*o);
    }
  }
  if (!std::strcmp(reader, "objects")) {
    fuzz_world world;
    std::unique_ptr<world_object> o(CreateObject(kind));
    if (o) {
      o->World = &world;
      if (o->Read(*f) == RES_Ok) {
        renderer screen(nullptr, 16, 16, nullptr);
        screen.Width = 64;
        screen.Height = 64;
        o->Type->SendEvent(*o, EV_Tick);
        o->Draw(screen, 10, 10);
        std::unique_ptr<world_object> copy(o->Clone());
        if (building_object *b = As<building_object>(o.get())) {
          b->FindRandomSeat(SEAT_Door);
          for (int32_t id : b->Occupants)
            b->ResolveOccupant(id);
          b->Tick();
        }
        RoundTrip(*o, [kind, &world] {
          std::unique_ptr<world_object> again = CreateObject(kind);
          if (again) again->World = &world;
          return again;
        });
      }
    }
  }
  FileClose(f);
  return 0;
}
