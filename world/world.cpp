#include "world/world.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_list.h"
#include "engine/counters.h"
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "platform/clock.h"
#include "platform/sound_library.h"
#include "world/objects/object_events.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"
#include "world/units/unit_object.h"

namespace {

// Grid cells are 128 px in x and y, 256 px in z.
int32_t CellsOver(int32_t pixels, int32_t cell) {
  return pixels <= 0 ? 0 : (pixels + cell - 1) / cell;
}

// A coordinate and its extent moved inside [lo, hi]: below lo it starts at
// lo, past hi it ends at hi.
fixed ClampStart(fixed v, fixed size, fixed lo, fixed hi) {
  if (v < lo) return lo;
  if (hi < v + size) return hi - size;
  return v;
}

} // namespace

world::world(const world_services &services, int32_t sizeX, int32_t sizeY, int32_t sizeZ)
    : Objects(this), PathFinder(std::make_unique<path_finder>()), Services(services) {
  const fixed sx(sizeX), sy(sizeY), sz(sizeZ);
  const fixed x0 = fixed::FromRaw((-sx.Raw) >> 1), y0 = fixed::FromRaw((-sy.Raw) >> 1),
              z0 = fixed::FromRaw((-sz.Raw) >> 1);
  Bounds.Set(x0, y0, z0, sx + x0, sy + y0, sz + z0);
  Grid.Init(x0, y0, z0, CellsOver(sizeX, 128), CellsOver(sizeY, 128), CellsOver(sizeZ, 256));
  PathFinder->Init(sizeX / WORLD_CellPixels, sizeY / WORLD_CellPixels, WORLD_PathRing, WORLD_PathOpenList,
                   WORLD_PathPerTick, WORLD_PathMovers);
  if (Heights.Init(sizeX / WORLD_CellPixels, sizeY / WORLD_CellPixels)) Heights.Fill(3);
  if (Services.Script) ObjectWorkers = std::make_unique<object_workers>(*Services.Script);
  PlayTimeStamp = PlatformTimeMs();
  CreateTimer();
}

world::~world() {
  StopAmbient();
  FreeTimer();
  Objects.Clear();
  // The level's samples go with the level.
  Types.LevelSounds.UnloadSamples();
}

object_type *world::FindType(int32_t typeId) {
  return Types.GetType(typeId);
}

world_object *world::AddObject(std::unique_ptr<world_object> obj) {
  if (!obj) return nullptr;
  // Units have always come in so, and saved worlds show it: the mover
  // given up keeps its cell and size in the saved path finder (which
  // writes free movers too). Who puts the unit on the grid takes a mover
  // anew (SpawnObject, the level builder).
  if (unit_object *unit = As<unit_object>(obj.get())) unit->TradeMover();
  obj->World = this;
  obj->RefCount = 0;
  world_object *stored = Objects.Add(std::move(obj));
  if (stored) Grid.Insert(*stored);
  return stored;
}

int world::RemoveObject(world_object &obj) {
  if (!Objects.Remove(obj)) return RES_Ok;
  Grid.Remove(obj);
  // A removed unit stands nowhere from now on: its cells are free at once,
  // not only when the purge deletes it.
  if (unit_object *unit = As<unit_object>(&obj)) unit->SetMover(nullptr);
  return RES_Ok;
}

world_object *world::SpawnObject(object_type &type, fixed x, fixed y, fixed z) {
  // Refused before anything is made: no random draw, no event for it.
  if (!Objects.TakesMore()) return nullptr;
  type.LoadGraphicsFrom(LevelPath(MakeFileName(BaseName, "arh")), Services.Graphics);
  x = ClampStart(x, type.SizeX, Bounds.x0, Bounds.x1);
  y = ClampStart(y, type.SizeY, Bounds.y0, Bounds.y1);
  z = ClampStart(z, type.SizeZ, Bounds.z0, Bounds.z1);
  std::unique_ptr<world_object> obj(CreateObject(type.GetKind()));
  if (!obj || obj->Init(&type, x, y, z, this) != RES_Ok) return nullptr;
  // The handler sees the new object before it has an id.
  type.SendEvent(*obj, EV_Spawned);
  world_object *stored = AddObject(std::move(obj));
  // A unit stands on the grid at once, on the cell it holds now.
  if (unit_object *unit = As<unit_object>(stored)) unit->TakeMover();
  return stored;
}

