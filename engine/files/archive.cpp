/*
 * Keeps a ZIP file's directory in memory as a linked list with a name index, and gathers changes
 * beside it until a flush. Opening an archive reads the central directory, or walks the local
 * headers when that yields nothing. OpenEntry, CreateEntry and DeleteEntry append working copies,
 * new entries and deletion records to the Pending list, and the counts kept per name decide which
 * of them a name still allows. Reads and writes touch only the data in memory; Flush hands over to
 * Rewrite once something is pending. An entry sits in one of three lists (listed, pending,
 * detached) through its single Next link, so it must leave one before it joins another.
 */
#include "engine/files/archive.h"

#include "engine/files/archive_io.h"
#include "engine/files/archive_records.h"
#include "engine/files/crc32.h"
#include "engine/log/log.h"
#include "platform/host_file.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// The archive comment's length is a 16-bit field, so the end record starts at most this far before
// the end of the file.
constexpr std::uint64_t ZIP_LongestEnd = ZIP_EndRecord + 65535;
constexpr std::size_t ZIP_MaxName = 1024;
// Deflate cannot expand a stream by more than about 1032 to 1.
constexpr std::uint64_t ZIP_MaxInflateRatio = 1032;
// The low byte is the ZIP version times ten, the high byte the host system: together 0x0616.
constexpr std::uint16_t ZIP_VersionMadeBy = 22 | (6 << 8);
constexpr std::uint16_t ZIP_VersionNeeded = 20;
constexpr std::uint16_t FLAG_Encrypted = 0x0001;
constexpr std::uint16_t FLAG_DataDescriptor = 0x0008;

// Folder rows carry no data and are not listed. The empty test keeps back() off an empty string.
bool IsDirectoryName(const std::string &name) {
  return !name.empty() && (name.back() == '/' || name.back() == ':');
}

// Asks for at least one byte, so an entry of size 0 still has non-null Data; SeekEntry, ReadEntry
// and WriteEntry take null Data for an entry without contents. Release the block with delete[].
unsigned char *NewBlock(std::size_t n) {
  return new (std::nothrow) unsigned char[n ? n : 1];
}

} // namespace

archive_entry::~archive_entry() {
  FreeData();
}

// The head is the entry's size rounded up to a multiple of 32, so 200 bytes would become 224, and
// the data starts there. UncompressedSize stays 0 here; OpenEntry fills it through CopyHeader.
archive_entry *archive_entry::WithData(std::uint32_t size) {
  constexpr std::size_t head = (sizeof(archive_entry) + 31) & ~std::size_t(31);
  void *block = ::operator new(head + (size ? size : 1), std::nothrow);
  if (!block) return nullptr;
  auto *entry = new (block) archive_entry;
  entry->Data = static_cast<unsigned char *>(block) + head;
  entry->DataInBlock = true;
  return entry;
}

// Data inside the entry's own block cannot be freed alone: its bytes stay until the entry is
// deleted, and only the pointer is dropped. Clearing DataInBlock lets a block from NewBlock take
// its place and be freed with delete[] later.
void archive_entry::FreeData() {
  if (!DataInBlock) delete[] Data;
  Data = nullptr;
  DataInBlock = false;
}

// Copies the fixed header fields only. Name, Extra, EntryComment, Data, Next, State and Changes
// keep their values, which lets AddEntry refresh a listed entry without disturbing its place in
// the list.
void archive_entry::CopyHeader(const archive_entry &from) {
  VersionMadeBy = from.VersionMadeBy;
  VersionNeeded = from.VersionNeeded;
  Flags = from.Flags;
  Method = from.Method;
  Time = from.Time;
  Date = from.Date;
  Crc = from.Crc;
  CompressedSize = from.CompressedSize;
  UncompressedSize = from.UncompressedSize;
  NameLength = from.NameLength;
  ExtraLength = from.ExtraLength;
  CommentLength = from.CommentLength;
  DiskNumberStart = from.DiskNumberStart;
  InternalAttributes = from.InternalAttributes;
  ExternalAttributes = from.ExternalAttributes;
  LocalHeaderOffset = from.LocalHeaderOffset;
}

