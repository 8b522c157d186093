#pragma once
// The record layouts of ZIP files (little-endian): signatures, sizes and the
// header fields that local and central headers share.
#include "engine/files/archive.h"

#include <cstdint>
#include <string>

constexpr std::uint32_t SIG_Local = 0x04034B50;
constexpr std::uint32_t SIG_Central = 0x02014B50;
constexpr std::uint32_t SIG_End = 0x06054B50;
constexpr std::size_t ZIP_LocalHeader = 30;
constexpr std::size_t ZIP_CentralHeader = 46;
constexpr std::size_t ZIP_EndRecord = 22;

// The 22 bytes from "version needed" to the uncompressed size: at offset 4
// of a local header, 6 of a central header.
void GetSharedFields(archive_entry &e, const unsigned char *p);
void PutSharedFields(archive_writer &out, const archive_entry &e);
// A local header with the given extra field, name and extra included.
void PutLocalHeader(archive_writer &out, const archive_entry &e, const std::string &extra);
