#pragma once
// The root of the object type family: what every type has, whatever its
// kind. Types live in the type library's clone_list, which stores a clone of
// each type it is given.
//
// Record (little-endian): u32 version 1, i32 Handle, i32 TypeID, 32 bytes
// Name (NUL-terminated, NUL-padded), i32 Tag, i32 NameText.
#include <cstdint>

#include "engine/containers/clone_list.h"
#include "graphics/graphics_services.h"

struct file_stream;
class sprite;

constexpr int TYPE_NameSize = 32;

class base_type : public clone_link {
public:
  // A new type takes a handle of its own.
  base_type();
  // Frees the handle.
  virtual ~base_type();
  base_type(const base_type &) = delete;
  base_type &operator=(const base_type &) = delete;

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

  // The name with its terminator guaranteed (cut to fit).
  void SetName(const char *name);

  // Runtime handle: a 1-based slot of the heap's handle table (never 0).
  int32_t Handle = 0;
  // Persistent id: objects, weapons, items and rules name a type by it.
  int32_t TypeID = 0;
  // Also the folder and file name of the type's graphics.
  char Name[TYPE_NameSize] = {};
  // Kept, copied and saved; nothing reads it.
  int32_t Tag = 0;
  // 1 once LoadGraphics succeeded; not saved, 0 in every clone.
  int32_t GraphicsLoaded = 0;
  // The display name's index in the level's text table.
  int32_t NameText = 0;

protected:
  // The fields that every clone copies (not the handle, not the graphics).
  void CopyBase(const base_type &other);
};

// The handle table: slots of the heap (engine/memory_manager.h) that hold
// the address of a live type's Handle field, or the heap's Stamp once
// freed. A freed slot is taken again only when its stamp lies more than
// 1024 below the current one, which the heap never lets happen: handles
// keep growing.
int32_t TakeTypeHandle(int32_t *field);
void ReleaseTypeHandle(int32_t handle);
