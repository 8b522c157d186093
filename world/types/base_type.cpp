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

base_type::base_type() {
  Handle = TakeTypeHandle(&Handle);
}

base_type::~base_type() {
  ReleaseTypeHandle(Handle);
}

int base_type::Write(file_stream &f) const {
  if (!WriteI32s(f, {1, Handle, TypeID}) || !FileWrite(&f, Name, TYPE_NameSize) ||
      !WriteI32s(f, {Tag, NameText}))
    return RES_Fail;
  return RES_Ok;
}

int base_type::Read(file_stream &f) {
  int32_t head[3];
  if (!ReadI32(f, head[0])) return RES_Fail;
  if (head[0] != 1) return RES_Version;
  // The saved handle (head[1]) named this type in the run that wrote it;
  // nothing refers to types by handle, so it is not kept.
  if (!ReadI32s(f, head + 1, 2)) return RES_Fail;
  TypeID = head[2];
  char name[TYPE_NameSize];
  if (!FileRead(&f, name, TYPE_NameSize)) return RES_Fail;
  if (!std::memchr(name, 0, TYPE_NameSize)) {
    LogPrint(LOG_Error, "base_type::Read : the name of type %d has no terminator", TypeID);
    return RES_Fail;
  }
  std::memcpy(Name, name, TYPE_NameSize);
  int32_t tail[2];
  if (!ReadI32s(f, tail, 2)) return RES_Fail;
  Tag = tail[0];
  NameText = tail[1];
  return RES_Ok;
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
  std::unique_ptr<base_type> copy(new (std::nothrow) base_type);
  if (copy) copy->CopyBase(*this);
  return copy;
}

void base_type::SetName(const char *name) {
  std::memset(Name, 0, TYPE_NameSize);
  if (name) std::strncpy(Name, name, TYPE_NameSize - 1);
}

void base_type::CopyBase(const base_type &other) {
  TypeID = other.TypeID;
  Tag = other.Tag;
  NameText = other.NameText;
  std::memcpy(Name, other.Name, TYPE_NameSize);
}
