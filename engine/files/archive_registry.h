#pragma once
// The archives kept open between file operations. Registering an archive
// opens it (or adds a reference); while registered, file operations naming
// it share the one archive object. It closes when its last reference goes.
#include "engine/containers/array.h"

#include <memory>

class archive;

class archive_registry {
public:
  struct row {
    std::unique_ptr<archive> Archive;
    int References = 0;
  };

  archive_registry();
  ~archive_registry(); // destroys every archive still registered
  archive_registry(const archive_registry &) = delete;
  archive_registry &operator=(const archive_registry &) = delete;

  // The registered archive of exactly that name, or null.
  archive *Find(const char *name);
  row *FindArchive(const archive *a);
  // A reference on the row of that name; a new row opens the archive.
  archive *AddRef(const char *name);
  // Gives back one reference; answers true when the archive was closed.
  bool Release(const archive *a);
  std::size_t Count() const { return Rows.Size(); }

private:
  row *FindRow(const char *name);
  array<row, 10> Rows;
};

// Null until the first RegisterArchive; deleted when its last row goes.
extern archive_registry *TheArchiveRegistry;

bool RegisterArchive(const char *fileName);
// True only when the archive was closed (its last reference went).
bool UnregisterArchive(const char *fileName);
// The file layer's reference on a registered archive: null when none is
// registered under that name. Give it back with ReleaseRegisteredArchive.
archive *AcquireRegisteredArchive(const char *fileName);
void ReleaseRegisteredArchive(const archive *a);
// References held on the registered archive of that name (0 when none).
int ArchiveReferences(const char *fileName);
