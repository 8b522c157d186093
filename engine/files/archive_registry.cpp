/*
 * Keeps archives open under their names and counts the references to them. Registering and
 * acquiring both end in AddRef, and both ways of giving back end in Release, so the two kinds of
 * holder share one count per archive. The global registry is created by the first registration and
 * deleted once it has no rows, so its pointer may be null between calls.
 */
#include "engine/files/archive_registry.h"

#include "engine/files/archive.h"

#include <cstring>
#include <new>

archive_registry *TheArchiveRegistry = nullptr;

namespace {
// At exit the registry goes, and every archive still registered with it.
struct registry_reaper {
  ~registry_reaper() {
    delete TheArchiveRegistry;
    TheArchiveRegistry = nullptr;
  }
} Reaper;

void DropRegistryWhenEmpty() {
  if (TheArchiveRegistry && TheArchiveRegistry->Count() == 0) {
    delete TheArchiveRegistry;
    TheArchiveRegistry = nullptr;
  }
}
} // namespace

archive_registry::archive_registry() = default;
archive_registry::~archive_registry() = default;

archive_registry::row *archive_registry::FindRow(const char *name) {
  if (!name) return nullptr;
  for (row &r : Rows)
    if (r.Archive->Name() == name) return &r;
  return nullptr;
}

archive *archive_registry::Find(const char *name) {
  row *r = FindRow(name);
  return r ? r->Archive.get() : nullptr;
}

archive_registry::row *archive_registry::FindArchive(const archive *a) {
  for (row &r : Rows)
    if (r.Archive.get() == a) return &r;
  return nullptr;
}

archive *archive_registry::AddRef(const char *name) {
  if (row *r = FindRow(name)) {
    ++r->References;
    return r->Archive.get();
  }
  row fresh;
  fresh.Archive.reset(new (std::nothrow) archive(name));
  if (!fresh.Archive) return nullptr;
  fresh.References = 1;
  // Taken before the row is moved, which empties fresh; the archive object itself stays where it
  // is.
  archive *a = fresh.Archive.get();
  if (!Rows.PushBack(std::move(fresh))) return nullptr;
  return a;
}

bool archive_registry::Release(const archive *a) {
  row *r = FindArchive(a);
  if (!r) return false;
  // With two references the first release leaves one and answers false; the second destroys the
  // archive and answers true, after which the caller's pointer is dangling.
  if (r->References > 1) {
    --r->References;
    return false;
  }
  r->Archive.reset();
  Rows.Erase(r);
  return true;
}

bool RegisterArchive(const char *fileName) {
  if (!fileName) return false;
  if (!TheArchiveRegistry) TheArchiveRegistry = new (std::nothrow) archive_registry;
  if (!TheArchiveRegistry) return false;
  bool ok = TheArchiveRegistry->AddRef(fileName) != nullptr;
  // If the first archive could not be added, the registry just created for it is empty and goes
  // again.
  DropRegistryWhenEmpty();
  return ok;
}

bool UnregisterArchive(const char *fileName) {
  if (!fileName || !TheArchiveRegistry) return false;
  archive *a = TheArchiveRegistry->Find(fileName);
  if (!a) return false;
  bool closed = TheArchiveRegistry->Release(a);
  DropRegistryWhenEmpty();
  return closed;
}

archive *AcquireRegisteredArchive(const char *fileName) {
  // The lookup comes first because AddRef would open an archive for an unregistered name.
  if (!fileName || !TheArchiveRegistry || !TheArchiveRegistry->Find(fileName)) return nullptr;
  return TheArchiveRegistry->AddRef(fileName);
}

void ReleaseRegisteredArchive(const archive *a) {
  if (!TheArchiveRegistry) return;
  // An archive that is not registered matches no row, and the counts stay unchanged.
  TheArchiveRegistry->Release(a);
  DropRegistryWhenEmpty();
}

int ArchiveReferences(const char *fileName) {
  if (!fileName || !TheArchiveRegistry) return 0;
  archive *a = TheArchiveRegistry->Find(fileName);
  auto *r = a ? TheArchiveRegistry->FindArchive(a) : nullptr;
  return r ? r->References : 0;
}
