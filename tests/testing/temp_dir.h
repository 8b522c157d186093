#pragma once
// A fresh directory under the system's temporary folder for one test; it is
// removed with everything in it when the object goes.
#include <string>

namespace testing_support {

class temp_dir {
public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir &) = delete;
  temp_dir &operator=(const temp_dir &) = delete;

  const std::string &Path() const { return Dir; }
  // Path of a name inside the directory (forward slashes).
  std::string File(const std::string &name) const { return Dir + "/" + name; }

private:
  std::string Dir;
};

// The directory the test program runs in is changed for the life of this
// object and restored afterwards.
class scoped_cwd {
public:
  explicit scoped_cwd(const std::string &dir);
  ~scoped_cwd();
  scoped_cwd(const scoped_cwd &) = delete;
  scoped_cwd &operator=(const scoped_cwd &) = delete;

private:
  std::string Old;
};

// Whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string &path);
// Writes bytes to a file, replacing it; false on failure.
bool WriteFileBytes(const std::string &path, const std::string &bytes);

} // namespace testing_support
