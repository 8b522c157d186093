#include "engine/files/record_io.h"

#include "engine/log/log.h"
#include "engine/result.h"

namespace {

// Words a list moves as one block; longer lists go in several.
constexpr std::size_t RECORD_BlockWords = 64;

} // namespace

bool WriteI32s(file_stream &f, std::initializer_list<std::int32_t> values) {
  unsigned char block[4 * RECORD_BlockWords];
  std::size_t n = 0;
  for (std::int32_t v : values) {
    PutI32(block + 4 * n, v);
    if (++n == RECORD_BlockWords) {
      if (!FileWrite(&f, block, unsigned(4 * n))) return false;
      n = 0;
    }
  }
  return n == 0 || FileWrite(&f, block, unsigned(4 * n));
}

bool ReadI32s(file_stream &f, std::int32_t *out, int n) {
  unsigned char block[4 * RECORD_BlockWords];
  while (n > 0) {
    const int part = n < int(RECORD_BlockWords) ? n : int(RECORD_BlockWords);
    if (!FileRead(&f, block, unsigned(4 * part))) return false;
    for (int i = 0; i < part; ++i)
      out[i] = GetI32(block + 4 * i);
    out += part;
    n -= part;
  }
  return true;
}

int ReadVersion(file_stream &f, std::int32_t &version, std::initializer_list<std::int32_t> accepted,
                const char *reader, const char *what) {
  if (!ReadI32(f, version)) return RES_Fail;
  for (std::int32_t v : accepted)
    if (version == v) return RES_Ok;
  if (reader) LogPrint(LOG_Error, "%s : unsupported %s %d", reader, what, version);
  return RES_Version;
}
