#pragma once
// ZIP archives. An archive reads its central directory into a list of
// entries, hands out working copies of entries with their data whole in
// memory, and keeps changes (new, replaced and deleted entries) pending until
// a flush writes a complete new archive beside the old one and puts it in the
// old one's place, so a failure at any point leaves one of the two whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/files/archive_io.h"
#include "engine/files/entry_index.h"

enum : std::uint16_t {
  ZIP_Stored = 0,
  ZIP_Deflated = 8,
  ZIP_DeletionRecord = 0xFFFF, // method of a pending deletion
};

enum : unsigned char {
  ENTRY_Listed,   // a row of the archive's directory (no data)
  ENTRY_Pending,  // a working copy, new entry or deletion record
  ENTRY_Detached, // a working copy a stream still holds after a flush
};

// Pending changes of one name: deletions (deletion records, and the one that
// the working copies of a listed entry stand for) and new entries.
struct pending_counts {
  unsigned Deletions = 0;
  unsigned OpenDeletions = 0;
  unsigned NewEntries = 0;
};

struct archive_entry {
  archive_entry() = default;
  ~archive_entry();
  archive_entry(const archive_entry &) = delete;
  archive_entry &operator=(const archive_entry &) = delete;

  std::string Name;
  std::uint16_t VersionMadeBy = 0, VersionNeeded = 0;
  std::uint16_t Flags = 0, Method = 0, Time = 0, Date = 0;
  std::uint32_t Crc = 0, CompressedSize = 0, UncompressedSize = 0;
  std::uint16_t NameLength = 0, ExtraLength = 0, CommentLength = 0;
  std::uint16_t DiskNumberStart = 0, InternalAttributes = 0;
  std::uint32_t ExternalAttributes = 0, LocalHeaderOffset = 0;
  archive_entry *Next = nullptr;
  unsigned char *Data = nullptr; // UncompressedSize bytes (working copies, new entries)
  std::uint32_t Position = 0;
  std::string Extra;
  std::string EntryComment;

  unsigned char State = ENTRY_Listed;
  bool Modified = false;  // written since it was made
  unsigned Holders = 0;   // streams using this working copy
  pending_counts Changes; // of a listed entry: the pending changes of its name

  bool DataInBlock = false; // Data lies in the entry's own block (WithData)

  // An entry with room for `size` bytes of data right behind it, in one
  // block (working copies read from the archive); null without memory.
  static archive_entry *WithData(std::uint32_t size);
  // Entries of WithData are one block: every entry is released unsized.
  static void operator delete(void *p) { ::operator delete(p); }
  // Releases the data, wherever it lies; Data is null afterwards.
  void FreeData();

  bool IsDeletion() const { return Method == ZIP_DeletionRecord; }
  // Writes the local header and the data at the writer's end: deflated, or
  // stored when deflating does not make it smaller.
  bool Store(archive_writer &out);
  void CopyHeader(const archive_entry &from);
};

class archive {
public:
  // Opens the archive file, or creates it empty when it does not exist.
  explicit archive(const char *fileName);
  ~archive();
  archive(const archive &) = delete;
  archive &operator=(const archive &) = delete;

  const std::string &Name() const { return FileName; }
  archive_entry *FindEntry(const char *name);
  archive_entry *FirstEntry() const { return Entries; }
  std::size_t EntryCount() const { return ListedCount; }
  const std::string &Comment() const { return ArchiveComment; }

  // A working copy of the entry with its data, or null. The copy belongs to
  // the archive; a stream that keeps it holds it (HoldEntry/ReleaseEntry).
  archive_entry *OpenEntry(const char *name);
  archive_entry *CreateEntry(const char *name, unsigned sizeHint, bool deflate);
  bool DeleteEntry(const char *name);
  bool SeekEntry(archive_entry *entry, unsigned pos);
  // Copies up to n bytes; answers the count. When fewer than n remain the
  // rest is delivered and the position returns to 0.
  unsigned ReadEntry(archive_entry *entry, void *dst, unsigned n);
  bool WriteEntry(archive_entry *entry, const void *src, unsigned n);
  void HoldEntry(archive_entry *entry) { ++entry->Holders; }
  void ReleaseEntry(archive_entry *entry);

  bool HasPendingDeletion(const std::string &name);
  bool Flush();
  bool Rewrite();

private:
  void ReadDirectory();
  bool ReadCentralDirectory();
  void ReadLocalHeaders();
  archive_entry *AddEntry(archive_entry *entry);
  // A new working copy holding the entry's data, checked; null on failure.
  archive_entry *ReadEntryData(const archive_entry &found);
  void AppendPending(archive_entry *entry);
  // A deletion record of the name (DeleteEntry, or CreateEntry of a listed name).
  archive_entry *AddDeletion(const std::string &name);
  // The pending changes of a name: kept in its listed entry, or (for names
  // not in the directory) in PendingNames. Null when none and not `create`.
  pending_counts *CountsOf(const std::string &name, bool create);
  void FreeList(archive_entry *&head);
  bool HasDataDescriptors() const;
  // The phases of Rewrite (archive_rewrite.cpp); those that write answer
  // what went wrong, or null.
  struct rewrite_state;
  void PlanRewrite(rewrite_state &r) const;
  const char *CopyKeptEntries(archive_writer &w, rewrite_state &r);
  const char *WriteStoredEntries(archive_writer &w, rewrite_state &r);
  const char *WriteDirectory(archive_writer &w, rewrite_state &r);
  void DropDeletedEntries(const rewrite_state &r);
  void ListStoredEntries(const rewrite_state &r);

  std::string FileName;
  archive_entry *Entries = nullptr;
  archive_entry *EntriesTail = nullptr;
  archive_entry *Pending = nullptr;
  archive_entry *PendingTail = nullptr;
  archive_entry *Detached = nullptr;
  std::size_t ListedCount = 0;
  entry_index ByName; // the listed entries by name
  std::unordered_map<std::string, pending_counts> PendingNames;
  int File = -1;
  std::uint64_t FileLength = 0;
  bool Unreadable = false; // the file exists but could not be opened
  std::string ArchiveComment;
  entry_inflater Inflater;
};

// Entry names: backslashes become slashes, ASCII letters upper case, the
// Windows-1251 Cyrillic letters their code page 866 codes (case kept), other
// bytes 0x80-0xBF a blank. A null name gives an empty string.
void NormalizeEntryName(std::string &name);
std::string MakeEntryName(const char *path);

// MS-DOS date and time of an entry, the month stored 0 to 11.
void EntryTimeNow(std::uint16_t *time, std::uint16_t *date);
// The file time of an entry's stored local date and time (month stored 0 to
// 11; fields out of range from other tools are kept in range or carried,
// never rejected).
std::uint64_t EntryFileTime(std::uint16_t time, std::uint16_t date);
