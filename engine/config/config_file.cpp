// config.ini on disk: reading it through a file stream, and saving it so that
// a failure never costs the file already there.
#include "engine/config/config.h"

#include "engine/files/file_stream.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "platform/host_file.h"

#include <string>
#include <vector>

int config::Load(const char *fileName) {
  file_stream *file = FileOpen(fileName, nullptr, FILE_DiskOnly);
  if (!file) return RES_NoFile;
  int result = Read(file);
  // The close comes first in the condition so that it runs even after a failed read. An earlier
  // error is kept, and settings already applied stay applied when only the close fails.
  if (!FileClose(file) && result == RES_Ok) result = RES_NoFile;
  return result;
}

int config::Read(file_stream *file) {
  if (!file) return RES_Fail;
  const unsigned size = FileSize(file);
  if (size > CFG_MaxFileSize) {
    LogPrint(LOG_Error, "config::Read : %u bytes is too large for a config file", size);
    return RES_Fail;
  }
  std::vector<unsigned char> bytes(size);
  // An empty file skips the read and parses as no keys, which succeeds and changes nothing.
  if (size > 0 && !FileRead(file, bytes.data(), size)) {
    LogPrint(LOG_Error, "config::Read : the file cannot be read");
    return RES_Fail;
  }
  return Parse(bytes.data(), bytes.size());
}

int config::Write(file_stream *file) {
  const std::string bytes = Format();
  return FileWrite(file, bytes.data(), static_cast<unsigned>(bytes.size())) ? RES_Ok : RES_Fail;
}

int config::Save(const char *fileName) {
  if (!fileName || !*fileName) return RES_NoFile;
  // Being in the same directory keeps the rename within one file system.
  const std::string temporary = std::string(fileName) + ".tmp";
  file_stream *file = FileCreate(temporary.c_str(), nullptr, FILE_DiskOnly);
  if (!file) {
    LogPrint(LOG_Error, "config::Save : cannot create %s", temporary.c_str());
    return RES_NoFile;
  }
  int result = Write(file);
  // The data has to reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (result == RES_Ok && file->Kind == STREAM_Disk && !platform::HostSync(file->Handle)) result = RES_Fail;
  if (!FileClose(file) && result == RES_Ok) result = RES_NoFile;
  // Reached only after a successful write, sync and close; until then fileName has not been
  // touched.
  if (result == RES_Ok && !platform::HostRename(temporary.c_str(), fileName)) result = RES_NoFile;
  if (result != RES_Ok) {
    LogPrint(LOG_Error, "config::Save : %s was not written (%d); the old file is kept", fileName, result);
    // Runs after any failed step, a failed rename included, so no partial temporary file is left
    // on purpose.
    platform::HostDelete(temporary.c_str());
  }
  return result;
}