// The offset is taken before anything is written, and the checksum, method and packed size are
// settled before the header, because the header goes out ahead of the data and is not revisited.
// Method may change from deflated to stored on the way.
bool archive_entry::Store(archive_writer &out) {
  std::uint64_t at = out.Tell();
  if (at > 0xFFFFFFFFu) return false;
  LocalHeaderOffset = static_cast<std::uint32_t>(at);
  Crc = Crc32(0, Data, UncompressedSize);
  // Sizes are written in the header itself, so no data descriptor follows.
  Flags = static_cast<std::uint16_t>(Flags & ~FLAG_DataDescriptor);

  const unsigned char *payload = Data;
  std::uint32_t payloadSize = UncompressedSize;
  // Declared outside the deflate branch because payload may point into it until the final Write.
  std::unique_ptr<unsigned char[]> packed;
  if (Method == ZIP_Deflated) {
    z_stream z{};
    // Negative window bits give a raw deflate stream without zlib's own header and trailer, as ZIP
    // entries require.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK) {
      // With deflateBound bytes of output room a single deflate call with Z_FINISH can complete
      // the stream, so no loop is needed.
      uLong bound = deflateBound(&z, UncompressedSize);
      packed.reset(NewBlock(bound));
      if (packed) {
        z.next_in = Data;
        z.avail_in = UncompressedSize;
        z.next_out = packed.get();
        z.avail_out = static_cast<uInt>(bound);
        if (deflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out < UncompressedSize) {
          payload = packed.get();
          payloadSize = static_cast<std::uint32_t>(z.total_out);
        }
      }
      deflateEnd(&z);
    }
    // Data that deflate does not make smaller is stored as it is.
    if (payload == Data) Method = ZIP_Stored;
  }
  CompressedSize = payloadSize;
  NameLength = static_cast<std::uint16_t>(Name.size());
  ExtraLength = static_cast<std::uint16_t>(Extra.size());

  PutLocalHeader(out, *this, Extra);
  out.Write(payload, payloadSize);
  return !out.Failed();
}

// ---------------------------------------------------------------------------

archive::archive(const char *fileName) : FileName(fileName ? fileName : "") {
  File = platform::HostOpen(FileName.c_str(), platform::HOST_Read);
  if (File < 0) {
    if (platform::HostExists(FileName.c_str())) {
      // Present but not readable: never replace what cannot be read.
      Unreadable = true;
      LogPrint(LOG_Error, "archive : %s cannot be read", FileName.c_str());
      return;
    }
    // The new file is closed and opened again for reading, so File is a read handle in every case.
    // If creation fails File stays -1 and the archive is empty.
    int created = platform::HostOpen(FileName.c_str(), platform::HOST_CreateNew);
    if (created >= 0) {
      platform::HostClose(created);
      File = platform::HostOpen(FileName.c_str(), platform::HOST_Read);
    }
    return;
  }
  if (!platform::HostSize(File, &FileLength)) FileLength = 0;
  ReadDirectory();
}

// Changes still pending are dropped, not written: call Flush first. Every entry pointer handed out
// dies here, held or not.
archive::~archive() {
  FreeList(Entries);
  FreeList(Pending);
  FreeList(Detached);
  if (File >= 0) platform::HostClose(File);
}

void archive::FreeList(archive_entry *&head) {
  while (head) {
    archive_entry *next = head->Next;
    delete head;
    head = next;
  }
}

// Searches the listed entries only; an entry made by CreateEntry is not found while it is pending.
archive_entry *archive::FindEntry(const char *name) {
  return name ? ByName.Find(name) : nullptr;
}

