#pragma once
// Data compiled into the program, found by type and id.
#include <cstddef>

enum : int {
  RESOURCE_InterfaceTexts = 102, // of type "TEXT_STRINGS"
};

// The bytes of the resource, or false when the program holds none such.
bool FindProgramResource(const char *type, int id, const unsigned char **data, std::size_t *size);
