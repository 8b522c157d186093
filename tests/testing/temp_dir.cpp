/*
 * Gives a test a directory of its own, a working directory that is put back afterwards, and
 * whole-file reads and writes. Declare a scoped_cwd after the temp_dir it enters, so that the
 * directory is left before it is removed.
 */
#include "tests/testing/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

temp_dir::temp_dir() {
  const char *base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarmo-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so tmpl then holds the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  Dir = tmpl;
}

temp_dir::~temp_dir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(Dir, ec);
}

scoped_cwd::scoped_cwd(const std::string &dir) : Old(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

scoped_cwd::~scoped_cwd() {
  std::error_code ec;
  std::filesystem::current_path(Old, ec);
}

std::string ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

} // namespace testing_support
