#include "tools/content/output.h"

#include <cstdio>
#include <filesystem>

#include "engine/files/archive.h"
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "graphics/images/image_file.h"

namespace content {

output::output(std::string root, bool previews) : RootDir(std::move(root)), Previews(previews) {
  std::error_code ec;
  std::filesystem::create_directories(RootDir, ec);
  if (Previews) std::filesystem::create_directories(RootDir + "/previews", ec);
}

bool output::WriteFile(const std::string &relative, const std::string &bytes) {
  const std::filesystem::path path = std::filesystem::path(RootDir) / relative;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // Written beside the old file and then renamed over it, so that a game
  // started meanwhile never reads half a file.
  const std::string temporary = path.string() + ".part";
  file_stream *f = FileCreate(temporary.c_str(), nullptr, FILE_DiskOnly);
  bool ok = f && (bytes.empty() || FileWrite(f, bytes.data(), static_cast<unsigned>(bytes.size())));
  ok = FileClose(f) && ok;
  if (ok) {
    std::filesystem::rename(temporary, path, ec);
    ok = !ec;
  }
  if (!ok) {
    std::fprintf(stderr, "tarmo_content: cannot write %s\n", path.string().c_str());
    ++Failures;
  }
  return ok;
}

bool output::WritePicture(const std::string &relative, const canvas &c, bool alpha) {
  const std::string name = std::filesystem::path(relative).stem().string();
  Preview(name, c);
  return WriteFile(relative, c.Tga(alpha));
}

void output::Preview(const std::string &name, const canvas &c) {
  if (Previews) c.WritePng(RootDir + "/previews/" + name + ".png");
}

void output::AddArchiveEntry(const std::string &name, const std::string &bytes) {
  Entries.emplace_back(name, bytes);
}

bool output::Flush() {
  const std::string path = RootDir + "/Data.arh";
  const std::string temporary = path + ".part";
  std::error_code ec;
  std::filesystem::remove(temporary, ec);
  {
    archive out(temporary.c_str());
    for (const auto &[name, bytes] : Entries) {
      archive_entry *e =
          out.CreateEntry(MakeEntryName(name.c_str()).c_str(), static_cast<unsigned>(bytes.size()), true);
      if (!e || !out.WriteEntry(e, bytes.data(), static_cast<unsigned>(bytes.size()))) {
        ++Failures;
        return false;
      }
    }
    if (!out.Flush()) {
      ++Failures;
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) ++Failures;
  return !ec;
}

bool WrittenBytes(std::string &out, int (*write)(file_stream &, void *), void *context) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!f) return false;
  bool ok = write(*f, context) == RES_Ok;
  out.assign(FileSize(f), '\0');
  FileSeek(f, 0);
  if (ok && !out.empty()) ok = FileRead(f, out.data(), static_cast<unsigned>(out.size()));
  FileClose(f);
  return ok;
}

std::unique_ptr<sprite> ToSprite(const canvas &c, uint8_t format) {
  const bool alpha = (format & SPR_Alpha) != 0;
  const std::string tga = c.Tga(alpha);
  std::unique_ptr<sprite> s = LoadTga(reinterpret_cast<const uint8_t *>(tga.data()), tga.size());
  if (!s) return nullptr;
  if (s->Convert(format) != RES_Ok) return nullptr;
  return s;
}

} // namespace content
