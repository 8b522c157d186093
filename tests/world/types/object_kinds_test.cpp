/*
 * Checks the plain functions that sort type kinds and pack the low bits of a type's flags. They
 * keep no state, so each test is a table or a short chain of calls on one value.
 */
#include "world/types/object_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectKinds, KindsThatShareAnObjectClassAnswerOneCode) {
  struct kind_case {
    int32_t Type;
    int32_t Object;
  } cases[] = {
      {KIND_Base, KIND_Base},
      {KIND_Object, KIND_Object},
      {KIND_Ground, KIND_Object},
      {KIND_Unit, KIND_Unit},
      {KIND_UnitVariant, KIND_UnitVariant},
      {KIND_Vehicle, KIND_Vehicle},
      {KIND_VehicleAlias, KIND_Vehicle},
      {KIND_Building, KIND_Building},
      {KIND_Item, KIND_Item},
      {KIND_Particle, KIND_Particle},
      {KIND_Emitter, KIND_Emitter},
      {KIND_Ammo, KIND_Ammo},
      {KIND_Weapon, KIND_Base},
      {KIND_Projectile, KIND_Projectile},
      {0x1700, KIND_Base},
      {-1, KIND_Base},
  };
  // Codes that are no kind, 0x1700 and -1, fall back to KIND_Base, the same answer a weapon gets.
  for (const kind_case &c : cases)
    EXPECT_EQ(ObjectClassKind(c.Type), c.Object) << std::hex << c.Type;
}

TEST(ObjectKinds, UnitFamilyIsTheHighByte) {
  EXPECT_TRUE(IsUnitFamily(KIND_Unit));
  EXPECT_TRUE(IsUnitFamily(KIND_UnitVariant));
  EXPECT_TRUE(IsUnitFamily(KIND_Vehicle));
  // The alias shares the vehicle's object class but not its high byte, so the two functions
  // disagree about it.
  EXPECT_FALSE(IsUnitFamily(KIND_VehicleAlias));
  EXPECT_FALSE(IsUnitFamily(KIND_Building));
  EXPECT_FALSE(IsUnitFamily(KIND_Object));
}

TEST(ObjectKinds, FlagFieldsStayInTheirBits) {
  // The twelve low bits start full, so a setter that did not clear its field first would leave old
  // bits in it. TF_Active lies above them and must survive.
  uint32_t flags = TF_Active | 0xFFFu;
  EXPECT_EQ(Class(flags), 0xFu);
  flags = WithClass(flags, CLASS_Infantry);
  flags = WithSubclass(flags, 5);
  flags = WithSurface(flags, 0x12); // only four bits fit
  EXPECT_EQ(Class(flags), CLASS_Infantry);
  EXPECT_EQ(Subclass(flags), 5u);
  EXPECT_EQ(Surface(flags), 2u);
  EXPECT_EQ(flags & ~0xFFFu, TF_Active);
  EXPECT_EQ(Class(TF_Defaults), 1u);
  // The mask leaves bits 8 to 11 in, so this also shows that they are clear by default.
  EXPECT_EQ(TF_Defaults & ~0xFFu, 0x10000u);
}

} // namespace
