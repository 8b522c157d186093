#pragma once
// CRC-32 of the ZIP format (the same values as zlib's crc32), computed with
// carry-less multiplication where the processor has it.
#include <cstddef>
#include <cstdint>

std::uint32_t Crc32(std::uint32_t crc, const void *data, std::size_t n);