// Takes ownership whatever happens: the entry is listed, merged into an older one and deleted, or
// deleted for lack of memory. Callers must use the returned pointer, not the one they passed.
archive_entry *archive::AddEntry(archive_entry *entry) {
  if (archive_entry *old = ByName.Find(entry->Name)) {
    // A later directory row of the same name replaces the earlier in place.
    old->CopyHeader(*entry);
    old->Extra = std::move(entry->Extra);
    old->EntryComment = std::move(entry->EntryComment);
    delete entry;
    return old;
  }
  if (!ByName.Insert(entry)) {
    LogPrint(LOG_Error, "archive : %s : no memory for the entry %s", FileName.c_str(), entry->Name.c_str());
    delete entry;
    return nullptr;
  }
  entry->State = ENTRY_Listed;
  entry->Next = nullptr;
  if (EntriesTail)
    EntriesTail->Next = entry;
  else
    Entries = entry;
  EntriesTail = entry;
  ++ListedCount;
  return entry;
}

void archive::ReadDirectory() {
  if (!ReadCentralDirectory()) ReadLocalHeaders();
}

// False when the directory is missing or yields no entry and the local
// headers are to be walked instead.
bool archive::ReadCentralDirectory() {
  if (FileLength < ZIP_EndRecord) return false;
  // Only the stretch that can hold the end record is read. With a 22-byte end record, a file of
  // 100000 bytes is read from offset 34443 on.
  std::uint64_t low = FileLength > ZIP_LongestEnd ? FileLength - ZIP_LongestEnd : 0;
  std::size_t tailSize = static_cast<std::size_t>(FileLength - low);
  std::vector<unsigned char> tail(tailSize);
  if (platform::HostReadAt(File, low, tail.data(), tailSize) != static_cast<long long>(tailSize))
    return false;
  // The end record nearest the end of the file wins.
  std::size_t hit = tailSize;
  // Starts at the last place where a whole end record fits and goes down to 0; the decrement
  // inside the test keeps the unsigned index from wrapping.
  for (std::size_t i = tailSize - ZIP_EndRecord + 1; i-- > 0;) {
    if (GetU32(&tail[i]) == SIG_End) {
      hit = i;
      break;
    }
  }
  if (hit == tailSize) return false;
  const unsigned char *end = &tail[hit];
  std::uint32_t dirOffset = GetU32(end + 16);
  std::uint16_t commentLength = GetU16(end + 20);
  // The comment must lie inside the bytes read, or the assign below would run past the buffer.
  if (hit + ZIP_EndRecord + commentLength > tailSize) return false;
  ArchiveComment.assign(reinterpret_cast<const char *>(end + ZIP_EndRecord), commentLength);
  if (dirOffset >= FileLength) return false;

  // Room for the entry count the end record states, as far as the file can
  // hold that many headers.
  std::uint64_t stated = GetU16(end + 10);
  // The stated count is only a hint for the index size; the loop below ends at the first signature
  // that is not a directory row.
  ByName.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(stated, FileLength / ZIP_CentralHeader)));
  archive_reader in(File, FileLength);
  in.Seek(dirOffset);
  std::size_t added = 0;
  unsigned char h[ZIP_CentralHeader];
  for (;;) {
    if (!in.ReadAll(h, 4) || GetU32(h) != SIG_Central) break;
    // A row that breaks off or has an overlong name ends the reading with true: the rows before it
    // stay listed and the local headers are not walked.
    if (!in.ReadAll(h + 4, 42)) return true;
    std::uint16_t nameLength = GetU16(h + 28), extraLength = GetU16(h + 30), commentLen = GetU16(h + 32);
    if (nameLength > ZIP_MaxName) return true;
    std::string name(nameLength, '\0');
    if (!in.ReadAll(name.data(), nameLength)) return true;
    if (IsDirectoryName(name)) {
      // The extra field and comment must still be passed over to reach the next row. Folder rows
      // do not count as added, so a directory of nothing else leads to the local walk.
      in.Skip(std::uint64_t(extraLength) + commentLen);
      continue;
    }
    auto *e = new (std::nothrow) archive_entry;
    if (!e) return true;
    e->Name = std::move(name);
    e->VersionMadeBy = GetU16(h + 4);
    // From the version needed onwards a directory row repeats the fields of a local header, which
    // is why this call starts at 6 and the one in ReadLocalHeaders at 4.
    GetSharedFields(*e, h + 6);
    e->NameLength = nameLength;
    e->ExtraLength = extraLength;
    e->CommentLength = commentLen;
    e->DiskNumberStart = GetU16(h + 34);
    e->InternalAttributes = GetU16(h + 36);
    e->ExternalAttributes = GetU32(h + 38);
    e->LocalHeaderOffset = GetU32(h + 42);
    e->Extra.resize(extraLength);
    e->EntryComment.resize(commentLen);
    // An entry whose extra field or comment is cut short is still listed, since its fixed fields
    // and name are complete. The result is kept in a variable because AddEntry may delete e.
    bool whole = in.ReadAll(e->Extra.data(), extraLength) && in.ReadAll(e->EntryComment.data(), commentLen);
    AddEntry(e);
    ++added;
    if (!whole) return true;
  }
  return added > 0;
}