void world::Tick() {
  Step(Timer.Delta());
  const uint32_t now = PlatformTimeMs();
  PlayTime = static_cast<int32_t>(static_cast<uint32_t>(PlayTime) + (now - PlayTimeStamp));
  PlayTimeStamp = now;
}

void world::Step(int n) {
  for (int i = 0; i < std::min(n, WORLD_MaxStepsPerTick); ++i)
    StepOnce();
}

void world::StepOnce() {
  // The slot count is taken once and the slot read again for every index:
  // handlers may add and remove objects during the pass.
  for (std::size_t i = Objects.ActiveSlots(); i-- > 0;) {
    world_object *obj = Objects.ActiveSlot(i);
    if (obj && !(obj->Flags & OF_Removed) && obj->Type) obj->Type->SendEvent(*obj, EV_Tick);
  }
  PathFinder->Update();
  Objects.Purge();
  Ticks = WrappedIncrement(Ticks);
  if (Ticks % WORLD_FogDecayPeriod == 0) DecayFog();
}

void world::Draw(renderer &out, fixed cameraX, fixed cameraY, fixed cameraZ, int width, int height) {
  CameraX = cameraX;
  CameraY = cameraY;
  CameraZ = cameraZ;
  ViewWidth = width;
  ViewHeight = height;
  Grid.BuildVisibleList(spatial_grid::ViewBox(CameraX, CameraY, width, height, Bounds.z0, Bounds.z1),
                        Visible);
  for (world_object *obj : Visible) {
    obj->Flags &= ~OF_Queried;
    int sx, sy;
    ScreenPoint(obj->X, obj->Y, obj->Z, &sx, &sy);
    obj->Draw(out, sx, sy);
  }
}

// The isometric projection: one world pixel along +x moves the image 0.867
// px right and 0.5 px down, along +y 0.867 px left and 0.5 px down, along
// +z 1 px up. The factor and the single-precision products are the game's
// own, so that pictures land on the same pixels.
void world::ScreenPoint(fixed x, fixed y, fixed z, int *sx, int *sy) const {
  const float k = std::bit_cast<float>(0x3B5DF3B6u); // 0.0033867187
  const float centre = static_cast<float>((CameraY - CameraX).Raw) * k + static_cast<float>(ViewWidth >> 1);
  *sx = static_cast<int>(centre) - static_cast<int>(static_cast<float>((x - y).Raw) * -k);
  *sy = (((x + y) >> 1) - z).ToInt() + (CameraZ - ((CameraX + CameraY) >> 1)).ToInt() + (ViewHeight >> 1);
}

int world::PlayAmbient(const sound_record &record) {
  AmbientSound = record.ID;
  AmbientChannel = Services.Audio ? Services.Audio->PlayMusic(&record, platform::SOUND_GroupMusic, true) : 0;
  return AmbientChannel;
}

int world::StopAmbient() {
  int result = RES_Ok;
  if (Services.Audio && AmbientChannel != 0) result = Services.Audio->StopChannel(AmbientChannel);
  AmbientChannel = 0;
  return result;
}

void world::CreateTimer() {
  FreeTimer();
  const int id = Services.Timers.FirstFreeId();
  if (!Services.Timers.Add(id, WORLD_StepsPerSecond)) return;
  Timer.Init(Services.Timers, id);
  TimerCreated = true;
}

void world::FreeTimer() {
  if (TimerCreated) Services.Timers.Remove(Timer.ID);
  TimerCreated = false;
}

void world::ResetTimer() {
  Timer.Reset();
  PlayTimeStamp = PlatformTimeMs();
}

box3d &world::ClampBox(box3d &box) const {
  box = ClampedBox(box, Bounds);
  return box;
}

void world::ResetCounters() {
  Reserved[1] = 0;
  Reserved[3] = 0;
}

void world::DecayFog() {
  Sides.DecayFog();
}
