#pragma once
// What the effect, key and track records share beside the program's record
// kit (engine/files/record_io.h): the check that another effect is of this
// one's exact class.
#include <typeinfo>

#include "engine/files/record_io.h"

// The other object as this one's exact class, or null.
template <typename T, typename U> const T *SameClass(const T &self, const U &other) {
  return typeid(self) == typeid(other) ? static_cast<const T *>(&other) : nullptr;
}
