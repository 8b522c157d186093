#include <gtest/gtest.h>

#include <memory>

#include "tests/world/units/unit_fixtures.h"
#include "world/items/item_object.h"
#include "world/items/item_type.h"

using namespace unit_fixtures;

namespace {

// A usable item of the item kind, lying active on the map with a looped
// animation 1.
std::unique_ptr<item_type> MakeMedkit(int32_t typeId) {
  auto t = std::make_unique<item_type>();
  t->SetDefaults();
  t->TypeID = typeId;
  t->Flags = (t->Flags & ~0xFFu) | 0x46 | TF_Active;
  t->SizeX = t->SizeY = t->SizeZ = fixed(8);
  t->Anims.Clear();
  t->Anims.PushBack(anim_record(1, 2, 3, ANIM_Cycle / 2));
  return t;
}

} // namespace

// A unit takes an item object off the map into its items; using the item
// (its type's native handler answers 0) keeps it carried; dropping it puts
// an item object of the same type back at the unit, which animates again.
TEST(UnitItems, AnItemIsTakenUsedAndDroppedAsAnItemObject) {
  unit_world world{64, 64};
  unit_type &soldier = world.Hold(MakeInfantry(1));
  item_type &medkit = world.Hold(MakeMedkit(3));
  unit_object &u = world.Spawn(soldier, 0, 0);
  item_object *lying = As<item_object>(world.SpawnObject(&medkit, fixed(20), fixed(0), fixed(0)));
  ASSERT_NE(lying, nullptr);
  world.Step();
  EXPECT_EQ(lying->Progress, ANIM_Cycle / 2);

  ASSERT_TRUE(u.TakeItem(*lying));
  EXPECT_TRUE(lying->Flags & OF_Removed);
  ASSERT_EQ(u.Items.Size(), 1u);
  EXPECT_EQ(u.Items[0].TypeID, 3);
  EXPECT_EQ(u.FindUsableItem(0), 0);
  item_use use;
  use.User = &u;
  EXPECT_TRUE(u.UseItem(0, EventArg(&use)));
  EXPECT_EQ(u.Items.Size(), 1u);

  ASSERT_TRUE(u.DropItem(0));
  EXPECT_TRUE(u.Items.Empty());
  object_array<world_object> found;
  box3d all = world.Bounds();
  world.Grid().Query(all, found, TF_ClassMask, CLASS_Item);
  item_object *dropped = nullptr;
  for (world_object *o : found)
    if (!(o->Flags & OF_Removed)) dropped = As<item_object>(o);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->Type, &medkit);
  EXPECT_EQ(dropped->X, u.X);
  EXPECT_EQ(dropped->Frame, 2);
  world.Step();
  EXPECT_EQ(dropped->Frame, 3);
}
