// archive::Rewrite: a complete new archive is written to a temporary file
// beside the old one (the kept entries copied across from their local
// headers, then the pending ones, then the central directory), flushed to
// the disk and renamed over the old one. Until the rename the old archive is
// untouched; after it the new one is whole.
#include "engine/files/archive.h"

#include "engine/files/archive_io.h"
#include "engine/files/archive_records.h"
#include "engine/log/log.h"
#include "platform/host_file.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::size_t ZIP_CopyPiece = 65536;

void PutCentral(archive_writer &out, const archive_entry &e, std::uint32_t offset) {
  out.Put32(SIG_Central);
  out.Put16(e.VersionMadeBy);
  PutSharedFields(out, e);
  out.Put16(static_cast<std::uint16_t>(e.Name.size()));
  out.Put16(0); // central headers carry no extra field
  out.Put16(static_cast<std::uint16_t>(e.EntryComment.size()));
  out.Put16(e.DiskNumberStart);
  out.Put16(e.InternalAttributes);
  out.Put32(e.ExternalAttributes);
  out.Put32(offset);
  out.Write(e.Name.data(), e.Name.size());
  out.Write(e.EntryComment.data(), e.EntryComment.size());
}

struct copied_entry {
  std::uint32_t Offset;
  std::string Extra;
};

} // namespace

// What one rewrite decided and wrote, from the plan to the new lists.
struct archive::rewrite_state {
  std::unordered_set<std::string> Deleted;                  // names that leave the directory
  std::vector<archive_entry *> Stored;                      // pending entries to write, in order
  std::unordered_map<archive_entry *, copied_entry> Copied; // kept entries, at their new places
  std::size_t Count = 0;                                    // entries of the new directory
};

bool archive::Rewrite() {
  const char *name = FileName.c_str();
  if (Unreadable) {
    LogPrint(LOG_Error, "archive::Rewrite : %s could not be read, not rewritten", name);
    return false;
  }
  if (HasDataDescriptors()) {
    LogPrint(LOG_Error, "archive::Rewrite : %s has entries with data descriptors, not rewritten", name);
    return false;
  }
  rewrite_state r;
  PlanRewrite(r);

  std::string temp = FileName + ".$qz$.tmp";
  int out = platform::HostOpen(temp.c_str(), platform::HOST_CreateAlways);
  if (out < 0) {
    LogPrint(LOG_Error, "archive::Rewrite : cannot create %s", temp.c_str());
    return false;
  }
  archive_writer w(out);
  const char *failure = CopyKeptEntries(w, r);
  if (!failure) failure = WriteStoredEntries(w, r);
  if (!failure) failure = WriteDirectory(w, r);
  if (!failure && (!w.Finish() || !platform::HostSync(out))) failure = "writing failed";
  if (!platform::HostClose(out) && !failure) failure = "writing failed";
  if (!failure && !platform::HostRename(temp.c_str(), name))
    failure = "the new archive cannot replace the old";
  if (failure) {
    platform::HostDelete(temp.c_str());
    LogPrint(LOG_Error, "archive::Rewrite : %s : %s, archive left as it was", name, failure);
    return false;
  }

  // The new file is in place: read from it and bring the lists up to date.
  if (File >= 0) platform::HostClose(File);
  File = platform::HostOpen(name, platform::HOST_Read);
  if (File < 0 || !platform::HostSize(File, &FileLength)) FileLength = 0;
  for (auto &[entry, c] : r.Copied) {
    entry->LocalHeaderOffset = c.Offset;
    entry->Extra = std::move(c.Extra);
    entry->ExtraLength = static_cast<std::uint16_t>(entry->Extra.size());
  }
  DropDeletedEntries(r);
  ListStoredEntries(r);
  return true;
}

// Every pending name leaves the directory (a working copy replaces its
// entry). Of several pending copies of one name one is stored: the last
// written working copy, else the last one; a later deletion drops them all.
void archive::PlanRewrite(rewrite_state &r) const {
  std::unordered_map<std::string, archive_entry *> winner;
  for (archive_entry *p = Pending; p; p = p->Next) {
    archive_entry *&w = winner[p->Name];
    r.Deleted.insert(p->Name);
    if (p->IsDeletion())
      w = nullptr;
    else if (!(w && w->Modified && !p->Modified))
      w = p;
  }
  for (archive_entry *p = Pending; p; p = p->Next)
    if (!p->IsDeletion() && winner[p->Name] == p) r.Stored.push_back(p);
}