// Rebuilds the list without a directory and stops at the first thing that is not a whole local
// header. Attributes and entry comments exist only in the directory, so they stay at their
// defaults.
void archive::ReadLocalHeaders() {
  archive_reader in(File, FileLength);
  unsigned char h[ZIP_LocalHeader];
  for (;;) {
    std::uint64_t at = in.Tell();
    if (!in.ReadAll(h, ZIP_LocalHeader) || GetU32(h) != SIG_Local) return;
    std::uint16_t nameLength = GetU16(h + 26), extraLength = GetU16(h + 28);
    std::uint32_t compressed = GetU32(h + 18);
    if (nameLength > ZIP_MaxName || at > 0xFFFFFFFFu) return;
    std::string name(nameLength, '\0');
    std::string extra(extraLength, '\0');
    if (!in.ReadAll(name.data(), nameLength) || !in.ReadAll(extra.data(), extraLength)) return;
    if (!IsDirectoryName(name)) {
      auto *e = new (std::nothrow) archive_entry;
      if (!e) return;
      e->Name = std::move(name);
      GetSharedFields(*e, h + 4);
      e->LocalHeaderOffset = static_cast<std::uint32_t>(at);
      e->Extra = std::move(extra);
      AddEntry(e);
    }
    // The next header follows the packed data: a header of 30 bytes at 0 with a name of 8, no
    // extra field and 100 packed bytes leads to 138.
    in.Seek(at + ZIP_LocalHeader + nameLength + extraLength + compressed);
  }
}

// ---------------------------------------------------------------------------

pending_counts *archive::CountsOf(const std::string &name, bool create) {
  // A listed name always keeps its counts in its entry; PendingNames serves only names outside the
  // directory.
  if (archive_entry *listed = FindEntry(name.c_str())) return &listed->Changes;
  if (create) return &PendingNames[name];
  auto it = PendingNames.find(name);
  return it == PendingNames.end() ? nullptr : &it->second;
}

// Also true while a working copy from OpenEntry is pending, since that copy raises Deletions too.
bool archive::HasPendingDeletion(const std::string &name) {
  pending_counts *c = CountsOf(name, false);
  return c && c->Deletions > 0;
}

// The list keeps the order in which changes were made. Next is overwritten, so the entry must
// already be out of any other list.
void archive::AppendPending(archive_entry *entry) {
  entry->State = ENTRY_Pending;
  entry->Next = nullptr;
  if (PendingTail)
    PendingTail->Next = entry;
  else
    Pending = entry;
  PendingTail = entry;
}

