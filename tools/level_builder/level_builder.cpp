#include "tools/level_builder/level_builder.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/audio/sound_list.h"
#include "engine/files/archive.h"
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "graphics/sprites/sprite.h"
#include "platform/host_file.h"
#include "world/objects/world_object.h"
#include "world/sides/fog_map.h"
#include "world/types/anim_record.h"
#include "world/types/ground_type.h"
#include "world/types/object_type.h"
#include "world/units/unit_object.h"

namespace {

// Ground tiles are 32 px square and 2 px thick, lying just below z = 0.
constexpr int32_t BUILDER_Tile = 32;
constexpr int32_t BUILDER_TileThickness = 2;

// Everything written to a fresh memory stream, or nothing when the writer
// fails.
template <typename Fn> bool WrittenBytes(std::string &out, Fn write) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!f) return false;
  bool ok = write(*f) == RES_Ok;
  // The buffer gets its full length before the read fills it, and the stream is rewound because
  // writing left its position at the end. Callers must go by the returned bool: after a failed
  // writer, out is already sized but holds only zeros.
  out.assign(FileSize(f), '\0');
  FileSeek(f, 0);
  if (ok && !out.empty()) ok = FileRead(f, out.data(), static_cast<unsigned>(out.size()));
  FileClose(f);
  return ok;
}

int WriteFile(const std::string &path, const std::string &bytes) {
  file_stream *f = FileCreate(path.c_str(), nullptr, FILE_DiskOnly);
  if (!f) return RES_NoFile;
  // Empty bytes make an empty file without a write call. The file is closed before the write's
  // outcome is looked at, so it is closed on both paths, and a failing close is the code reported
  // when both fail.
  const bool ok = bytes.empty() || FileWrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
  if (!FileClose(f)) return RES_NoFile;
  return ok ? RES_Ok : RES_Fail;
}

} // namespace

level_builder::level_builder(const char *baseName, int32_t sizeX, int32_t sizeY, int32_t sizeZ)
    : level_builder(nullptr, baseName, sizeX, sizeY, sizeZ) {}

level_builder::level_builder(std::unique_ptr<unit_control_maker> controls, const char *baseName,
                             int32_t sizeX, int32_t sizeY, int32_t sizeZ)
    : BaseName(baseName ? baseName : ""), Controls(std::move(controls)),
      Built(std::make_unique<world>(world_services{.Timers = Timers, .UnitControls = Controls.get()}, sizeX,
                                    sizeY, sizeZ)) {
  std::snprintf(Built->BaseName, sizeof Built->BaseName, "%s", BaseName.c_str());
}

level_builder::~level_builder() = default;

object_type *level_builder::AddType(int32_t kind, int32_t typeId, const char *name, uint32_t flags,
                                    int32_t sizeX, int32_t sizeY, int32_t sizeZ, int frames, int frameWidth,
                                    int frameHeight) {
  // The prototype is only a local that dies on return, so later changes must go to the stored type
  // that is returned. A null from the factory and a type that is no object_type both fail the
  // cast.
  std::unique_ptr<base_type> made(CreateType(kind));
  auto *proto = dynamic_cast<object_type *>(made.get());
  if (!proto) return nullptr;
  proto->TypeID = typeId;
  proto->SetName(name);
  proto->Flags = flags;
  proto->SizeX = fixed(sizeX);
  proto->SizeY = fixed(sizeY);
  proto->SizeZ = fixed(sizeZ);
  auto *type = static_cast<object_type *>(Built->Types.Add(*proto));
  // Frames are made on the stored type, after it is in the library. The test for more than 0 also
  // protects the division by the frame count in GiveFrames.
  if (type && frames > 0) GiveFrames(*type, frames, frameWidth, frameHeight);
  return type;
}

ground_type *level_builder::AddGround(int32_t typeId, const char *name, uint8_t passability, int frames) {
  // The cast relies on the factory making a ground_type for KIND_Ground. The tile's box is 32 x 32
  // px, but its frames are 32 x 16 px.
  auto *ground = static_cast<ground_type *>(AddType(KIND_Ground, typeId, name, WithSubclass(CLASS_Ground, 1),
                                                    BUILDER_Tile, BUILDER_Tile, BUILDER_TileThickness, frames,
                                                    BUILDER_Tile, BUILDER_Tile / 2));
  if (ground) std::memset(ground->Quarters, passability, sizeof ground->Quarters);
  return ground;
}

