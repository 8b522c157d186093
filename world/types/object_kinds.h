#pragma once
// The kind codes that tie the two class families of the game world together:
// every object type answers one from GetKind, every world object class one
// from its own GetKind, and the type library and the object table store the
// code before each record so that the factories can make the right class.
//
// The flags word of an object type classifies the thing:
//   bits 0-3   Class     what it is (CLASS_ below)
//   bits 4-7   Subclass  a refinement whose meaning depends on the class
//   bits 8-11  Surface   ground surface 0-15 of a ground piece
//   bit 18     TF_Hidden new objects of the type start hidden
//   bit 19     TF_Active objects of the type are ticked, can be picked and
//                        keep the frame their own logic sets
// Other bits carry no meaning.
#include <cstdint>

enum : int32_t {
  KIND_Base = 0,
  KIND_Object = 0x1000,
  KIND_Ground = 0x1100,
  KIND_Unit = 0x1200,
  KIND_UnitVariant = 0x1210,
  KIND_Vehicle = 0x1220,
  KIND_Building = 0x1300,
  KIND_Item = 0x1400,
  KIND_Particle = 0x1500,
  KIND_Emitter = 0x1510,
  KIND_Ammo = 0x1600,
  KIND_Weapon = 0x1800,
  KIND_Projectile = 0x1900,
  // Read as a vehicle type, which then answers KIND_Vehicle.
  KIND_VehicleAlias = 0x1A00,
};

// Infantry, variants and vehicles: the codes whose high byte is 0x12.
inline bool IsUnitFamily(int32_t kind) {
  return (kind & 0xFF00) == KIND_Unit;
}

enum : uint32_t {
  CLASS_Ground = 1,
  CLASS_Obstacle = 2,
  CLASS_Infantry = 3,
  CLASS_Building = 4,
  CLASS_Ammo = 5,
  CLASS_Item = 6,
  CLASS_Scenery = 7,
  CLASS_Indicator = 8,
  CLASS_Weapon = 9,
  CLASS_Projectile = 10,
  CLASS_Vehicle = 11,
};

enum : uint32_t {
  TF_ClassMask = 0xF,
  TF_SubclassMask = 0xF0,
  TF_SurfaceMask = 0xF00,
  TF_Hidden = 0x40000,
  TF_Active = 0x80000,
  // What a new type's flags word holds before its kind sets its class.
  TF_Defaults = 0x10001,
};

inline uint32_t Class(uint32_t flags) {
  return flags & TF_ClassMask;
}
inline uint32_t Subclass(uint32_t flags) {
  return (flags & TF_SubclassMask) >> 4;
}
inline uint32_t Surface(uint32_t flags) {
  return (flags & TF_SurfaceMask) >> 8;
}
// The flags' low byte, class and subclass together.
inline uint32_t ClassByte(uint32_t flags) {
  return flags & (TF_ClassMask | TF_SubclassMask);
}

// The class bytes by which a few kinds of thing are known.
enum : uint32_t {
  // Infantry of subclass 1, the class byte of every unit variant type, and
  // infantry of subclass 7: the two that can drive a vehicle.
  CLASSBYTE_Variant = CLASS_Infantry | 1u << 4,
  CLASSBYTE_Driver = CLASS_Infantry | 7u << 4,
  // Items of subclass 4 and 5: the ones a unit carries and uses.
  CLASSBYTE_UsableItem = CLASS_Item | 4u << 4,
  CLASSBYTE_UsableItem2 = CLASS_Item | 5u << 4,
  // A command indicator of subclass 4, which hiding never shows.
  CLASSBYTE_ShownIndicator = CLASS_Indicator | 4u << 4,
  // Vehicles of subclass 3 aim a turret; those of subclass 4 shuttle.
  CLASSBYTE_Turret = CLASS_Vehicle | 3u << 4,
  CLASSBYTE_Shuttle = CLASS_Vehicle | 4u << 4,
};

inline uint32_t WithClass(uint32_t flags, uint32_t c) {
  return (flags & ~TF_ClassMask) | (c & TF_ClassMask);
}
inline uint32_t WithSubclass(uint32_t flags, uint32_t s) {
  return (flags & ~TF_SubclassMask) | ((s << 4) & TF_SubclassMask);
}
inline uint32_t WithSurface(uint32_t flags, uint32_t s) {
  return (flags & ~TF_SurfaceMask) | ((s << 8) & TF_SurfaceMask);
}

// The kind of the world object class that objects of a type of this kind
// are made of: kinds that share a class answer the same code (the ground
// answers KIND_Object, the vehicle alias KIND_Vehicle); KIND_Base, weapons
// and unknown codes answer KIND_Base (no objects).
int32_t ObjectClassKind(int32_t typeKind);
