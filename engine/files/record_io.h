#pragma once
// The program's records: little-endian fields read and written through a
// file_stream. A record class lists its fields once, as a field list of
// references to its members, and both its Read and its Write use the
// list:
//
//   template <typename Self> static auto Fields(Self &s) {
//     return record_fields(s.Health, s.Speed, s.Position, s.Name);
//   }
//   int Write(file_stream &f) const { return WriteFields(f, 2, Fields(*this)) ? RES_Ok : RES_Fail; }
//   int Read(file_stream &f) {
//     int32_t version;
//     if (int r = ReadVersion(f, version, {2}, "thing::Read")) return r;
//     return ReadFields(f, Fields(*this)) ? RES_Ok : RES_Fail;
//   }
//
// A list's fields go to the stream and come from it as one block: a short
// record assigns none of the list's fields. A field is an integer of 1, 2
// or 4 bytes (its enum types included), a float (its 4 bytes), a fixed
// (its Raw word), a point2d or point3d (its words x, y[, z]), or an array
// of those (a char array is its bytes).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <type_traits>

#include "engine/files/file_stream.h"
#include "engine/fixed.h"
#include "engine/little_endian.h"
#include "engine/log/log.h"
#include "engine/result.h"

inline bool WriteU32(file_stream *f, std::uint32_t v) {
  unsigned char b[4];
  PutU32(b, v);
  return FileWrite(f, b, 4);
}

inline bool ReadU32(file_stream *f, std::uint32_t &v) {
  unsigned char b[4];
  if (!FileRead(f, b, 4)) return false;
  v = GetU32(b);
  return true;
}

inline bool WriteI32(file_stream *f, std::int32_t v) {
  return WriteU32(f, static_cast<std::uint32_t>(v));
}

inline bool ReadI32(file_stream *f, std::int32_t &v) {
  std::uint32_t u;
  if (!ReadU32(f, u)) return false;
  v = static_cast<std::int32_t>(u);
  return true;
}

inline bool WriteI32(file_stream &f, std::int32_t v) {
  return WriteI32(&f, v);
}

inline bool ReadI32(file_stream &f, std::int32_t &v) {
  return ReadI32(&f, v);
}

inline bool WriteF32(file_stream &f, float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  return WriteU32(&f, u);
}

inline bool ReadF32(file_stream &f, float &v) {
  std::uint32_t u;
  if (!ReadU32(&f, u)) return false;
  std::memcpy(&v, &u, 4);
  return true;
}

// Words WriteI32s and ReadI32s move as one block; longer lists go in
// several.
constexpr std::size_t RECORD_BlockWords = 64;

