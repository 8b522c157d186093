#pragma once
// Buffered little-endian access to archive files through host handles: a
// reader with its own position (reads never move the handle) and an
// append-only writer that counts what it wrote.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <zlib.h>

#include "engine/little_endian.h"

class archive_reader {
public:
  archive_reader(int handle, std::uint64_t length) : Handle(handle), Size(length) {}
  archive_reader(const archive_reader &) = delete;
  archive_reader &operator=(const archive_reader &) = delete;

  std::uint64_t Tell() const { return Pos; }
  std::uint64_t Length() const { return Size; }
  void Seek(std::uint64_t pos) { Pos = pos; }
  void Skip(std::uint64_t n) { Pos += n; }
  // Copies up to n bytes; answers the count (short at the end of the file).
  std::size_t Read(void *dst, std::size_t n);
  bool ReadAll(void *dst, std::size_t n) { return Read(dst, n) == n; }

private:
  static constexpr std::size_t ZIP_BufferSize = 65536;
  int Handle;
  std::uint64_t Size;
  std::uint64_t Pos = 0;
  std::unique_ptr<unsigned char[]> Buffer;
  std::uint64_t BufferStart = 0;
  std::size_t BufferFill = 0;
};

class archive_writer {
public:
  explicit archive_writer(int handle) : Handle(handle) {}
  archive_writer(const archive_writer &) = delete;
  archive_writer &operator=(const archive_writer &) = delete;

  std::uint64_t Tell() const { return Written; }
  bool Failed() const { return Fail; }
  void Write(const void *src, std::size_t n);
  void Put16(std::uint16_t v) {
    unsigned char b[2];
    PutU16(b, v);
    Write(b, 2);
  }
  void Put32(std::uint32_t v) {
    unsigned char b[4];
    PutU32(b, v);
    Write(b, 4);
  }
  // Writes out what is buffered; false when any write failed.
  bool Finish();

private:
  static constexpr std::size_t ZIP_BufferSize = 65536;
  int Handle;
  std::unique_ptr<unsigned char[]> Buffer;
  std::size_t Fill = 0;
  std::uint64_t Written = 0;
  bool Fail = false;
};

// Raw inflate of one entry's stream, reading it from the file piece by piece;
// the stream state is kept between entries.
class entry_inflater {
public:
  entry_inflater() = default;
  ~entry_inflater();
  entry_inflater(const entry_inflater &) = delete;
  entry_inflater &operator=(const entry_inflater &) = delete;

  static constexpr std::size_t ZIP_InputSize = 65536;
  // The input buffer (ZIP_InputSize bytes), or null without memory. A caller
  // may read the start of a stream into it and pass that part as `early`.
  unsigned char *Buffer();
  // Inflates the `packed` bytes at `offset`, of which the first `earlyLength`
  // are already at `early`, into exactly `size` bytes; false unless the
  // deflate stream ends exactly there, within its packed bytes.
  bool Run(int handle, std::uint64_t offset, std::uint32_t packed, const unsigned char *early,
           std::size_t earlyLength, unsigned char *out, std::uint32_t size);

private:
  z_stream Z{};
  bool Ready = false;
  std::unique_ptr<unsigned char[]> Input;
};
