#pragma once
// All file input and output of the program: one handle type over three kinds
// of stream (an archive entry held in memory, a disk file, a growable memory
// block). A path names a file on disk and, normalised, an entry of the named
// archive; the mode (FILE_ below) says where to look. Only the two
// low bits of the mode count. A null archive name means disk only. Paths are
// Windows-style program names (platform/path_resolver.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class archive;
struct archive_entry;

// 100 ns units since 1 January 1601; later times are larger numbers.
using FILETIME = std::uint64_t;

// Where FileOpen and FileCreate look.
enum : unsigned {
  // FileOpen: disk first, then the archive; FileCreate: the archive first,
  // then disk.
  FILE_Anywhere = 0,
  FILE_ArchiveOnly = 1,
  FILE_DiskOnly = 2,
  // FileOpen: as FILE_Anywhere; FileCreate: the archive, then disk, then a
  // block of memory (the memory stream with neither path nor archive).
  FILE_AnywhereOrMemory = 3,
};

enum : unsigned char {
  STREAM_Entry = 1,  // an archive entry's working copy
  STREAM_Disk = 2,   // a host file
  STREAM_Memory = 3, // a heap block
};

struct file_stream {
  unsigned char Kind = 0;
  archive *Archive = nullptr;             // STREAM_Entry
  bool Registered = false;                // STREAM_Entry: Archive belongs to the registry
  int Handle = -1;                        // STREAM_Disk
  std::unique_ptr<unsigned char[]> Block; // STREAM_Memory
  archive_entry *Entry = nullptr;         // STREAM_Entry
  unsigned Position = 0;                  // STREAM_Memory
  bool Written = false;                   // STREAM_Entry: created or written
  unsigned Size = 0;                      // STREAM_Memory: bytes held
  unsigned Capacity = 0;                  // STREAM_Memory: size of Block
};

// Opens for reading; an archive that is not there holds nothing (it is not
// created).
file_stream *FileOpen(const char *path, const char *archiveName, unsigned mode);
// Opens for writing; a missing archive is created.
file_stream *FileCreate(const char *path, const char *archiveName, unsigned mode);
// The whole of a file opened as FileOpen does, read into a memory stream
// positioned at its start (for records read a field at a time); null when
// the file cannot be opened, read or closed.
file_stream *FileOpenInMemory(const char *path, const char *archiveName, unsigned mode);
// A null stream is a success. Closing a written archive entry rewrites the
// archive and answers whether that worked.
bool FileClose(file_stream *stream);
// True only when exactly n bytes were read.
// Memory streams are read here, the records' common case (a record's
// fields of a known size then become a few moves); the others out of line.
bool FileReadOther(file_stream *stream, void *dst, unsigned n);
inline bool FileRead(file_stream *stream, void *dst, unsigned n) {
  if (!stream || stream->Kind != STREAM_Memory) return FileReadOther(stream, dst, n);
  if (std::uint64_t(stream->Position) + n > stream->Size) return false;
  if (n) std::memcpy(dst, stream->Block.get() + stream->Position, n);
  stream->Position += n;
  return true;
}
bool FileWrite(file_stream *stream, const void *src, unsigned n);
unsigned FileSize(file_stream *stream);
// Absolute position from the start.
bool FileSeek(file_stream *stream, unsigned pos);
// The last-write time; false for memory streams.
bool FileGetTime(file_stream *stream, FILETIME *out);
// Without an archive name the disk file; in an archive the entry (a name
// the archive lacks counts as deleted; a missing archive fails).
bool FileDelete(const char *path, const char *archiveName);

// Negative when a is earlier than b, 0 when equal, positive when later.
inline int CompareFileTime(const FILETIME *a, const FILETIME *b) {
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// File names. `name` and `ext` are each taken up to their first '.', so
// "units.tls" with "txt" gives "units.txt" (a dot in a directory part cuts
// there). The output is cut to fit `outSize` bytes with its terminator.
char *MakeFileName(const char *name, const char *ext, char *out, std::size_t outSize);
// dir + "\" + the name up to its first '.' + "." + ext up to its first '.'.
char *MakeFilePath(const char *dir, const char *name, const char *ext, char *out, std::size_t outSize);
std::string MakeFileName(const char *name, const char *ext);
std::string MakeFilePath(const char *dir, const char *name, const char *ext);
// The part after the last backslash (slashes are not separators here).
const char *FileNamePart(const char *path);
