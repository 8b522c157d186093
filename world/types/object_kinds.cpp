/*
 * Folds type kinds into the kinds of their object classes: ground counts as a plain object, and
 * unlisted kinds give KIND_Base.
 */
#include "world/types/object_kinds.h"

int32_t ObjectClassKind(int32_t typeKind) {
  switch (typeKind) {
  case KIND_Object:
  case KIND_Ground:
    return KIND_Object;
  case KIND_Vehicle:
  case KIND_VehicleAlias:
    return KIND_Vehicle;
  case KIND_Unit:
  case KIND_UnitVariant:
  case KIND_Building:
  case KIND_Item:
  case KIND_Particle:
  case KIND_Emitter:
  case KIND_Ammo:
  case KIND_Projectile:
    return typeKind;
  default:
    return KIND_Base;
  }
}