// The count rises only after the record exists, so a failed allocation leaves the numbers as they
// were. The record has no Data, which makes seeking, reading and writing refuse it.
archive_entry *archive::AddDeletion(const std::string &name) {
  pending_counts &counts = *CountsOf(name, true);
  auto *record = new (std::nothrow) archive_entry;
  if (!record) return nullptr;
  record->Name = name;
  record->Method = ZIP_DeletionRecord;
  AppendPending(record);
  ++counts.Deletions;
  return record;
}

// Returns only the data: name and header fields of the copy are still unset and OpenEntry fills
// them in. Sizes, method and checksum come from the listed entry, not from the local header.
archive_entry *archive::ReadEntryData(const archive_entry &found) {
  const char *name = found.Name.c_str();
  if (File < 0) return nullptr;
  if (found.Flags & FLAG_Encrypted) {
    LogPrint(LOG_Error, "archive::OpenEntry : %s : %s is encrypted", FileName.c_str(), name);
    return nullptr;
  }
  // One read brings the local header and, mostly, the whole packed data.
  std::uint64_t at = found.LocalHeaderOffset;
  std::uint32_t packed = found.CompressedSize, size = found.UncompressedSize;
  unsigned char *head = Inflater.Buffer();
  if (!head) return nullptr;
  // The directory's lengths only estimate the local header's size, as its extra field may differ.
  // Whatever this read misses is fetched further down.
  std::uint64_t guess = ZIP_LocalHeader + found.NameLength + found.ExtraLength + std::uint64_t(packed);
  std::size_t want =
      guess < entry_inflater::ZIP_InputSize ? static_cast<std::size_t>(guess) : entry_inflater::ZIP_InputSize;
  long long got = platform::HostReadAt(File, at, head, want);
  if (got < static_cast<long long>(ZIP_LocalHeader) || GetU32(head) != SIG_Local) {
    LogPrint(LOG_Error, "archive::OpenEntry : %s : no local header for %s", FileName.c_str(), name);
    return nullptr;
  }
  // The data's true start uses the lengths in the local header itself.
  std::uint64_t skip = ZIP_LocalHeader + GetU16(head + 26) + GetU16(head + 28);
  std::uint64_t start = at + skip;
  // Sizes are checked before memory is requested, so a damaged row cannot ask for a huge block.
  // Ten packed bytes, for example, may claim at most 10 * 1032 + 1024 = 11344.
  bool sizesOk = start + packed <= FileLength;
  if (found.Method == ZIP_Stored)
    sizesOk = sizesOk && packed == size;
  else if (found.Method == ZIP_Deflated)
    sizesOk = sizesOk && size <= std::uint64_t(packed) * ZIP_MaxInflateRatio + 1024;
  else {
    LogPrint(LOG_Error, "archive::OpenEntry : %s : %s has method %u", FileName.c_str(), name, found.Method);
    return nullptr;
  }
  if (!sizesOk) {
    LogPrint(LOG_Error, "archive::OpenEntry : %s : %s has impossible sizes", FileName.c_str(), name);
    return nullptr;
  }
  archive_entry *copy = archive_entry::WithData(size);
  if (!copy) {
    LogPrint(LOG_Error, "archive::OpenEntry : %s : no memory for %s (%u bytes)", FileName.c_str(), name,
             size);
    return nullptr;
  }
  unsigned char *data = copy->Data;
  // The part of the data that came with the header.
  std::size_t early = 0;
  // If 138 bytes came and the header takes 38, all 100 packed bytes are here. With a local extra
  // field of 20 bytes skip is 58, early is 80, and the last 20 are read from start + 80.
  if (static_cast<std::uint64_t>(got) > skip) {
    std::uint64_t n = static_cast<std::uint64_t>(got) - skip;
    early = static_cast<std::size_t>(n < packed ? n : packed);
  }
  bool ok;
  if (found.Method == ZIP_Stored) {
    std::memcpy(data, head + skip, early);
    ok = early == size || platform::HostReadAt(File, start + early, data + early, size - early) ==
                              static_cast<long long>(size - early);
  } else {
    ok = Inflater.Run(File, start, packed, head + skip, early, data, size);
  }
  if (ok && Crc32(0, data, size) != found.Crc) {
    LogPrint(LOG_Error, "archive::OpenEntry : %s : %s fails its CRC check", FileName.c_str(), name);
    delete copy;
    return nullptr;
  }
  if (!ok) {
    LogPrint(LOG_Error, "archive::OpenEntry : %s : %s is damaged", FileName.c_str(), name);
    delete copy;
    return nullptr;
  }
  return copy;
}

