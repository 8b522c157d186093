#include "graphics/sprites/sprite_array.h"

#include <string>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/images/image_loader.h"
#include "graphics/load_progress.h"
#include "platform/host_file.h"

namespace {

// Divisor with which ReadDesc bounds the count: a file of 1000 bytes can claim at most 10
// descriptors.
constexpr uint32_t SPR_SmallestDescriptor = 92;

// Each sprite's step fills 100 / count percent of the caller's range.
class sprite_step : public progress_range {
public:
  sprite_step(load_progress *progress, std::size_t count) : progress_range(progress, 100.0f / float(count)) {}
};

// Closes a stream on every way out.
class stream_guard {
public:
  explicit stream_guard(file_stream *f) : F(f) {}
  ~stream_guard() { FileClose(F); }
  // Closes now and answers how that went.
  bool Close() {
    bool ok = FileClose(F);
    // Cleared so that the destructor does not close the same stream a second time.
    F = nullptr;
    return ok;
  }
  // A copied guard would close the stream twice.
  stream_guard(const stream_guard &) = delete;
  stream_guard &operator=(const stream_guard &) = delete;

private:
  file_stream *F;
};

} // namespace

// Stores a description only; the pixels come later from CreateBitData or ReadBits.
int sprite_array::Add(const char *name, uint8_t flags, int srcX, int srcY, int width, int height,
                      uint32_t key) {
  sprite s;
  s.Init(name, width, height, srcX, srcY, flags, key, false);
  int index = int(Sprites.Size());
  if (!Sprites.PushBack(s)) {
    LogPrint(LOG_Error, "sprite_array::Add : out of memory (FileName = %s)", s.FileName);
    return -1;
  }
  return index;
}

int sprite_array::WriteDesc(file_stream *f) const {
  if (!WriteU32(f, 1) || !WriteU32(f, uint32_t(Sprites.Size()))) return RES_Fail;
  for (const sprite &s : Sprites)
    if (s.WriteDesc(f) != RES_Ok) return RES_Fail;
  return RES_Ok;
}

int sprite_array::ReadDesc(file_stream *f) {
  // The old sprites are dropped before anything is read, so a failure leaves the array empty or
  // holding just the descriptors read so far.
  Sprites.Free();
  uint32_t version, count;
  if (!ReadU32(f, version)) return RES_Fail;
  if (version != 1) return RES_Version;
  if (!ReadU32(f, count)) return RES_Fail;
  // Checked before Reserve, so that a damaged count cannot ask for a huge amount of memory.
  if (count > FileSize(f) / SPR_SmallestDescriptor) {
    LogPrint(LOG_Error, "sprite_array::ReadDesc : %u descriptors cannot fit in %u bytes", count, FileSize(f));
    return RES_Fail;
  }
  Sprites.Reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    sprite s;
    if (s.ReadDesc(f) != RES_Ok) {
      LogPrint(LOG_Error, "sprite_array::ReadDesc : descriptor %u of %u unreadable", i, count);
      return RES_Fail;
    }
    if (!Sprites.PushBack(s)) return RES_NoMemory;
  }
  return RES_Ok;
}

int sprite_array::WriteBits(file_stream *f, load_progress *progress) const {
  if (!WriteU32(f, 1) || !WriteU32(f, uint32_t(Sprites.Size()))) return RES_Fail;
  for (const sprite &s : Sprites) {
    sprite_step step(progress, Sprites.Size());
    int r = s.WriteBits(f);
    if (r != RES_Ok) return r;
  }
  return RES_Ok;
}

int sprite_array::ReadBits(file_stream *f, load_progress *progress) {
  uint32_t version, count;
  if (!ReadU32(f, version)) return RES_Fail;
  if (version != 1) return RES_Version;
  if (!ReadU32(f, count)) return RES_Fail;
  if (count != Sprites.Size()) {
    LogPrint(LOG_Error, "sprite_array::ReadBits : %u records for %u sprites", count,
             unsigned(Sprites.Size()));
    return RES_Fail;
  }
  for (sprite &s : Sprites) {
    sprite_step step(progress, Sprites.Size());
    int r = s.ReadBits(f);
    if (r != RES_Ok) return r;
  }
  return RES_Ok;
}

int sprite_array::CreateBitData(const char *sourceArchive, const graphics_services &uses) {
  for (sprite &s : Sprites) {
    sprite_step step(uses.Progress, Sprites.Size());
    int r = s.CreateBitData(sourceArchive, uses.Images);
    if (r != RES_Ok) {
      LogPrint(LOG_Error, "Error: sprite::CreateBitData() : FileName = %s", s.FileName);
      CloseSourceImages(uses.Images);
      return r;
    }
  }
  CloseSourceImages(uses.Images);
  return RES_Ok;
}

