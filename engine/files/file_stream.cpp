#include "engine/files/file_stream.h"

#include "engine/files/archive.h"
#include "engine/files/archive_registry.h"
#include "platform/host_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The first size of a created memory block, and the unit its later growth is rounded to.
constexpr unsigned STREAM_MemoryStep = 4096;

file_stream *NewStream(unsigned char kind) {
  auto *s = new (std::nothrow) file_stream;
  if (s) s->Kind = kind;
  return s;
}

enum archive_use { ARCHIVE_Read, ARCHIVE_Write };

// The archive of that name for one operation: the registered one (with a
// reference added) or a private one the caller closes. Opening an archive
// that is not there creates an empty one, which only writing may do: for
// reading and deleting a missing archive is none.
archive *TakeArchive(const char *archiveName, bool *registered, archive_use use) {
  if (archive *a = AcquireRegisteredArchive(archiveName)) {
    *registered = true;
    return a;
  }
  *registered = false;
  if (use == ARCHIVE_Read && !platform::HostExists(archiveName)) return nullptr;
  return new (std::nothrow) archive(archiveName);
}

// The counterpart of TakeArchive: the flag it set must come back unchanged, since it decides
// between dropping a reference and deleting the object.
void GiveBackArchive(archive *a, bool registered) {
  if (registered)
    ReleaseRegisteredArchive(a);
  else
    delete a;
}

// Takes over the caller's claim on the archive: without memory for the stream it gives the archive
// back itself, so callers return the result directly. Passing written as true makes the close
// flush even an entry that never received a byte.
file_stream *EntryStream(archive *a, bool registered, archive_entry *entry, bool written) {
  file_stream *s = NewStream(STREAM_Entry);
  if (!s) {
    GiveBackArchive(a, registered);
    return nullptr;
  }
  a->HoldEntry(entry);
  s->Archive = a;
  s->Registered = registered;
  s->Entry = entry;
  s->Written = written;
  return s;
}

// Owns the handle from here on, closing it when no stream can be made.
file_stream *DiskStream(int handle) {
  file_stream *s = NewStream(STREAM_Disk);
  if (!s) {
    platform::HostClose(handle);
    return nullptr;
  }
  s->Handle = handle;
  return s;
}

// Copies `text` up to its first '.' (or its end) to out, within `room`
// bytes; answers the bytes written.
std::size_t AppendStem(char *out, std::size_t room, const char *text) {
  std::size_t n = 0;
  if (!text) return 0;
  while (text[n] && text[n] != '.')
    ++n;
  // Cut silently: the caller learns of it only through the smaller count.
  if (n > room) n = room;
  std::memcpy(out, text, n);
  return n;
}

std::string Stem(const char *text) {
  if (!text) return {};
  const char *dot = std::strchr(text, '.');
  return dot ? std::string(text, dot) : std::string(text);
}

} // namespace

file_stream *FileOpen(const char *path, const char *archiveName, unsigned mode) {
  mode &= 3;
  if (mode != FILE_ArchiveOnly && path) {
    // Reading needs no write access: read-only data opens as well.
    int handle = platform::HostOpen(path, platform::HOST_Read);
    if (handle >= 0) return DiskStream(handle);
  }
  if (mode != FILE_DiskOnly && archiveName && path) {
    bool registered;
    archive *a = TakeArchive(archiveName, &registered, ARCHIVE_Read);
    if (a) {
      if (archive_entry *e = a->OpenEntry(MakeEntryName(path).c_str()))
        return EntryStream(a, registered, e, false);
      GiveBackArchive(a, registered);
    }
  }
  return nullptr;
}

file_stream *FileOpenInMemory(const char *path, const char *archiveName, unsigned mode) {
  file_stream *source = FileOpen(path, archiveName, mode);
  if (!source) return nullptr;
  file_stream *s = NewStream(STREAM_Memory);
  const unsigned size = FileSize(source);
  // An empty file still gets a one-byte block, while Capacity below stays 0, so the first write to
  // it allocates a real one.
  if (s) s->Block.reset(new (std::nothrow) unsigned char[size ? size : 1]);
  const bool ok = s && s->Block && (size == 0 || FileRead(source, s->Block.get(), size));
  // FileClose stands first so that the source is closed even when the read failed. The stream
  // closed next may be null, which FileClose accepts.
  if (!FileClose(source) || !ok) {
    FileClose(s);
    return nullptr;
  }
  // Position is still 0, because the data went straight into the block and not through FileWrite.
  s->Size = s->Capacity = size;
  return s;
}

