#pragma once
// Object types and world objects with every field set, for the world tests
// and for the seeds of the world's record fuzzers.
#include <cstdint>

class object_type;
class world_object;
class object_world;

namespace world_fixtures {

// An object type with every field set: sizes, hot spot, flags, sounds, a
// worker, two frames described and animations of all three kinds.
void FillType(object_type &t, int32_t typeId = 42);

// An object of the type with every field set, effects included: the
// object is initialised in the world, then given an id, a count, flags,
// a frame, a side, a name and one effect track.
void FillObject(world_object &o, object_type &type, object_world &world);

} // namespace world_fixtures