// Walks the old file record by record and copies each kept entry (its local
// header as the directory has it, its extra field and its packed data as
// they are) to the writer. Answers what went wrong, or null.
const char *archive::CopyKeptEntries(archive_writer &w, rewrite_state &r) {
  if (File < 0) return nullptr;
  archive_reader in(File, FileLength);
  unsigned char h[ZIP_CentralHeader];
  std::vector<unsigned char> piece(ZIP_CopyPiece);
  for (;;) {
    std::uint64_t at = in.Tell();
    if (!in.ReadAll(h, 4)) return nullptr;
    std::uint32_t sig = GetU32(h);
    if (sig == SIG_Local) {
      if (!in.ReadAll(h + 4, 26)) return "a local header is cut short";
      std::uint16_t nameLength = GetU16(h + 26), extraLength = GetU16(h + 28);
      std::uint32_t packed = GetU32(h + 18);
      std::string entryName(nameLength, '\0');
      if (!in.ReadAll(entryName.data(), nameLength)) return "a local header is cut short";
      archive_entry *e = FindEntry(entryName.c_str());
      if (!e || r.Deleted.count(entryName) || e->LocalHeaderOffset != at || r.Copied.count(e)) {
        in.Skip(std::uint64_t(extraLength) + packed);
        continue;
      }
      if (e->CompressedSize != packed) return "a local header disagrees with the directory";
      copied_entry c;
      c.Extra.resize(extraLength);
      if (!in.ReadAll(c.Extra.data(), extraLength) || w.Tell() > 0xFFFFFFFFu)
        return "a local header is cut short";
      c.Offset = static_cast<std::uint32_t>(w.Tell());
      PutLocalHeader(w, *e, c.Extra);
      for (std::uint32_t left = packed; left > 0;) {
        std::size_t take = left < ZIP_CopyPiece ? left : ZIP_CopyPiece;
        if (!in.ReadAll(piece.data(), take)) return "entry data is cut short";
        w.Write(piece.data(), take);
        left -= static_cast<std::uint32_t>(take);
      }
      r.Copied.emplace(e, std::move(c));
    } else if (sig == SIG_Central) {
      if (!in.ReadAll(h + 4, 42)) return "a central header is cut short";
      in.Skip(std::uint64_t(GetU16(h + 28)) + GetU16(h + 30) + GetU16(h + 32));
    } else if (sig == SIG_End) {
      if (!in.ReadAll(h + 4, 18)) return "the end record is cut short";
      in.Skip(GetU16(h + 20));
    } else {
      return "an unknown record";
    }
  }
}

// Counts the kept entries (each must have been copied) and writes the
// stored pending ones after them. Answers what went wrong, or null.
const char *archive::WriteStoredEntries(archive_writer &w, rewrite_state &r) {
  for (archive_entry *e = Entries; e; e = e->Next) {
    if (r.Deleted.count(e->Name)) continue;
    if (!r.Copied.count(e)) return "an entry's data was not found";
    ++r.Count;
  }
  for (archive_entry *e : r.Stored) {
    if (!e->Store(w)) return "writing failed";
    ++r.Count;
  }
  if (r.Count > 0xFFFF || w.Tell() > 0xFFFFFFFFu) return "too large for a ZIP archive";
  return nullptr;
}

// The central directory (kept entries first, then the stored ones) and the
// end record with the archive's comment. Answers what went wrong, or null.
const char *archive::WriteDirectory(archive_writer &w, rewrite_state &r) {
  const char *failure = nullptr;
  std::uint64_t dirStart = w.Tell();
  for (archive_entry *e = Entries; e; e = e->Next)
    if (!r.Deleted.count(e->Name)) PutCentral(w, *e, r.Copied[e].Offset);
  for (archive_entry *e : r.Stored)
    PutCentral(w, *e, e->LocalHeaderOffset);
  std::uint64_t dirSize = w.Tell() - dirStart;
  if (w.Tell() > 0xFFFFFFFFu) failure = "too large for a ZIP archive";
  w.Put32(SIG_End);
  w.Put16(0);
  w.Put16(0);
  w.Put16(static_cast<std::uint16_t>(r.Count));
  w.Put16(static_cast<std::uint16_t>(r.Count));
  w.Put32(static_cast<std::uint32_t>(dirSize));
  w.Put32(static_cast<std::uint32_t>(dirStart));
  w.Put16(static_cast<std::uint16_t>(ArchiveComment.size()));
  w.Write(ArchiveComment.data(), ArchiveComment.size());
  return failure;
}

// The listed entries of deleted names go; the others keep their order.
void archive::DropDeletedEntries(const rewrite_state &r) {
  archive_entry *kept = nullptr, *keptTail = nullptr;
  for (archive_entry *e = Entries; e;) {
    archive_entry *next = e->Next;
    if (r.Deleted.count(e->Name)) {
      ByName.Erase(e->Name);
      --ListedCount;
      delete e;
    } else {
      e->Next = nullptr;
      (keptTail ? keptTail->Next : kept) = e;
      keptTail = e;
    }
    e = next;
  }
  Entries = kept;
  EntriesTail = keptTail;
}

// The stored pending entries join the directory; the pending list empties
// (copies a stream still holds are detached until released).
void archive::ListStoredEntries(const rewrite_state &r) {
  std::unordered_set<archive_entry *> storedSet(r.Stored.begin(), r.Stored.end());
  for (archive_entry *p = Pending; p;) {
    archive_entry *next = p->Next;
    p->Next = nullptr;
    archive_entry *listed = nullptr;
    if (storedSet.count(p)) {
      // A copy whose data shares its block would keep the data's memory:
      // such a copy leaves a fresh listed entry in its place.
      if (p->Holders == 0 && !p->DataInBlock) {
        p->FreeData();
        p->Position = 0;
        p->Modified = false;
        listed = p;
      } else if ((listed = new (std::nothrow) archive_entry) != nullptr) {
        listed->Name = p->Name;
        listed->CopyHeader(*p);
        listed->Extra = p->Extra;
      }
      if (listed) {
        listed->CommentLength = static_cast<std::uint16_t>(listed->EntryComment.size());
        AddEntry(listed);
      }
    }
    if (listed != p) {
      if (!p->IsDeletion() && p->Holders > 0) {
        // A stream still reads or writes this copy; it lives until released.
        p->State = ENTRY_Detached;
        p->Modified = false;
        p->Next = Detached;
        Detached = p;
      } else {
        delete p;
      }
    }
    p = next;
  }
  Pending = PendingTail = nullptr;
  PendingNames.clear();
  for (archive_entry *e = Entries; e; e = e->Next)
    e->Changes = pending_counts{};
}
