// libFuzzer entry for one of the world's record readers, chosen at compile
// time by FUZZ_READER: sides (the side table with its fog maps, then a reveal
// and a decay of every map), heights (the height grid, then a line across
// it), world (a world state and then an object table, as a level file holds
// them, read by a small world that knows two types; what reads is stepped,
// drawn, costed, hashed and written and read again), library (a type
// library, then looked up and written and read again), particles (a kind
// code and a particle or emitter type record, then a kind code and an
// object record, read into a small world of particles that takes the type
// and the object and steps; an emitter type spawning its own type fills
// the world up to the table's limit, kept small here) or projectiles (a
// projectile record, flown in a small world of soldiers and the types of
// every flight, then written). Built by tools/fuzz.sh.
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/result.h"
#include "engine/timer.h"
#include "engine/trig_tables.h"
#include "graphics/renderer.h"
#include "tests/fuzz/fuzz_particles.h"
#include "tests/fuzz/fuzz_weapons.h"
#include "world/height_grid.h"
#include "world/objects/world_object.h"
#include "world/particles/particle_object.h"
#include "world/sides/side_table.h"
#include "world/types/object_type.h"
#include "world/types/type_library.h"
#include "world/weapons/projectile_object.h"
#include "world/world.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#define STR2(x) #x
#define STR(x) STR2(x)

namespace {

// What was read, written and read again, must read.
template <typename Write, typename Read> void RoundTrip(Write write, Read read) {
  file_stream *m = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!m) return;
  if (write(*m) == RES_Ok && FileSeek(m, 0) && read(*m) != RES_Ok) __builtin_trap();
  FileClose(m);
}

// One world for every input (making one is costly): a read replaces all
// it holds but its types, and its objects are cleared first.
struct fuzz_world {
  fuzz_world() : World(world_services{Timers}, 512, 512, 512) {
    for (int32_t id : {1, 2}) {
      object_type t;
      t.TypeID = id;
      t.Flags = id == 2 ? uint32_t(TF_Active) | CLASS_Building : uint32_t(CLASS_Ground) | 0x20;
      t.SizeX = t.SizeY = t.SizeZ = fixed(16);
      t.GraphicsLoaded = 1;
      World.Types.Add(t);
    }
  }
  timer_list Timers;
  world World;
};

void UseWorld(file_stream &f) {
  static fuzz_world fuzz;
  world &w = fuzz.World;
  timer_list &timers = fuzz.Timers;
  w.Objects.Clear();
  if (w.Read(f) != RES_Ok || w.Objects.Read(f) != RES_Ok) return;
  for (std::size_t i = 0; i < w.Objects.ActiveSlots(); ++i)
    if (world_object *o = w.Objects.ActiveSlot(i); o && !(o->Flags & OF_Removed)) w.Grid.Insert(*o);
  for (std::size_t i = 0; i < w.Objects.OtherSlots(); ++i)
    if (world_object *o = w.Objects.OtherSlot(i); o && !(o->Flags & OF_Removed)) w.Grid.Insert(*o);
  w.Step(2);
  renderer screen(nullptr, 16, 16, nullptr);
  screen.Width = 640;
  screen.Height = 480;
  w.Draw(screen, fixed(0), fixed(0), fixed(0), 640, 480);
  const rect2d all(w.Bounds.x0, w.Bounds.y0, w.Bounds.x1, w.Bounds.y1);
  w.UpdateHeights(all);
  w.UpdateMoveCosts(all);
  int x = 100, y = -100;
  w.PointToCell(&x, &y);
  w.GetMoveCost(fixed(x), fixed(y));
  for (fog_map &m : w.Sides.Maps)
    m.Reveal(x, y, 2);
  w.StateHash();
  RoundTrip([&](file_stream &out) { return w.Write(out); },
            [&](file_stream &in) {
              world again(world_services{timers}, 64, 64, 64);
              return again.Read(in);
            });
}

