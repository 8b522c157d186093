#pragma once
// Where the content builder puts what it makes: loose files below the
// program folder, and entries of the shell's archive Data.arh, all through
// the program's own file and archive writers.
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "tools/content/canvas.h"

struct file_stream;

namespace content {

class output {
public:
  // Everything goes below root (the program folder); with previews, a PNG
  // of every picture is written to previews/ as well.
  output(std::string root, bool previews);

  const std::string &Root() const { return RootDir; }
  // root/relative, made with its folders; false when it cannot be written.
  bool WriteFile(const std::string &relative, const std::string &bytes);
  // A picture as a Targa file at root/relative (32-bit with alpha, or 24-bit).
  bool WritePicture(const std::string &relative, const canvas &c, bool alpha);
  // A PNG beside the others in previews/, when previews are on.
  void Preview(const std::string &name, const canvas &c);
  bool Previewing() const { return Previews; }
  // An entry of Data.arh, stored when Flush runs.
  void AddArchiveEntry(const std::string &name, const std::string &bytes);
  // Writes Data.arh: false when it cannot be written.
  bool Flush();

  int Failures = 0;

private:
  std::string RootDir;
  bool Previews;
  std::vector<std::pair<std::string, std::string>> Entries;
};

// Everything a writer puts on a fresh memory stream; false when the writer
// fails.
bool WrittenBytes(std::string &out, int (*write)(file_stream &, void *), void *context);
template <typename Fn> bool Written(std::string &out, Fn fn) {
  return WrittenBytes(
      out, [](file_stream &f, void *c) { return (*static_cast<Fn *>(c))(f); }, &fn);
}

// The picture as a sprite of the format (a value of sprite::Format()),
// made the way the program makes one from an image file: the Targa decoder,
// then the conversion. Null when that fails.
std::unique_ptr<sprite> ToSprite(const canvas &c, uint8_t format);

} // namespace content
