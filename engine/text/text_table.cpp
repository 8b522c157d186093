/*
 * Cuts UTF-16 bytes into their quoted runs and keeps each as its own zero-terminated array.
 * LoadResource, LoadFile and Parse all end in ParseBytes, which appends to Strings, so a second
 * load continues the indices of the first.
 */
#include "engine/text/text_table.h"

#include "engine/files/file_stream.h"
#include "engine/little_endian.h"
#include "engine/text/resource.h"

#include <new>

namespace {
char16_t UnitAt(const unsigned char *bytes, std::size_t i) {
  return static_cast<char16_t>(GetU16(bytes + 2 * i));
}
} // namespace

bool text_table::LoadResource(int id) {
  const unsigned char *data = nullptr;
  std::size_t size = 0;
  if (!FindProgramResource("TEXT_STRINGS", id, &data, &size)) return false;
  ParseBytes(data, size);
  return true;
}

bool text_table::LoadFile(const char *path, const char *archiveName) {
  file_stream *f = FileOpen(path, archiveName, FILE_Anywhere);
  if (!f) return false;
  unsigned size = FileSize(f);
  // Running out of memory becomes a false result after the file is closed, not an exception that
  // would skip FileClose.
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size ? size : 1]);
  bool ok = bytes && (size == 0 || FileRead(f, bytes.get(), size));
  FileClose(f);
  if (ok) ParseBytes(bytes.get(), size);
  return ok;
}

void text_table::Parse(const char16_t *text, int byteCount) {
  if (text && byteCount > 0)
    ParseBytes(reinterpret_cast<const unsigned char *>(text), static_cast<std::size_t>(byteCount));
}

// Example: "ab" x "c" has quotes at units 0 and 3, giving length 2, then goes on at unit 4 and
// finds "c". An empty pair of quotes still makes an entry and takes an index.
void text_table::ParseBytes(const unsigned char *bytes, std::size_t byteCount) {
  if (!bytes) return;
  std::size_t units = byteCount / 2;
  for (std::size_t i = 0; i < units; ++i) {
    if (UnitAt(bytes, i) != u'"') continue;
    std::size_t end = i + 1;
    while (end < units && UnitAt(bytes, end) != u'"')
      ++end;
    if (end >= units) return; // an unclosed quote at the end
    std::size_t length = end - i - 1;
    std::unique_ptr<char16_t[]> s(new (std::nothrow) char16_t[length + 1]);
    // Entries stored before a failed allocation stay in the table.
    if (!s) return;
    for (std::size_t k = 0; k < length; ++k)
      s[k] = UnitAt(bytes, i + 1 + k);
    s[length] = 0;
    if (!Strings.PushBack(std::move(s))) return;
    // Moves to the closing quote, which the loop then steps over; otherwise it would open the next
    // entry.
    i = end;
  }
}

// The table keeps ownership; the pointer is good until Clear or the table's end.
const char16_t *text_table::Get(unsigned index) const {
  return index < Strings.Size() ? Strings[index].get() : nullptr;
}

void text_table::Clear() {
  Strings.Free();
}
