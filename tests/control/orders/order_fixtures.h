#pragma once
// Record checks of the unit control tests, the same as the world tests':
// bytes written by a writer, read back by a reader, every shortened copy of
// a record refused, a word of a record spoiled.
#include "tests/world/world_fixtures.h"

namespace order_fixtures {

using sprite_fixtures::Put32;
using world_fixtures::BytesWritten;
using world_fixtures::ExpectEveryTruncationFails;
using world_fixtures::ReadBytes;
using world_fixtures::StreamOf;
using world_fixtures::WithWord;

} // namespace order_fixtures