// Writes the words in order as one block.
inline bool WriteI32s(file_stream &f, std::initializer_list<std::int32_t> values) {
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

// Reads n words into out; false for a short record.
inline bool ReadI32s(file_stream &f, std::int32_t *out, int n) {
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

// Reads a record's version word: RES_Ok when it is one of those accepted;
// RES_Version for another, logged at LOG_Error as "<reader> : unsupported
// <what> <version>" when a reader is named; RES_Fail for a short record.
inline int ReadVersion(file_stream &f, std::int32_t &version, std::initializer_list<std::int32_t> accepted,
                       const char *reader = nullptr, const char *what = "version") {
  if (!ReadI32(f, version)) return RES_Fail;
  for (std::int32_t v : accepted)
    if (version == v) return RES_Ok;
  if (reader) LogPrint(LOG_Error, "%s : unsupported %s %d", reader, what, version);
  return RES_Version;
}

// The same for the versions first to last.
inline int ReadVersionBetween(file_stream &f, std::int32_t &version, std::int32_t first, std::int32_t last,
                              const char *reader = nullptr, const char *what = "version") {
  if (!ReadI32(f, version)) return RES_Fail;
  if (version >= first && version <= last) return RES_Ok;
  if (reader) LogPrint(LOG_Error, "%s : unsupported %s %d", reader, what, version);
  return RES_Version;
}

namespace record_detail {

// How one field lies in a record.
template <typename T, typename = void> struct codec;

template <typename T>
struct codec<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "a record integer has 1, 2 or 4 bytes");
  static constexpr std::size_t Size = sizeof(T);
  static void Put(unsigned char *p, const T &v) {
    if constexpr (sizeof(T) == 1)
      std::memcpy(p, &v, 1);
    else if constexpr (sizeof(T) == 2)
      PutU16(p, static_cast<std::uint16_t>(v));
    else
      PutU32(p, static_cast<std::uint32_t>(v));
  }
  static void Get(const unsigned char *p, T &v) {
    if constexpr (sizeof(T) == 1)
      std::memcpy(&v, p, 1);
    else if constexpr (sizeof(T) == 2)
      v = static_cast<T>(GetU16(p));
    else
      v = static_cast<T>(GetU32(p));
  }
};

template <> struct codec<float> {
  static constexpr std::size_t Size = 4;
  static void Put(unsigned char *p, const float &v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(p, u);
  }
  static void Get(const unsigned char *p, float &v) {
    const std::uint32_t u = GetU32(p);
    std::memcpy(&v, &u, 4);
  }
};

template <> struct codec<fixed> {
  static constexpr std::size_t Size = 4;
  static void Put(unsigned char *p, const fixed &v) { PutI32(p, v.Raw); }
  static void Get(const unsigned char *p, fixed &v) { v.Raw = GetI32(p); }
};

// The geometry records: their fixed words in order.
template <> struct codec<point2d> {
  static constexpr std::size_t Size = 8;
  static void Put(unsigned char *p, const point2d &v) {
    PutI32(p, v.x.Raw);
    PutI32(p + 4, v.y.Raw);
  }
  static void Get(const unsigned char *p, point2d &v) {
    v.x.Raw = GetI32(p);
    v.y.Raw = GetI32(p + 4);
  }
};
template <> struct codec<point3d> {
  static constexpr std::size_t Size = 12;
  static void Put(unsigned char *p, const point3d &v) {
    PutI32(p, v.x.Raw);
    PutI32(p + 4, v.y.Raw);
    PutI32(p + 8, v.z.Raw);
  }
  static void Get(const unsigned char *p, point3d &v) {
    v.x.Raw = GetI32(p);
    v.y.Raw = GetI32(p + 4);
    v.z.Raw = GetI32(p + 8);
  }
};

template <typename T, std::size_t N> struct codec<T[N]> {
  static constexpr std::size_t Size = N * codec<T>::Size;
  static void Put(unsigned char *p, const T (&v)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      codec<T>::Put(p + i * codec<T>::Size, v[i]);
  }
  static void Get(const unsigned char *p, T (&v)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      codec<T>::Get(p + i * codec<T>::Size, v[i]);
  }
};

template <typename T> using field_codec = codec<std::remove_cv_t<T>>;

} // namespace record_detail

// A list of fields in record order: references to the members (const ones
// for writing).
template <typename... T> class record_fields {
public:
  explicit record_fields(T &...fields) : Refs(fields...) {}

  // The bytes of the list in a record.
  static constexpr std::size_t Size = (std::size_t(0) + ... + record_detail::field_codec<T>::Size);

  void Put(unsigned char *p) const {
    std::size_t at = 0;
    std::apply([&](auto &...field) { ((Store(p, at, field)), ...); }, Refs);
  }
  void Get(const unsigned char *p) {
    std::size_t at = 0;
    std::apply([&](auto &...field) { ((Load(p, at, field)), ...); }, Refs);
  }

private:
  template <typename F> static void Store(unsigned char *p, std::size_t &at, const F &field) {
    record_detail::field_codec<F>::Put(p + at, field);
    at += record_detail::field_codec<F>::Size;
  }
  template <typename F> static void Load(const unsigned char *p, std::size_t &at, F &field) {
    record_detail::field_codec<F>::Get(p + at, field);
    at += record_detail::field_codec<F>::Size;
  }

  std::tuple<T &...> Refs;
};

// Writes the fields as one block: false when the stream refuses it.
template <typename... T> bool WriteFields(file_stream &f, const record_fields<T...> &fields) {
  if constexpr (record_fields<T...>::Size == 0) return true;
  unsigned char block[record_fields<T...>::Size > 0 ? record_fields<T...>::Size : 1];
  fields.Put(block);
  return FileWrite(&f, block, unsigned(record_fields<T...>::Size));
}

// The version word, then the fields, as one block.
template <typename... T>
bool WriteFields(file_stream &f, std::int32_t version, const record_fields<T...> &fields) {
  unsigned char block[4 + record_fields<T...>::Size];
  PutI32(block, version);
  fields.Put(block + 4);
  return FileWrite(&f, block, unsigned(sizeof block));
}

// Reads the fields as one block: false for a short record, which assigns
// none of them.
template <typename... T> bool ReadFields(file_stream &f, record_fields<T...> &&fields) {
  if constexpr (record_fields<T...>::Size == 0) return true;
  unsigned char block[record_fields<T...>::Size > 0 ? record_fields<T...>::Size : 1];
  if (!FileRead(&f, block, unsigned(record_fields<T...>::Size))) return false;
  fields.Get(block);
  return true;
}
