/*
 * Translates the header fields that ZIP records share to and from an entry, and writes local
 * headers. Reading and writing must agree on order and widths: five 16-bit values, then three
 * 32-bit ones, 5*2 + 3*4 = 22 bytes.
 */
#include "engine/files/archive_records.h"

void GetSharedFields(archive_entry &e, const unsigned char *p) {
  e.VersionNeeded = GetU16(p);
  e.Flags = GetU16(p + 2);
  e.Method = GetU16(p + 4);
  e.Time = GetU16(p + 6);
  e.Date = GetU16(p + 8);
  e.Crc = GetU32(p + 10);
  e.CompressedSize = GetU32(p + 14);
  e.UncompressedSize = GetU32(p + 18);
}

void PutSharedFields(archive_writer &out, const archive_entry &e) {
  out.Put16(e.VersionNeeded);
  out.Put16(e.Flags);
  out.Put16(e.Method);
  out.Put16(e.Time);
  out.Put16(e.Date);
  out.Put32(e.Crc);
  out.Put32(e.CompressedSize);
  out.Put32(e.UncompressedSize);
}

void PutLocalHeader(archive_writer &out, const archive_entry &e, const std::string &extra) {
  out.Put32(SIG_Local);
  PutSharedFields(out, e);
  out.Put16(static_cast<std::uint16_t>(e.Name.size()));
  // The length comes from the argument because the entry's own Extra may still differ.
  out.Put16(static_cast<std::uint16_t>(extra.size()));
  out.Write(e.Name.data(), e.Name.size());
  out.Write(extra.data(), extra.size());
}