file_stream *FileCreate(const char *path, const char *archiveName, unsigned mode) {
  mode &= 3;
  if (mode != FILE_DiskOnly && archiveName && path) {
    bool registered;
    archive *a = TakeArchive(archiveName, &registered, ARCHIVE_Write);
    if (a) {
      if (archive_entry *e = a->CreateEntry(MakeEntryName(path).c_str(), 0, true))
        return EntryStream(a, registered, e, true);
      GiveBackArchive(a, registered);
    }
  }
  if (mode != FILE_ArchiveOnly && path) {
    int handle = platform::HostOpen(path, platform::HOST_CreateAlways);
    if (handle >= 0) return DiskStream(handle);
  }
  // Reached only after both the archive and the disk failed or could not be tried.
  if (mode == FILE_AnywhereOrMemory) {
    file_stream *s = NewStream(STREAM_Memory);
    if (!s) return nullptr;
    s->Block.reset(new (std::nothrow) unsigned char[STREAM_MemoryStep]);
    if (!s->Block) {
      delete s;
      return nullptr;
    }
    s->Capacity = STREAM_MemoryStep;
    return s;
  }
  return nullptr;
}

bool FileClose(file_stream *stream) {
  if (!stream) return true;
  bool ok = true;
  switch (stream->Kind) {
  case STREAM_Entry:
    // The flush comes before the entry and archive are given back, as a private archive is deleted
    // there. A failed flush still releases everything, and the stream is gone whatever the answer.
    if (stream->Written) ok = stream->Archive->Flush();
    stream->Archive->ReleaseEntry(stream->Entry);
    GiveBackArchive(stream->Archive, stream->Registered);
    break;
  case STREAM_Disk:
    ok = platform::HostClose(stream->Handle);
    break;
  case STREAM_Memory:
    break;
  default:
    ok = false;
  }
  delete stream;
  return ok;
}

bool FileReadOther(file_stream *stream, void *dst, unsigned n) {
  if (!stream) return false;
  switch (stream->Kind) {
  case STREAM_Entry:
    return stream->Archive->ReadEntry(stream->Entry, dst, n) == n;
  case STREAM_Disk:
    return platform::HostRead(stream->Handle, dst, n) == static_cast<long long>(n);
  }
  return false;
}

bool FileWrite(file_stream *stream, const void *src, unsigned n) {
  if (!stream) return false;
  switch (stream->Kind) {
  case STREAM_Entry:
    if (!stream->Archive->WriteEntry(stream->Entry, src, n)) return false;
    // Also marks an entry that came from FileOpen, so that its close flushes too.
    stream->Written = true;
    return true;
  case STREAM_Disk:
    return platform::HostWrite(stream->Handle, src, n);
  case STREAM_Memory: {
    std::uint64_t end = std::uint64_t(stream->Position) + n;
    if (end > stream->Capacity) {
      // Rounds up to a step strictly above end: 4097 gives 8192, and 8192 gives 12288. From a
      // capacity of 8192, an end of 8193 also gives 12288, but doubling then raises it to 16384.
      // An end of 0xFFFFF000 or more is refused, as Capacity has 32 bits.
      std::uint64_t grown = end / STREAM_MemoryStep * STREAM_MemoryStep + STREAM_MemoryStep;
      if (grown > 0xFFFFFFFFu) return false;
      // At least twice the old block, so that a record written a field at
      // a time into a growing stream costs time in proportion to its size.
      grown = std::max<std::uint64_t>(grown, std::min<std::uint64_t>(2ull * stream->Capacity, 0xFFFFF000u));
      std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[grown]);
      // The old block is still in place here, so a failed write leaves the stream as it was.
      if (!block) return false;
      std::memcpy(block.get(), stream->Block.get(), stream->Size);
      stream->Block = std::move(block);
      stream->Capacity = static_cast<unsigned>(grown);
    }
    std::memcpy(stream->Block.get() + stream->Position, src, n);
    stream->Position = static_cast<unsigned>(end);
    // Writing after a seek back patches the data and keeps what follows.
    if (stream->Position > stream->Size) stream->Size = stream->Position;
    return true;
  }
  }
  return false;
}