archive_entry *archive::OpenEntry(const char *name) {
  if (!name) return nullptr;
  archive_entry *found = FindEntry(name);
  if (!found) return nullptr;
  const std::string &key = found->Name;
  pending_counts &counts = found->Changes;
  // A deletion or new entry of the name's own is pending: not openable.
  if (counts.Deletions > counts.OpenDeletions || counts.NewEntries > 0) return nullptr;
  // The counts change only after the data was read, so a failed open leaves them alone. The first
  // open makes both Deletions and OpenDeletions 1 and a second leaves them so; a DeleteEntry of an
  // unopened name gives 1 and 0, which blocks opening.
  bool openedBefore = counts.OpenDeletions > 0;
  archive_entry *copy = ReadEntryData(*found);
  if (!copy) return nullptr;
  copy->Name = key;
  // Also sets UncompressedSize, without which the copy would read as empty. The assignments after
  // it override what must not be inherited.
  copy->CopyHeader(*found);
  copy->VersionMadeBy = ZIP_VersionMadeBy;
  copy->VersionNeeded = ZIP_VersionNeeded;
  copy->ExtraLength = 0;
  copy->CommentLength = 0;
  EntryTimeNow(&copy->Time, &copy->Date);
  // Every opened entry is a pending replacement of itself: the working copy
  // stands for the deletion of the listed entry, which a second working copy
  // of the same entry shares.
  if (!openedBefore) {
    ++counts.Deletions;
    ++counts.OpenDeletions;
  }
  AppendPending(copy);
  copy->Position = 0;
  return copy;
}

// Refuses a name that already has a deletion, an open working copy or a new entry pending. A
// listed name gets a deletion record first, ahead of the new entry in the pending list.
archive_entry *archive::CreateEntry(const char *name, unsigned sizeHint, bool deflate) {
  if (!name) return nullptr;
  std::string key(name);
  pending_counts *counts = CountsOf(key, false);
  if (counts && (counts->Deletions > 0 || counts->NewEntries > 0)) return nullptr;
  auto *entry = new (std::nothrow) archive_entry;
  if (!entry) return nullptr;
  entry->Data = NewBlock(sizeHint);
  if (!entry->Data) {
    delete entry;
    return nullptr;
  }
  // sizeHint is the real starting size, not just reserved room: after a hint of 100 and a write of
  // 40 bytes the entry still has 100, the last 60 zero.
  std::memset(entry->Data, 0, sizeHint);
  // Comes before the entry is queued or counted, so failure only has to delete it, and before key
  // is moved away.
  if (FindEntry(name) && !AddDeletion(key)) {
    delete entry;
    return nullptr;
  }
  entry->Name = std::move(key);
  entry->VersionMadeBy = ZIP_VersionMadeBy;
  entry->VersionNeeded = ZIP_VersionNeeded;
  entry->Method = deflate ? ZIP_Deflated : ZIP_Stored;
  entry->UncompressedSize = sizeHint;
  EntryTimeNow(&entry->Time, &entry->Date);
  AppendPending(entry);
  ++CountsOf(entry->Name, true)->NewEntries;
  return entry;
}