int sprite_array::FreeBitData() {
  for (sprite &s : Sprites)
    s.FreeBitData();
  return RES_Ok;
}

// Compares the version, the count and the file times, not the descriptors themselves: a changed
// crop rectangle or key alone does not make the file stale.
int sprite_array::IsBitsFileFresh(const char *bitsFile, const char *archive,
                                  const char *sourceArchive) const {
  file_stream *f = FileOpen(bitsFile, archive, FILE_Anywhere);
  if (!f) return RES_Fail;
  stream_guard guard(f);
  FILETIME bitsTime;
  uint32_t version, count;
  if (!FileGetTime(f, &bitsTime) || !ReadU32(f, version) || !ReadU32(f, count)) return RES_Fail;
  if (version != 1 || count != Sprites.Size()) return RES_Fail;
  for (const sprite &s : Sprites) {
    file_stream *src = FileOpen(s.FileName, sourceArchive, FILE_Anywhere);
    if (!src) continue; // a missing source does not make the file stale
    stream_guard srcGuard(src);
    FILETIME srcTime;
    // Equal times count as fresh; only a source newer than the bits file forces a rebuild.
    if (!FileGetTime(src, &srcTime) || CompareFileTime(&bitsTime, &srcTime) < 0) return RES_Fail;
  }
  return RES_Ok;
}

namespace {

// Puts the compiled bytes where the bits file lives without ever leaving
// less than the old file behind: into the archive (which rewrites itself
// safely) when one is named and takes it, else into a temporary file on
// disk that then replaces the old one.
int StoreBitsFile(const char *bitsFile, const char *archive, const std::vector<uint8_t> &bytes) {
  if (archive) {
    if (file_stream *f = FileCreate(bitsFile, archive, FILE_ArchiveOnly)) {
      // The entry is one write into memory; closing it rewrites the archive.
      bool ok = FileWrite(f, bytes.data(), unsigned(bytes.size()));
      // FileClose stands first so that it runs even when the write failed.
      return FileClose(f) && ok ? RES_Ok : RES_Fail;
    }
  }
  // The temporary name lies in the same directory as the target, so the rename does not have to
  // move data between volumes.
  std::string temp = std::string(bitsFile) + ".tmp";
  file_stream *f = FileCreate(temp.c_str(), nullptr, FILE_DiskOnly);
  if (!f) return RES_NoFile;
  // The data is synced before the rename, so the final name is not given to bytes still waiting to
  // be written.
  bool ok = FileWrite(f, bytes.data(), unsigned(bytes.size())) && platform::HostSync(f->Handle);
  ok = FileClose(f) && ok;
  if (!ok || !platform::HostRename(temp.c_str(), bitsFile)) {
    FileDelete(temp.c_str(), nullptr);
    return RES_Fail;
  }
  return RES_Ok;
}

} // namespace

int sprite_array::BuildBitsFile(const char *bitsFile, const char *archive, const char *sourceArchive,
                                const graphics_services &uses) {
  if (IsBitsFileFresh(bitsFile, archive, sourceArchive) == RES_Ok) return RES_NothingToDo;
  if (CreateBitData(sourceArchive, uses) != RES_Ok) return RES_Fail;
  // The whole file is made in memory first, so a failure leaves the old one.
  file_stream *m = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!m) return RES_NoMemory;
  std::vector<uint8_t> bytes;
  {
    stream_guard guard(m);
    if (WriteBits(m, uses.Progress) != RES_Ok) return RES_Fail;
    bytes.resize(FileSize(m));
    if (!FileSeek(m, 0) || (!bytes.empty() && !FileRead(m, bytes.data(), unsigned(bytes.size()))))
      return RES_Fail;
  }
  int r = StoreBitsFile(bitsFile, archive, bytes);
  if (r != RES_Ok) LogPrint(LOG_Error, "sprite_array::BuildBitsFile : cannot write %s", bitsFile);
  return r;
}

int sprite_array::LoadBits(const char *bitsFile, const char *archive, const char *sourceArchive,
                           const graphics_services &uses) {
  if (BuildBitsFile(bitsFile, archive, sourceArchive, uses) == RES_Ok) return RES_Ok;
  file_stream *f = FileOpen(bitsFile, archive, FILE_Anywhere);
  if (!f) return RES_NoFile;
  stream_guard guard(f);
  int r = ReadBits(f, uses.Progress);
  if (r != RES_Ok) return r;
  return guard.Close() ? RES_Ok : RES_NoFile;
}
