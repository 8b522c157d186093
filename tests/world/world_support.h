#pragma once
// What the tests of the world share: a small world on a fake clock, types
// whose events run a function of the test, and the check of the world's
// standing rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "engine/timer.h"
#include "platform/clock.h"
#include "tests/world/grid/grid_invariants.h"
#include "tests/world/objects/table_invariants.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"
#include "world/world.h"

namespace world_testing {

// A type whose events go to a function the test gives, and which answers
// the kind it is told (its objects are plain world objects).
class scripted_type : public object_type {
public:
  using handler = std::function<void(world_object &obj, int event)>;

  int Work(event_arg subject, int event, event_arg, event_arg) override {
    if (OnEvent) OnEvent(*EventPointer<world_object>(subject), event);
    return 0;
  }
  int32_t GetKind() const override { return Kind; }
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<scripted_type>(*this); }

  handler OnEvent;
  int32_t Kind = KIND_Object;
};

// A world of 1024 x 1024 x 512 px on a fake clock.
struct small_world {
  explicit small_world(int32_t size = 1024) : World(world_services{Timers}, size, size, 512) {}

  // A type stored in the world's library: active (ticked) or not, with a
  // box of the size given in whole pixels.
  scripted_type &AddType(int32_t id, bool active, int32_t size = 16, uint32_t flags = CLASS_Scenery) {
    scripted_type proto;
    proto.TypeID = id;
    proto.Flags = flags | (active ? uint32_t(TF_Active) : 0u);
    proto.SizeX = proto.SizeY = proto.SizeZ = fixed(size);
    return static_cast<scripted_type &>(*World.Types.Add(proto));
  }
  world_object *Place(object_type &type, int32_t x, int32_t y, int32_t z = 0) {
    return World.SpawnObject(type, fixed(x), fixed(y), fixed(z));
  }

  platform::fake_clock Clock;
  timer_list Timers;
  world World;
};

// The world's rules: the table's and the grid's own, every object that is
// not removed filed in the grid (and no removed one), every object's World
// this world.
inline ::testing::AssertionResult CheckWorld(world &w) {
  if (auto r = table_testing::CheckTable(w.Objects); !r) return r;
  std::vector<world_object *> live;
  for (int list = 0; list < 2; ++list) {
    const std::size_t slots = list == 0 ? w.Objects.ActiveSlots() : w.Objects.OtherSlots();
    for (std::size_t i = 0; i < slots; ++i) {
      world_object *o = list == 0 ? w.Objects.ActiveSlot(i) : w.Objects.OtherSlot(i);
      if (!o) continue;
      if (o->World != &w) return ::testing::AssertionFailure() << "object " << o->ID << " of another world";
      if (!(o->Flags & OF_Removed)) live.push_back(o);
    }
  }
  return grid_testing::CheckGrid(w.Grid, live);
}

} // namespace world_testing
