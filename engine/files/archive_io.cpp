/*
 * Moves archive bytes between host files and memory through 64 KiB buffers, and inflates entry
 * data. The reader serves requests from a buffered window of the file and refills it at the
 * current position when that lies outside. The writer gathers small pieces and has to be ended
 * with Finish, since its destructor flushes nothing. The inflater sets up its zlib state and input
 * buffer on first use and resets the state for later runs.
 */
#include "engine/files/archive_io.h"

#include "platform/host_file.h"

#include <new>

std::size_t archive_reader::Read(void *dst, std::size_t n) {
  auto *out = static_cast<unsigned char *>(dst);
  std::size_t done = 0;
  while (done < n && Pos < Size) {
    // Seek and Skip change only Pos, so a move inside the window costs no file read. With
    // BufferStart 1000, BufferFill 500 and Pos 1200, at is 200 and up to 300 bytes are copied.
    if (Pos >= BufferStart && Pos < BufferStart + BufferFill) {
      std::size_t at = static_cast<std::size_t>(Pos - BufferStart);
      std::size_t take = BufferFill - at;
      if (take > n - done) take = n - done;
      std::memcpy(out + done, Buffer.get() + at, take);
      done += take;
      Pos += take;
      continue;
    }
    std::size_t want = n - done;
    if (want >= ZIP_BufferSize) {
      // Large reads go straight to the caller's memory.
      long long got = platform::HostReadAt(Handle, Pos, out + done, want);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
      Pos += static_cast<std::uint64_t>(got);
      continue;
    }
    if (!Buffer) {
      Buffer.reset(new (std::nothrow) unsigned char[ZIP_BufferSize]);
      if (!Buffer) break;
    }
    long long got = platform::HostReadAt(Handle, Pos, Buffer.get(), ZIP_BufferSize);
    BufferStart = Pos;
    // A failed read leaves an empty window, so whatever the buffer now holds is not served for the
    // old range.
    BufferFill = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (BufferFill == 0) break;
  }
  return done;
}

void archive_writer::Write(const void *src, std::size_t n) {
  if (Fail) return;
  const auto *in = static_cast<const unsigned char *>(src);
  // Counted on acceptance, so Tell includes bytes still in the buffer and can serve as a record's
  // file offset.
  Written += n;
  if (!Buffer) {
    Buffer.reset(new (std::nothrow) unsigned char[ZIP_BufferSize]);
    if (!Buffer) {
      Fail = !platform::HostWrite(Handle, in, n);
      return;
    }
  }
  while (n > 0) {
    // Only an empty buffer may be bypassed, or older bytes would land after newer ones. With Fill
    // 65000 and n 70000, 536 bytes complete the buffer, which is written out, and the other 69464
    // go directly.
    if (Fill == 0 && n >= ZIP_BufferSize) {
      Fail = !platform::HostWrite(Handle, in, n);
      return;
    }
    std::size_t take = ZIP_BufferSize - Fill;
    if (take > n) take = n;
    std::memcpy(Buffer.get() + Fill, in, take);
    Fill += take;
    in += take;
    n -= take;
    if (Fill == ZIP_BufferSize) {
      if (!platform::HostWrite(Handle, Buffer.get(), Fill)) {
        Fail = true;
        return;
      }
      Fill = 0;
    }
  }
}

bool archive_writer::Finish() {
  if (!Fail && Fill > 0) {
    Fail = !platform::HostWrite(Handle, Buffer.get(), Fill);
    Fill = 0;
  }
  return !Fail;
}

entry_inflater::~entry_inflater() {
  if (Ready) inflateEnd(&Z);
}

unsigned char *entry_inflater::Buffer() {
  if (!Input) Input.reset(new (std::nothrow) unsigned char[ZIP_InputSize]);
  return Input.get();
}

bool entry_inflater::Run(int handle, std::uint64_t offset, std::uint32_t packed, const unsigned char *early,
                         std::size_t earlyLength, unsigned char *out, std::uint32_t size) {
  if (!Buffer()) return false;
  if (!Ready) {
    // Negative window bits select raw deflate, without zlib header or checksum, with a 32 KiB
    // window.
    if (inflateInit2(&Z, -15) != Z_OK) return false;
    Ready = true;
  } else if (inflateReset(&Z) != Z_OK) {
    return false;
  }
  // The early part may reach past the entry's data; without this limit the subtraction for left
  // would wrap around.
  if (earlyLength > packed) earlyLength = packed;
  Z.next_in = const_cast<unsigned char *>(early);
  Z.avail_in = static_cast<uInt>(earlyLength);
  Z.next_out = out;
  Z.avail_out = size;
  offset += earlyLength;
  std::uint32_t left = packed - static_cast<std::uint32_t>(earlyLength);
  for (;;) {
    if (Z.avail_in == 0) {
      if (left == 0) return false; // the stream goes on past its packed size
      std::size_t take = left < ZIP_InputSize ? left : ZIP_InputSize;
      if (platform::HostReadAt(handle, offset, Input.get(), take) != static_cast<long long>(take))
        return false;
      offset += take;
      left -= static_cast<std::uint32_t>(take);
      Z.next_in = Input.get();
      Z.avail_in = static_cast<uInt>(take);
    }
    // All the output room is there, so each call may finish the stream;
    // zlib then keeps no copy of the output in its window.
    int rc = inflate(&Z, Z_FINISH);
    if (rc == Z_STREAM_END) {
      Z.avail_in = 0;
      return Z.total_out == size;
    }
    // With Z_FINISH, zlib gives this code when the input runs out before the stream's end, so it
    // is no error while packed bytes remain.
    if (rc == Z_BUF_ERROR && Z.avail_in == 0 && Z.avail_out > 0 && left > 0) continue; // wants more input
    if (rc != Z_OK) {
      Z.avail_in = 0;
      return false; // damaged data, or more output than the stated size
    }
  }
}
