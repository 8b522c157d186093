#include <gtest/gtest.h>

#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "tests/frontend/ingame/ingame_fixture.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/world.h"

using namespace ingame_testing;

namespace {

std::vector<int32_t> Ids(std::initializer_list<const world_object *> objs) {
  std::vector<int32_t> ids;
  for (const world_object *o : objs)
    ids.push_back(o->ID);
  return ids;
}

// The one behaviour a command gave the unit; null when its list holds
// another number of behaviours.
behaviour *OnlyBehaviour(unit_object *unit) {
  unit_mind *mind = MindOf(*unit);
  return mind && mind->List.Count() == 1 ? mind->List.At(0) : nullptr;
}

point2d MovePoint(unit_object *unit) {
  behaviour *b = OnlyBehaviour(unit);
  EXPECT_TRUE(b && b->GetKind() == BEHAVIOUR_Move);
  return b && b->GetKind() == BEHAVIOUR_Move ? static_cast<behaviour_move *>(b)->Point : point2d();
}

TEST(Selection, RanksKeepSelectionOrderAndTheLimitIsFifteen) {
  pitch p;
  unit_object *s1 = p.Unit(TYPE_Sergeant, 0, 0);
  unit_object *plain = p.Unit(TYPE_Soldier, 20, 0);
  unit_object *medic = p.Unit(TYPE_Medic, 40, 0);
  unit_object *s2 = p.Unit(TYPE_Sergeant, 60, 0);
  for (world_object *o :
       {(world_object *)plain, (world_object *)s1, (world_object *)medic, (world_object *)s2})
    p.C->Select(o);
  EXPECT_EQ(p.C->SelectionIds(), Ids({s1, s2, medic, plain}));
  // Selecting a member again changes nothing.
  p.C->Select(s1);
  EXPECT_EQ(p.C->SelectionIds(), Ids({s1, s2, medic, plain}));
  for (int i = 0; i < 20; ++i)
    p.C->Select(p.Unit(TYPE_Soldier, 100 + 10 * i, 100));
  EXPECT_EQ(p.C->SelectionCount(), CONTROL_MaxSelection);
  EXPECT_TRUE(p.C->CheckInvariants());
}

TEST(Selection, VehiclesBuildingsAndEnemiesReplaceTheSelection) {
  pitch p;
  unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
  unit_object *b = p.Unit(TYPE_Soldier, 20, 0);
  unit_object *tank = p.MannedTank(100, 100);
  world_object *house = p.Object(TYPE_House, -200, -200, 1);
  unit_object *enemy = p.Unit(TYPE_Soldier, 300, 0, 2);
  p.C->Select(a);
  p.C->Select(b);
  p.C->Select(tank);
  EXPECT_EQ(p.C->SelectionIds(), Ids({tank}));
  p.C->Select(a);
  EXPECT_EQ(p.C->SelectionIds(), Ids({a}));
  p.C->Select(house);
  EXPECT_EQ(p.C->SelectionIds(), Ids({house}));
  p.C->ClearSelection();
  p.C->Select(enemy);
  p.C->Select(a);
  EXPECT_EQ(p.C->SelectionIds(), Ids({a}));
  // Dead, hidden and other objects are refused.
  b->Health = 0;
  p.C->Select(b);
  p.C->Select(p.Object(TYPE_Crate, 5, 5));
  EXPECT_EQ(p.C->SelectionIds(), Ids({a}));
}

TEST(Selection, RectangleTakesSoldiersBeforeVehicles) {
  pitch p;
  unit_object *soldier = p.Unit(TYPE_Soldier, 0, 0);
  unit_object *tank = p.MannedTank(10, 10);
  p.Draw();
  p.C->DragRect = {0, 0, 639, 479};
  p.C->SelectAt(false);
  EXPECT_EQ(p.C->SelectionIds(), Ids({soldier}));
  // Only tanks with crew: the first one collected alone.
  soldier->Flags |= OF_Hidden;
  unit_object *second = p.MannedTank(-10, -10);
  p.Draw();
  p.C->SelectAt(false);
  ASSERT_EQ(p.C->SelectionCount(), 1);
  EXPECT_TRUE(p.C->SelectionAt(0) == tank || p.C->SelectionAt(0) == second);
  // A click toggles the hovered unit with add.
  soldier->Flags &= ~OF_Hidden;
  p.C->DragRect = {5, 5, 5, 5};
  p.Hover(soldier);
  p.C->SelectAt(false);
  EXPECT_EQ(p.C->SelectionIds(), Ids({soldier}));
  p.C->SelectAt(true);
  EXPECT_EQ(p.C->SelectionCount(), 0);
}

TEST(Selection, HoldsNoReferenceCounts) {
  pitch p;
  unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
  const int32_t count = a->RefCount;
  p.C->Select(a);
  p.C->StoreGroup(0);
  EXPECT_EQ(a->RefCount, count);
  p.C->ClearSelection();
  p.C->ClearSelection();
  EXPECT_EQ(a->RefCount, count);
}

TEST(Groups, RemovedObjectsCountAsDeadAndAreDropped) {
  pitch p;
  unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
  unit_object *b = p.Unit(TYPE_Soldier, 20, 0);
  p.C->Select(a);
  p.C->Select(b);
  ASSERT_TRUE(p.C->StoreGroup(3));
  p.W.RemoveObject(*b);
  // The removed member is gone for every test at once ...
  EXPECT_EQ(p.C->SelectionAt(1), nullptr);
  EXPECT_TRUE(p.C->RecallGroup(3, false));
  EXPECT_EQ(p.C->SelectionIds(), Ids({a}));
  // ... and once the screen has updated, the group forgets it, so the id
  // may go to a new object after the purge.
  p.Send(MSG_Update);
  EXPECT_EQ(p.C->Group(3), Ids({a}));
  for (int i = 0; i < 40; ++i)
    p.W.Step(1);
  unit_object *newcomer = p.Unit(TYPE_Soldier, 40, 0);
  (void)newcomer;
  EXPECT_TRUE(p.C->RecallGroup(3, false));
  EXPECT_EQ(p.C->SelectionIds(), Ids({a}));
  EXPECT_TRUE(p.C->CheckInvariants());
}

TEST(Groups, SavedIdsComeBackThroughTheSelectionRules) {
  pitch p;
  unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
  unit_object *s = p.Unit(TYPE_Sergeant, 20, 0);
  p.C->Select(a);
  p.C->Select(s);
  p.C->StoreGroup(1);
  saved_selection saved = p.C->SavedGroups();
  saved.Selection.push_back(0x7FFF); // names nothing
  saved.Groups[2] = {a->ID, a->ID, 0};
  p.C->ClearSelection();
  p.C->RestoreGroups(saved);
  EXPECT_EQ(p.C->SelectionIds(), Ids({s, a}));
  EXPECT_EQ(p.C->Group(1), Ids({s, a}));
  EXPECT_EQ(p.C->Group(2), Ids({a}));
  EXPECT_TRUE(p.C->CheckInvariants());
}

// Three movers sorted by weapon range: the soldier (100), the sergeants
// (300), all in one row along y.
struct formation_case {
  const char *Name;
  int PointX, PointY;
  // Expected offsets from the point, in pixels, in sorted order.
  int Dx[3], Dy[3];
};

TEST(Commands, MoveToStandsInFormation) {
  const formation_case cases[] = {
      // Eastward: the shortest-ranged 24 px beyond, the others 24 px short
      // of the point and 24 px to either side.
      {"east", 400, 0, {24, -24, -24}, {0, 24, -24}},
      // Toward +y: a = -64, t = 192, co = 0, si = -256.
      {"south", 0, 400, {0, -24, 24}, {24, -24, -24}},
  };
  for (const formation_case &c : cases) {
    pitch p;
    unit_object *sergeant = p.Unit(TYPE_Sergeant, 0, -20);
    unit_object *soldier = p.Unit(TYPE_Soldier, 0, 0);
    unit_object *second = p.Unit(TYPE_Sergeant, 0, 20);
    for (unit_object *u : {sergeant, soldier, second})
      p.C->Select(u);
    p.C->MoveTo(point2d(fixed(c.PointX), fixed(c.PointY)));
    unit_object *sorted[3] = {soldier, sergeant, second};
    for (int i = 0; i < 3; ++i) {
      const point2d at = MovePoint(sorted[i]);
      EXPECT_EQ(at.x, fixed(c.PointX + c.Dx[i])) << c.Name << " " << i;
      EXPECT_EQ(at.y, fixed(c.PointY + c.Dy[i])) << c.Name << " " << i;
    }
  }
}

TEST(Commands, MoveOutsideTheWorldStops16PixelsInside) {
  pitch p(true);
  unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
  p.C->Select(a);
  p.C->MoveTo(point2d(fixed(5000), fixed(-5000)));
  const point2d at = MovePoint(a);
  EXPECT_EQ(at.x, p.W.Bounds.x1 - fixed(16));
  EXPECT_EQ(at.y, p.W.Bounds.y0 + fixed(16));
}

TEST(Commands, MoveAndAttackGiveTheSameWorldTwice) {
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    pitch p(true);
    unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
    unit_object *b = p.Unit(TYPE_Soldier, 30, 0);
    unit_object *enemy = p.Unit(TYPE_Soldier, 300, 300, 2);
    p.C->Select(a);
    p.C->Select(b);
    p.C->MoveTo(point2d(fixed(200), fixed(100)));
    p.W.Step(2);
    p.C->Attack(enemy->ID);
    ASSERT_EQ(OnlyBehaviour(a)->GetKind(), BEHAVIOUR_Attack);
    p.W.Step(2);
    hash = p.W.StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(Commands, TargetCommandsReachTheUnitsThatQualify) {
  pitch p;
  unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
  unit_object *medic = p.Unit(TYPE_Medic, 20, 0);
  a->Abilities &= ~CAP_Heal;
  world_object *house = p.Object(TYPE_House, 200, 200, 1);
  p.C->Select(a);
  p.C->Select(medic);
  const struct {
    void (game_controller::*Command)(int32_t);
    int32_t Target;
    int32_t KindA, KindMedic;
  } cases[] = {
      {&game_controller::EnterBuilding, house->ID, BEHAVIOUR_EnterBuilding, BEHAVIOUR_EnterBuilding},
      {&game_controller::Treat, a->ID, BEHAVIOUR_EnterBuilding, BEHAVIOUR_Treat}, // never the target itself
      {&game_controller::Attack2, house->ID, BEHAVIOUR_Attack2, BEHAVIOUR_Attack2},
  };
  for (const auto &c : cases) {
    (p.C->*c.Command)(c.Target);
    EXPECT_EQ(OnlyBehaviour(a)->GetKind(), c.KindA);
    EXPECT_EQ(OnlyBehaviour(medic)->GetKind(), c.KindMedic);
  }
  // A target that names no object gives no command.
  p.C->Attack(0x7FFF);
  EXPECT_EQ(OnlyBehaviour(a)->GetKind(), BEHAVIOUR_Attack2);
}

TEST(Commands, DownUpLaysAllDownThenStandsAllUp) {
  pitch p;
  unit_object *standing = p.Unit(TYPE_Soldier, 0, 0);
  unit_object *lying = p.Unit(TYPE_Soldier, 20, 0);
  lying->Lying = 1;
  p.C->Select(standing);
  p.C->Select(lying);
  p.C->DownUp();
  EXPECT_EQ(standing->Lying, 1);
  EXPECT_EQ(lying->Lying, 1);
  p.C->DownUp();
  EXPECT_EQ(standing->Lying, 0);
  EXPECT_EQ(lying->Lying, 0);
}

TEST(Commands, PickUpSendsTheEmptiestSoldierAndNobodyWhenAllAreFull) {
  pitch p;
  unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
  unit_object *b = p.Unit(TYPE_Soldier, 20, 0);
  a->Ammo = b->Ammo = 10;
  world_object *crate = p.Object(TYPE_Crate, 100, 100);
  p.C->Select(a);
  p.C->Select(b);
  const int32_t before = OnlyBehaviour(a) ? OnlyBehaviour(a)->GetKind() : 0;
  p.C->PickUp(crate->ID);
  EXPECT_EQ(OnlyBehaviour(a) ? OnlyBehaviour(a)->GetKind() : 0, before);
  EXPECT_NE(OnlyBehaviour(b) ? OnlyBehaviour(b)->GetKind() : 0, BEHAVIOUR_PickUp);
  b->Ammo = 3;
  p.C->PickUp(crate->ID);
  EXPECT_EQ(OnlyBehaviour(b)->GetKind(), BEHAVIOUR_PickUp);
  EXPECT_NE(OnlyBehaviour(a) ? OnlyBehaviour(a)->GetKind() : 0, BEHAVIOUR_PickUp);
}

} // namespace
