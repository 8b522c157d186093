#pragma once
// Texts by index: a UTF-16 source where every run between two double quotes
// is one entry, in order; everything outside the quotes is ignored and an
// unclosed last quote yields nothing. Escapes inside the texts (\n, \c<r g b>)
// are left for drawing. Loading appends.
#include "engine/containers/array.h"

#include <memory>

class text_table {
public:
  text_table() = default;
  ~text_table() { Clear(); }
  text_table(const text_table &) = delete;
  text_table &operator=(const text_table &) = delete;

  // The program's own resource of type "TEXT_STRINGS"; false when absent.
  bool LoadResource(int id);
  // A text file, from disk first, then the archive; false when it cannot be
  // opened or read.
  bool LoadFile(const char *path, const char *archiveName);
  // byteCount is in bytes (little-endian units); a final odd byte is ignored.
  void Parse(const char16_t *text, int byteCount);
  void ParseBytes(const unsigned char *bytes, std::size_t byteCount);
  // Null when index is past the last entry.
  const char16_t *Get(unsigned index) const;
  std::size_t Count() const { return Strings.Size(); }
  void Clear();

private:
  array<std::unique_ptr<char16_t[]>, 10> Strings;
};