// The name need not be listed: a deletion of an unknown name is recorded in PendingNames and
// answers true.
bool archive::DeleteEntry(const char *name) {
  if (!name || HasPendingDeletion(name)) return false;
  return AddDeletion(name) != nullptr;
}

// The end itself is refused, so an empty entry cannot be positioned even at 0.
bool archive::SeekEntry(archive_entry *entry, unsigned pos) {
  if (!entry || !entry->Data || pos >= entry->UncompressedSize) return false;
  entry->Position = pos;
  return true;
}

// A short count marks the end. Ten bytes read by fours give 4, 4, 2 and then start over; read by
// fives they give 5, 5, 0, because an exact last read leaves the position at the end.
unsigned archive::ReadEntry(archive_entry *entry, void *dst, unsigned n) {
  if (!entry || !entry->Data) return 0;
  std::uint32_t left =
      entry->Position < entry->UncompressedSize ? entry->UncompressedSize - entry->Position : 0;
  if (left < n) {
    std::memcpy(dst, entry->Data + entry->Position, left);
    entry->Position = 0;
    return left;
  }
  std::memcpy(dst, entry->Data + entry->Position, n);
  entry->Position += n;
  return n;
}

bool archive::WriteEntry(archive_entry *entry, const void *src, unsigned n) {
  if (!entry || !entry->Data || entry->IsDeletion()) return false;
  // Added in 64 bits so that a sum beyond the 32-bit size limit is noticed instead of wrapping.
  std::uint64_t end = std::uint64_t(entry->Position) + n;
  if (end > 0xFFFFFFFFu) return false;
  // Grows to exactly the end of the write: size 10, position 8 and 5 bytes give 13. The old data
  // is freed only after it was copied, and a failed allocation leaves the entry unchanged. Data
  // moves, so pointers into it do not survive a write.
  if (end > entry->UncompressedSize) {
    unsigned char *grown = NewBlock(static_cast<std::size_t>(end));
    if (!grown) return false;
    std::memcpy(grown, entry->Data, entry->UncompressedSize);
    std::memset(grown + entry->UncompressedSize, 0, static_cast<std::size_t>(end - entry->UncompressedSize));
    entry->FreeData();
    entry->Data = grown;
    entry->UncompressedSize = static_cast<std::uint32_t>(end);
  }
  if (entry->State == ENTRY_Detached) {
    // A copy written after a flush stored it becomes a pending change again.
    for (archive_entry **p = &Detached; *p; p = &(*p)->Next)
      if (*p == entry) {
        *p = entry->Next;
        break;
      }
    // The listed entry is to be replaced again, so its deletion is counted as in OpenEntry, and
    // only once when several copies of it return.
    if (archive_entry *listed = FindEntry(entry->Name.c_str()); listed && listed->Changes.Deletions == 0) {
      ++listed->Changes.Deletions;
      ++listed->Changes.OpenDeletions;
    }
    AppendPending(entry);
  }
  std::memcpy(entry->Data + entry->Position, src, n);
  entry->Position += n;
  entry->Modified = true;
  return true;
}

// A pending entry stays even without holders, because the next flush needs its data; only a
// detached one is deleted with its last holder.
void archive::ReleaseEntry(archive_entry *entry) {
  if (!entry) return;
  if (entry->Holders > 0) --entry->Holders;
  if (entry->State != ENTRY_Detached || entry->Holders > 0) return;
  for (archive_entry **p = &Detached; *p; p = &(*p)->Next)
    if (*p == entry) {
      *p = entry->Next;
      delete entry;
      return;
    }
}

// OpenEntry already queues its copy, so a flush after mere reading goes to Rewrite as well.
bool archive::Flush() {
  return Pending ? Rewrite() : true;
}

bool archive::HasDataDescriptors() const {
  for (const archive_entry *e = Entries; e; e = e->Next)
    if (e->Flags & FLAG_DataDescriptor) return true;
  return false;
}
