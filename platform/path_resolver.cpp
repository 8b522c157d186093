#include "platform/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

// Lower-case form of one byte: ASCII letters and the Windows-1251 capitals
// (0xC0-0xDF, and the few capitals below 0xC0 that have a small letter).
unsigned char FoldByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 32);
  switch (c) {
  case 0xA8:
    return 0xB8; // YO
  case 0xAA:
    return 0xBA; // Ukrainian YE
  case 0xAF:
    return 0xBF; // YI
  case 0xB2:
    return 0xB3; // Ukrainian I
  case 0xA5:
    return 0xB4; // GHE with upturn
  case 0xA1:
    return 0xA2; // short U
  case 0x80:
    return 0x90; // DJE
  case 0x81:
    return 0x83; // GJE
  case 0x8A:
    return 0x9A; // LJE
  case 0x8C:
    return 0x9C; // NJE
  case 0x8D:
    return 0x9D; // KJE
  case 0x8E:
    return 0x9E; // TSHE
  case 0x8F:
    return 0x9F; // DZHE
  case 0xA3:
    return 0xBC; // JE
  case 0xBD:
    return 0xBE; // DZE
  default:
    return c;
  }
}

std::string Fold(std::string_view name) {
  std::string out(name);
  for (char &c : out)
    c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  return out;
}

// One directory's entries by folded name. A directory is known by its device
// and inode, so the cache survives changes of the current directory; its
// change time tells when the listing is stale.
struct listing {
  struct timespec Modified {};
  std::unordered_map<std::string, std::string> ByFolded;
};

struct dir_key {
  dev_t Device;
  ino_t Inode;
  bool operator<(const dir_key &o) const { return Device != o.Device ? Device < o.Device : Inode < o.Inode; }
};

std::mutex CacheLock;
std::map<dir_key, listing> Cache;

bool SameTime(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void ReadListing(const std::string &dir, listing &out, const struct timespec &modified) {
  out.ByFolded.clear();
  out.Modified = modified;
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    // When two real names differ only in case, the first one listed is used;
    // an exact spelling is found before the cache is asked at all.
    out.ByFolded.emplace(Fold(name), std::string(name));
  }
  closedir(d);
}

// The real spelling of `component` in directory `dir`, or empty when there is
// no entry of that name in any case.
std::string FindInDirectory(const std::string &dir, const std::string &component) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::lock_guard<std::mutex> hold(CacheLock);
  listing &entry = Cache[dir_key{st.st_dev, st.st_ino}];
  bool fresh = false;
  if (!SameTime(entry.Modified, st.st_mtim) || entry.ByFolded.empty()) {
    ReadListing(dir, entry, st.st_mtim);
    fresh = true;
  }
  std::string key = Fold(component);
  auto it = entry.ByFolded.find(key);
  if (it == entry.ByFolded.end() && !fresh) {
    // A change within the timestamp's resolution leaves the time unchanged:
    // a miss reads the directory again before it is believed.
    ReadListing(dir, entry, st.st_mtim);
    it = entry.ByFolded.find(key);
  }
  return it == entry.ByFolded.end() ? std::string() : it->second;
}

} // namespace

bool SameNameIgnoringCase(const char *a, const char *b) {
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b)
    if (FoldByte(static_cast<unsigned char>(*a)) != FoldByte(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

std::string ResolvePath(const char *name) {
  if (!name || !*name) return {};
  std::string path(name);
  for (char &c : path)
    if (c == '\\') c = '/';

  std::string out;
  std::size_t pos = 0;
  if (path[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool missing = false; // below a missing component nothing can exist
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue; // doubled or trailing separators
    std::string parent = out.empty() ? std::string(".") : out;
    if (!out.empty() && out.back() != '/') out += '/';
    if (missing || component == "." || component == "..") {
      out += component;
      continue;
    }
    std::string candidate = out + component;
    struct stat st;
    if (lstat(candidate.c_str(), &st) == 0) {
      out = std::move(candidate);
      continue;
    }
    std::string real = FindInDirectory(parent, component);
    if (real.empty()) {
      missing = true;
      out = std::move(candidate);
    } else {
      out += real;
    }
  }
  return out;
}

void ClearPathCache() {
  std::lock_guard<std::mutex> hold(CacheLock);
  Cache.clear();
}

} // namespace platform