// Frames of one colour each, described as the level's own sources (which do
// not exist: the compiled frames in the archive are all there is).
void level_builder::GiveFrames(object_type &type, int frames, int width, int height) {
  for (int i = 0; i < frames; ++i) {
    const std::string source = std::string("data\\worlds\\") + type.Name + "_" + std::to_string(i) + ".bmp";
    const int at = type.Frames.Add(source.c_str(), SPR_FormatPlain, 0, 0, width, height, 0);
    if (at < 0) return;
    sprite &s = type.Frames[static_cast<std::size_t>(at)];
    if (!s.AllocBitData(s.RawSize() + 2)) return;
    // The colour depends on the type id and the frame number and is cut to 16 bits. Type 1 gets
    // 0x2468 for frame 0 and 0x369C for frame 1, which is also the colour of type 2's frame 0.
    const uint16_t colour = static_cast<uint16_t>(0x1234u * static_cast<uint32_t>(type.TypeID + i + 1));
    for (uint64_t p = 0; p < s.PixelCount(); ++p)
      std::memcpy(s.Data.get() + 2 * p, &colour, 2);
  }
  // Reached only when every frame was made; an earlier return leaves the type's animations as they
  // were. The cycle is shared out by whole-number division, so a remainder is dropped.
  type.Anims.Clear();
  type.Anims.PushBack(anim_record(1, 0, frames, ANIM_Cycle / frames));
}

int32_t level_builder::AddSound(const char *file, int category) {
  return Built->Types.LevelSounds.Add(file, category);
}

fog_map &level_builder::AddSide(int32_t side) {
  // The fog map takes its dimensions from the path finder's grid, not from the pixel size of the
  // world.
  fog_map &m = Built->Sides.Maps.emplace_back(Built->PathFinder->Width, Built->PathFinder->Height);
  m.SideId = side;
  // Each side gets a row of relations, empty at first; SetRelation lengthens it when needed.
  Built->Sides.Relations.resize(Built->Sides.Maps.size());
  return m;
}

void level_builder::SetRelation(int32_t a, int32_t b, int32_t relation) {
  // An unknown side on either end leaves everything unchanged. Only a's row is written, so b's
  // relation toward a needs a call of its own.
  const int i = Built->Sides.IndexOf(a), j = Built->Sides.IndexOf(b);
  if (i < 0 || j < 0) return;
  std::vector<int32_t> &row = Built->Sides.Relations[static_cast<std::size_t>(i)];
  // Rows grow just far enough. Setting the first side's relation toward the third lengthens an
  // empty row to 3 entries, with 0 in the two before it.
  if (row.size() <= static_cast<std::size_t>(j)) row.resize(static_cast<std::size_t>(j) + 1);
  row[static_cast<std::size_t>(j)] = relation;
}

world_object *level_builder::AddObject(int32_t typeId, int32_t x, int32_t y, int32_t z, int32_t side) {
  object_type *type = Built->Types.GetType(typeId);
  if (!type) return nullptr;
  std::unique_ptr<world_object> obj(CreateObject(type->GetKind()));
  if (!obj || obj->Init(type, fixed(x), fixed(y), fixed(z), Built.get()) != RES_Ok) return nullptr;
  obj->Side = side;
  world_object *stored = Built->AddObject(std::move(obj));
  // A built unit stands on the grid at once, as a spawned unit does.
  if (unit_object *unit = As<unit_object>(stored)) unit->TakeMover();
  return stored;
}

void level_builder::CoverWithGround(int32_t typeId) {
  const box3d &b = Built->Bounds;
  // Only whole tiles are laid, starting at the low edges. A map 1000 px wide runs from -500 to 500
  // and gets 31 tiles across, which leaves the last 8 px bare. At z = -2 and 2 px thick, their
  // tops lie at z = 0.
  for (int32_t y = b.y0.ToInt(); y + BUILDER_Tile <= b.y1.ToInt(); y += BUILDER_Tile)
    for (int32_t x = b.x0.ToInt(); x + BUILDER_Tile <= b.x1.ToInt(); x += BUILDER_Tile)
      AddObject(typeId, x, y, -BUILDER_TileThickness);
}

