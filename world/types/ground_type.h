#pragma once
// A ground piece's type (KIND_Ground): a tile of the map's ground that
// draws the terrain and tells the path finder what each quarter of the tile
// costs to cross. Its objects are plain world objects.
//
// Record (little-endian): u32 version 1, the object_type record, u8 Extra,
// u8 x 4 the quarters' passability classes in the order (qx, qy) = (0, 0),
// (0, 1), (1, 0), (1, 1).
#include <cstdint>

#include "world/types/object_type.h"

// Passability classes and surfaces run from 0 to this.
constexpr uint8_t GROUND_MaxClass = 15;

// The path cost of a passability class or a ground surface: blocked for 5,
// 6 and 15, free for every other; 0 outside 0..GROUND_MaxClass.
int32_t PassabilityCost(uint32_t cls);

class ground_type : public family_kind<ground_type, KIND_Ground, object_type> {
public:
  int Write(file_stream &f) const override;
  // RES_Ok, RES_Version for another version, RES_Fail for a short record, a
  // failing object type record or a quarter class above GROUND_MaxClass.
  int Read(file_stream &f) override;
  void SetDefaults() override;

  // The cost of the quarter (qx, qy) of the tile; 0 when qx or qy is not 0
  // or 1.
  int32_t GetQuarterCost(int qx, int qy) const;

  // Kept, copied and saved; nothing reads it.
  uint8_t Extra = 191;
  uint8_t Quarters[4] = {};
};
