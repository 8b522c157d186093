#pragma once
// Where the test program's sources and build tree are: $TARMO_SOURCE_DIR
// and $TARMO_BINARY_DIR when set, else the trees it was built from.
#include <string>

namespace testing_support {

std::string SourceDir();
std::string BinaryDir();

} // namespace testing_support
