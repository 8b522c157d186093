#pragma once
// The root of the object type family: what every type has, whatever its
// kind. Types live in the type library's clone_list, which stores a clone of
// each type it is given.
//
// Record (little-endian): u32 version 1, i32 Handle, i32 TypeID, 32 bytes
// Name (NUL-terminated, NUL-padded), i32 Tag, i32 NameText.
#include <cstdint>

#include "engine/class_family.h"
#include "engine/containers/clone_list.h"
#include "graphics/graphics_services.h"

struct file_stream;
class sprite;

constexpr int TYPE_NameSize = 32;

// The handle table: slots of the heap (engine/memory_manager.h) that hold
// the address of a live type's Handle field, or the heap's Stamp once
// freed. A freed slot is taken again only when its stamp lies more than
// 1024 below the current one, which the heap never lets happen: handles
// keep growing.
int32_t TakeTypeHandle(int32_t *field);
void ReleaseTypeHandle(int32_t handle);

// What a type holds for itself alone. A copy is a type of its own: it
// takes a handle of its own and has no graphics loaded; a type assigned
// another's fields keeps both.
struct type_instance {
  type_instance() : Handle(TakeTypeHandle(&Handle)) {}
  type_instance(const type_instance &) : type_instance() {}
  type_instance &operator=(const type_instance &) { return *this; }
  // Frees the handle.
  ~type_instance() { ReleaseTypeHandle(Handle); }

  // Runtime handle: a 1-based slot of the heap's handle table (never 0)
  // that holds the address of this field while the type lives.
  int32_t Handle;
  // 1 once LoadGraphics succeeded; not saved.
  int32_t GraphicsLoaded = 0;
};

class base_type : public clone_link, public type_instance {
public:
  base_type() = default;
  virtual ~base_type() = default;

  // RES_Ok, or RES_Fail at the first failing write.
  virtual int Write(file_stream &f) const;
  // RES_Ok, RES_Version for another version, RES_Fail for a short record or a
  // name without its terminator; the fields read before a failure stay.
  virtual int Read(file_stream &f);
  // The frames' pixels: a base type has none and answers RES_Ok.
  virtual int WriteBitData(const char *path, const char *archive);
  // Reading reports to progress, rebuilding from the source images to
  // uses.Progress (graphics/graphics_services.h).
  virtual int ReadBitData(const char *path, const char *archive, load_progress *progress);
  virtual int CreateBitData(const char *archive, const graphics_services &uses);
  virtual int FreeBitData();
  virtual int32_t GetKind() const;
  virtual sprite *GetPreviewSprite();
  virtual void SetDefaults();
  // A new type equal to this one with a handle of its own and no graphics
  // loaded; null without memory.
  virtual std::unique_ptr<base_type> Clone() const;
  static bool HoldsKind(int32_t) { return true; }

  // The name with its terminator guaranteed (cut to fit).
  void SetName(const char *name);

  // Persistent id: objects, weapons, items and rules name a type by it.
  int32_t TypeID = 0;
  // Also the folder and file name of the type's graphics.
  char Name[TYPE_NameSize] = {};
  // Kept, copied and saved; nothing reads it.
  int32_t Tag = 0;
  // The display name's index in the level's text table.
  int32_t NameText = 0;

protected:
  // Every field but the handle and the loaded state (type_instance).
  base_type(const base_type &) = default;
  base_type &operator=(const base_type &) = default;
};