unsigned FileSize(file_stream *stream) {
  if (!stream) return 0;
  switch (stream->Kind) {
  case STREAM_Entry:
    return stream->Entry->UncompressedSize;
  case STREAM_Disk: {
    std::uint64_t size = 0;
    if (!platform::HostSize(stream->Handle, &size)) return 0;
    // Larger files report the highest 32-bit value instead of a wrapped, small one.
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(size);
  }
  case STREAM_Memory:
    return stream->Size;
  }
  return 0;
}

bool FileSeek(file_stream *stream, unsigned pos) {
  if (!stream) return false;
  switch (stream->Kind) {
  case STREAM_Entry:
    return stream->Archive->SeekEntry(stream->Entry, pos);
  case STREAM_Disk:
    return platform::HostSeek(stream->Handle, pos);
  case STREAM_Memory:
    // The end itself is allowed, so that writing can continue there.
    if (pos > stream->Size) return false;
    stream->Position = pos;
    return true;
  }
  return false;
}

bool FileGetTime(file_stream *stream, FILETIME *out) {
  if (!stream || !out) return false;
  switch (stream->Kind) {
  case STREAM_Entry:
    *out = EntryFileTime(stream->Entry->Time, stream->Entry->Date);
    return true;
  case STREAM_Disk:
    return platform::HostWriteTime(stream->Handle, out);
  }
  return false;
}

// With an archive name the disk file is never touched, even when the archive is missing.
bool FileDelete(const char *path, const char *archiveName) {
  if (!path) return false;
  if (!archiveName) return platform::HostDelete(path);
  bool registered;
  archive *a = TakeArchive(archiveName, &registered, ARCHIVE_Read);
  if (!a) return false;
  bool ok = a->DeleteEntry(MakeEntryName(path).c_str());
  a->Flush();
  GiveBackArchive(a, registered);
  return ok;
}

// One byte is set aside for the terminator, and each part gets what the earlier ones left. With
// outSize 8, "units.tls" and "txt" give "units.t".
char *MakeFileName(const char *name, const char *ext, char *out, std::size_t outSize) {
  if (!out || outSize == 0) return out;
  std::size_t room = outSize - 1;
  std::size_t n = AppendStem(out, room, name);
  if (n < room) out[n++] = '.';
  n += AppendStem(out + n, room - n, ext);
  out[n] = '\0';
  return out;
}

// Unlike name and ext, dir is copied whole, dots included. A null dir still leaves the leading
// backslash.
char *MakeFilePath(const char *dir, const char *name, const char *ext, char *out, std::size_t outSize) {
  if (!out || outSize == 0) return out;
  std::size_t room = outSize - 1;
  std::size_t n = 0;
  if (dir) {
    n = std::strlen(dir);
    if (n > room) n = room;
    std::memcpy(out, dir, n);
  }
  if (n < room) out[n++] = '\\';
  n += AppendStem(out + n, room - n, name);
  if (n < room) out[n++] = '.';
  n += AppendStem(out + n, room - n, ext);
  out[n] = '\0';
  return out;
}

// Nothing is cut to a size here; a null part counts as empty, so a null name with "txt" gives
// ".txt".
std::string MakeFileName(const char *name, const char *ext) {
  return Stem(name) + "." + Stem(ext);
}

std::string MakeFilePath(const char *dir, const char *name, const char *ext) {
  return std::string(dir ? dir : "") + "\\" + Stem(name) + "." + Stem(ext);
}

// The result points into the caller's string and lives no longer than it; "a\b/c.txt" gives
// "b/c.txt".
const char *FileNamePart(const char *path) {
  if (!path) return path;
  const char *slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}