void level_builder::AddText(const std::u16string &text) {
  Texts.push_back(text);
}

void level_builder::SetScript(const std::string &source) {
  Script = source;
  // Kept apart from the text so that an empty script still produces a file.
  HasScript = true;
}

int level_builder::Write(const std::string &dir, const char *levelFile) {
  const rect2d all(Built->Bounds.x0, Built->Bounds.y0, Built->Bounds.x1, Built->Bounds.y1);
  Built->UpdateHeights(all);
  Built->UpdateMoveCosts(all);
  std::string level;
  // World state and object table share one stream, in this order. Whatever code a writer fails
  // with, the caller sees RES_Fail.
  if (!WrittenBytes(level, [&](file_stream &f) {
        const int r = Built->Write(f);
        return r != RES_Ok ? r : Built->Objects.Write(f);
      }))
    return RES_Fail;
  int r = WriteFile(dir + "/" + levelFile, level);
  std::string types;
  if (r == RES_Ok && !WrittenBytes(types, [&](file_stream &f) { return Built->Types.Write(f); }))
    r = RES_Fail;
  if (r == RES_Ok) r = WriteFile(dir + "/" + MakeFileName(BaseName.c_str(), "tls"), types);
  // Without texts no file is made, and one already in dir is left alone.
  if (r == RES_Ok && !Texts.empty()) r = WriteTexts(dir + "/" + MakeFileName(BaseName.c_str(), "txt"));
  if (r == RES_Ok && HasScript) {
    // The answer is not looked at, as the directory may exist already; if it cannot be used,
    // writing the script fails and reports it.
    platform::HostMakeDirectory((dir + "/scripts").c_str());
    r = WriteScript(dir + "/scripts/" + MakeFileName(BaseName.c_str(), "lua"));
  }
  if (r == RES_Ok) r = WriteArchive(dir + "/" + MakeFileName(BaseName.c_str(), "arh"));
  return r;
}

int level_builder::WriteTexts(const std::string &path) const {
  std::string bytes;
  // Low byte first: a double quote becomes the bytes 22 00, and the leading mark 0xFEFF becomes FF
  // FE, which tells a reader the byte order.
  auto unit = [&](char16_t c) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  };
  unit(0xFEFF);
  for (const std::u16string &text : Texts) {
    unit(u'"');
    for (char16_t c : text)
      unit(c);
    unit(u'"');
    unit(u'\r');
    unit(u'\n');
  }
  return WriteFile(path, bytes);
}

int level_builder::WriteScript(const std::string &path) const {
  return WriteFile(path, Script);
}

// One archive, written once: every type's compiled frames as a deflated
// entry.
int level_builder::WriteArchive(const std::string &path) {
  // This first pass keeps a level without any frames from creating an archive at all; that counts
  // as success.
  bool any = false;
  for (base_type &t : Built->Types.TypeList)
    if (auto *type = dynamic_cast<object_type *>(&t); type && type->Frames.Count()) any = true;
  if (!any) return RES_Ok;
  archive out(path.c_str());
  for (base_type &t : Built->Types.TypeList) {
    auto *type = dynamic_cast<object_type *>(&t);
    if (!type || type->Frames.Count() == 0) continue;
    std::string bits;
    if (!WrittenBytes(bits, [&](file_stream &f) { return type->Frames.WriteBits(&f); })) return RES_Fail;
    // The entry is named after the type alone, so types with frames need names that differ.
    const std::string entry = std::string(type->Name) + "\\" + type->Name + ".tgd";
    archive_entry *e =
        out.CreateEntry(MakeEntryName(entry.c_str()).c_str(), static_cast<unsigned>(bits.size()), true);
    if (!e || !out.WriteEntry(e, bits.data(), static_cast<unsigned>(bits.size()))) return RES_Fail;
  }
  return out.Flush() ? RES_Ok : RES_NoFile;
}
