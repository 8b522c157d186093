#pragma once
// The build directory the test program belongs to: $TARMO_BINARY_DIR when
// set, else the directory above the test program's own (build/<preset>/tests).
#include <string>

namespace testing_support {

std::string BinaryDir();

} // namespace testing_support
