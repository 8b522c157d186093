#include "world/types/base_type.h"

#include <cstring>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/memory/memory_manager.h"
#include "engine/result.h"

namespace {

// A freed slot holds the stamp of its release; it may serve again once the
// heap's stamp has moved on by more than this.
constexpr uintptr_t TYPE_HandleReuseDistance = 1024;

// "Новый тип" (new type) in the program's code page.
const char TYPE_NewName[] = "\xCD\xEE\xE2\xFB\xE9 \xF2\xE8\xEF";

bool IsFreeSlot(intptr_t slot) {
  return (slot & 1) != 0;
}

} // namespace

int32_t TakeTypeHandle(int32_t *field) {
  memory_manager &heap = TheMemory();
  intptr_t address = reinterpret_cast<intptr_t>(field);
  // Stamps only grow and a freed slot holds one of at least 1: while the
  // heap's stamp is this low no slot can qualify, and the search is skipped.
  bool reusable = uintptr_t(heap.Stamp) > TYPE_HandleReuseDistance + 1;
  for (std::size_t i = 0; reusable && i < heap.Handles.Size(); ++i) {
    intptr_t slot = heap.Handles[i];
    if (IsFreeSlot(slot) && uintptr_t(heap.Stamp) - uintptr_t(slot) > TYPE_HandleReuseDistance) {
      heap.Handles[i] = address;
      return int32_t(i + 1);
    }
  }
  if (heap.Handles.Size() >= uint32_t(INT32_MAX) || !heap.Handles.PushBack(address)) return 0;
  return int32_t(heap.Handles.Size());
}

void ReleaseTypeHandle(int32_t handle) {
  memory_manager &heap = TheMemory();
  if (handle > 0 && std::size_t(handle) <= heap.Handles.Size()) heap.Handles[handle - 1] = heap.Stamp;
}

namespace {

// A type's fields after the version word, in record order: the handle and
// the name stand apart (the name is checked before the rest is read).
template <typename T, typename H> auto IdFields(T &t, H &handle) {
  return record_fields(handle, t.TypeID);
}
template <typename T> auto TagFields(T &t) {
  return record_fields(t.Tag, t.NameText);
}

} // namespace

int base_type::Write(file_stream &f) const {
  if (!WriteFields(f, 1, IdFields(*this, Handle)) || !WriteFields(f, record_fields(Name)) ||
      !WriteFields(f, TagFields(*this)))
    return RES_Fail;
  return RES_Ok;
}

int base_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1})) return r;
  // The saved handle named this type in the run that wrote it; nothing
  // refers to types by handle, so it is not kept.
  int32_t handle;
  if (!ReadFields(f, IdFields(*this, handle))) return RES_Fail;
  char name[TYPE_NameSize];
  if (!ReadFields(f, record_fields(name))) return RES_Fail;
  if (!std::memchr(name, 0, TYPE_NameSize)) {
    LogPrint(LOG_Error, "base_type::Read : the name of type %d has no terminator", TypeID);
    return RES_Fail;
  }
  std::memcpy(Name, name, TYPE_NameSize);
  return ReadFields(f, TagFields(*this)) ? RES_Ok : RES_Fail;
}

int base_type::WriteBitData(const char *, const char *) {
  return RES_Ok;
}
int base_type::ReadBitData(const char *, const char *, load_progress *) {
  return RES_Ok;
}
int base_type::CreateBitData(const char *, const graphics_services &) {
  return RES_Ok;
}
int base_type::FreeBitData() {
  return RES_Ok;
}
int32_t base_type::GetKind() const {
  return 0;
}
sprite *base_type::GetPreviewSprite() {
  return nullptr;
}

void base_type::SetDefaults() {
  SetName(TYPE_NewName);
  Tag = 0;
  NameText = 0;
}

std::unique_ptr<base_type> base_type::Clone() const {
  return std::unique_ptr<base_type>(new (std::nothrow) base_type(*this));
}

void base_type::SetName(const char *name) {
  std::memset(Name, 0, TYPE_NameSize);
  if (name) std::strncpy(Name, name, TYPE_NameSize - 1);
}
