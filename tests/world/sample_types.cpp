#include "tests/world/sample_types.h"

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/sprites/sprite.h"
#include "world/objects/world_object.h"
#include "world/types/anim_record.h"
#include "world/types/object_type.h"

namespace world_fixtures {

void FillType(object_type &t, int32_t typeId) {
  t.TypeID = typeId;
  t.SetName("crate");
  t.Tag = -7;
  t.NameText = 12;
  t.SizeX = fixed::FromRaw(1000);
  t.SizeY = fixed::FromRaw(-2000);
  t.SizeZ = fixed::FromRaw(3000);
  t.HotX = 5;
  t.HotY = -6;
  t.Flags = TF_Hidden | WithSurface(WithSubclass(CLASS_Scenery, 2), 9);
  t.Sounds.Clear();
  // The repeated 4 shows whether a list keeps duplicates and their order.
  for (int32_t id : {4, 9, 4})
    t.Sounds.PushBack(id);
  t.SetWorker("crate_worker");
  t.Frames.Add("data\\sprites\\crate.bmp", SPR_FormatRle, 1, 2, 3, 4, 0x102030);
  t.Frames.Add("data\\sprites\\crate2.tga", SPR_FormatAlpha, 0, 0, 2, 2, 0);
  t.Anims.Clear();
  t.Anims.PushBack(anim_record(1, 0, 2, 1200));
  dir_anim_record walk(7);
  walk.FirstFrame = 1;
  walk.FrameCount = 16;
  walk.Speed = 300;
  walk.Directions = 4;
  walk.DirBias = 17;
  t.Anims.PushBack(walk);
  anim_list_record list;
  list.ID = 30;
  list.FrameCount = 1;
  list.Entries.PushBack({{1, 2, 3, 4}});
  list.Entries.PushBack({{-5, 6, -7, 8}});
  t.Anims.PushBack(list);
}

void FillObject(world_object &o, object_type &type, object_world &world) {
  o.Init(&type, fixed::FromRaw(100), fixed::FromRaw(-200), fixed::FromRaw(300), &world);
  o.ID = int32_t(0x80000003u);
  o.RefCount = 2;
  o.Flags = OF_Hidden | OF_Removed;
  o.Frame = 1;
  o.Side = 3;
  o.NameText = 17;
  o.SizeZ = fixed::FromRaw(999);
  effect_track track;
  track.SetEffect(CreateEffect(EFFECT_Brightness));
  track.ID = 8;
  track.SetTime(5);
  o.Effects.PushBack(track);
}

} // namespace world_fixtures
