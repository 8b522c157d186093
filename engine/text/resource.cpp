/*
 * Looks up compiled-in data by type and id. The interface texts are the one entry; otherwise the
 * answer is false and the outputs stay untouched.
 */
#include "engine/text/resource.h"

#include <cstring>

// Made by the build from data/texts/interface_texts.txt.
extern const unsigned char InterfaceTexts[];
extern const std::size_t InterfaceTextsSize;

bool FindProgramResource(const char *type, int id, const unsigned char **data, std::size_t *size) {
  if (type && std::strcmp(type, "TEXT_STRINGS") == 0 && id == RESOURCE_InterfaceTexts) {
    *data = InterfaceTexts;
    *size = InterfaceTextsSize;
    return true;
  }
  return false;
}