void UseLibrary(file_stream &f) {
  type_library lib;
  if (lib.Read(f) != RES_Ok) return;
  for (int32_t id = -1; id < 64; ++id)
    lib.GetType(id);
  lib.GetRandomType(TF_ClassMask, CLASS_Indicator);
  RoundTrip([&](file_stream &out) { return lib.Write(out); },
            [&](file_stream &in) {
              type_library again;
              return again.Read(in);
            });
}

int32_t KindAt(file_stream &f) {
  int32_t kind = 0;
  return ReadI32(&f, kind) ? kind : 0;
}

void UseParticles(file_stream &f) {
  static timer_list timers;
  static world *w = [] {
    BuildTrigTables();
    world *made = new world(world_services{timers}, 512, 512, 512);
    made->Objects.SetLimit(4096);
    return made;
  }();
  w->Grid.Clear();
  w->Objects.Clear();
  w->Types.Clear();
  fuzz_particles::Populate(*w);
  std::unique_ptr<base_type> type(CreateType(KindAt(f)));
  particle_type *read = type ? As<particle_type>(dynamic_cast<object_type *>(type.get())) : nullptr;
  if (!read || read->Read(f) != RES_Ok) return;
  read->TypeID = fuzz_particles::FUZZ_FuzzedType;
  read->GraphicsLoaded = 1;
  w->Types.Add(*read);
  std::unique_ptr<world_object> obj(CreateObject(KindAt(f)));
  if (!obj) return;
  obj->World = w;
  if (obj->Read(f) != RES_Ok) return;
  world_object *stored = w->AddObject(std::move(obj));
  if (!stored) return;
  const int32_t id = stored->ID;
  if (particle_object *p = As<particle_object>(stored)) p->LifeFromAnimation();
  w->Step(2);
  w->Step(1);
  if (world_object *still = w->Objects.GetObject(id))
    RoundTrip([&](file_stream &out) { return still->Write(out); },
              [&](file_stream &in) {
                std::unique_ptr<world_object> again(CreateObject(still->GetKind()));
                again->World = w;
                return again->Read(in);
              });
}

// A projectile record read into a small world of soldiers, projectile and
// effect types, stored and flown (mines wait their 16 steps), then written.
void UseProjectile(file_stream &f) {
  static timer_list timers;
  static world *w = [] {
    BuildTrigTables();
    world *made = new world(world_services{timers}, 512, 512, 256);
    fuzz_weapons::Populate(*made);
    return made;
  }();
  fuzz_weapons::PlaceSoldiers(*w);
  {
    auto read = std::make_unique<projectile_object>();
    read->World = w;
    if (read->Read(f) == RES_Ok) {
      RoundTrip([&](file_stream &out) { return read->Write(out); },
                [&](file_stream &in) {
                  projectile_object again;
                  again.World = w;
                  return again.Read(in);
                });
      if (world_object *stored = w->AddObject(std::move(read))) {
        const int32_t id = stored->ID;
        for (int step = 0; step < 40; ++step)
          w->Step(1);
        if (world_object *left = w->Objects.GetObject(id)) left->Write(f);
      }
    }
  }
  w->Grid.Clear();
  w->Objects.Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const char *reader = STR(FUZZ_READER);
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!f) return 0;
  if (size) FileWrite(f, data, unsigned(size));
  FileSeek(f, 0);
  if (!std::strcmp(reader, "sides")) {
    side_table sides;
    if (sides.Read(f) == 0) {
      for (fog_map &m : sides.Maps)
        m.Reveal(0, 0, 3);
      sides.DecayFog();
      sides.Relation(1, 2);
    }
  }
  if (!std::strcmp(reader, "heights")) {
    height_grid heights;
    if (heights.Read(f) == 0 && heights.Width() > 0) {
      int x, y;
      heights.TraceLine(0, 0, heights.Width() - 1, heights.Height() - 1, &x, &y, 1);
    }
  }
  if (!std::strcmp(reader, "world")) UseWorld(*f);
  if (!std::strcmp(reader, "library")) UseLibrary(*f);
  if (!std::strcmp(reader, "particles")) UseParticles(*f);
  if (!std::strcmp(reader, "projectiles")) UseProjectile(*f);
  FileClose(f);
  return 0;
}
