/*
 * Compares two animation records or two object types field by field and reports differences as
 * test failures. The type comparison hands its animations, pair by pair, to the animation
 * comparison. A difference in a plain field lets the comparison go on, but one in an animation's
 * kind or in a list's length ends the function that finds it, because the casts and paired loops
 * that follow rely on them.
 */
#include "world_fixtures.h"

#include "graphics/sprites/sprite.h"
#include "world/types/anim_record.h"

namespace world_fixtures {

void ExpectSameAnim(const anim_record &a, const anim_record &b) {
  ASSERT_EQ(a.GetKind(), b.GetKind());
  EXPECT_EQ(a.ID, b.ID);
  EXPECT_EQ(a.FirstFrame, b.FirstFrame);
  EXPECT_EQ(a.FrameCount, b.FrameCount);
  EXPECT_EQ(a.Speed, b.Speed);
  // The kinds are equal by now, so the kind of a decides the casts of both.
  if (a.GetKind() == ANIM_Directional) {
    EXPECT_EQ(static_cast<const dir_anim_record &>(a).Directions,
              static_cast<const dir_anim_record &>(b).Directions);
    EXPECT_EQ(static_cast<const dir_anim_record &>(a).DirBias,
              static_cast<const dir_anim_record &>(b).DirBias);
  }
  if (a.GetKind() == ANIM_List) {
    auto &ea = static_cast<const anim_list_record &>(a).Entries;
    auto &eb = static_cast<const anim_list_record &>(b).Entries;
    ASSERT_EQ(ea.Size(), eb.Size());
    // Only i is tested against its end; the sizes asserted above keep j in range.
    for (auto i = ea.Begin(), j = eb.Begin(); i != ea.End(); ++i, ++j)
      EXPECT_EQ(*i, *j);
  }
}

void ExpectSameType(const object_type &a, const object_type &b) {
  EXPECT_EQ(a.GetKind(), b.GetKind());
  EXPECT_EQ(a.TypeID, b.TypeID);
  EXPECT_STREQ(a.Name, b.Name);
  EXPECT_EQ(a.Tag, b.Tag);
  EXPECT_EQ(a.NameText, b.NameText);
  EXPECT_EQ(a.SizeX, b.SizeX);
  EXPECT_EQ(a.SizeY, b.SizeY);
  EXPECT_EQ(a.SizeZ, b.SizeZ);
  EXPECT_EQ(a.HotX, b.HotX);
  EXPECT_EQ(a.HotY, b.HotY);
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(std::vector<int32_t>(a.Sounds.begin(), a.Sounds.end()),
            std::vector<int32_t>(b.Sounds.begin(), b.Sounds.end()));
  // A worker name may be null: two nulls count as equal, and the texts are compared only when both
  // exist.
  EXPECT_EQ(a.WorkerName() == nullptr, b.WorkerName() == nullptr);
  if (a.WorkerName() && b.WorkerName()) {
    EXPECT_STREQ(a.WorkerName(), b.WorkerName());
  }
  ASSERT_EQ(a.Anims.Size(), b.Anims.Size());
  for (auto i = a.Anims.Begin(), j = b.Anims.Begin(); i != a.Anims.End(); ++i, ++j)
    ExpectSameAnim(*i, *j);
  ASSERT_EQ(a.Frames.Count(), b.Frames.Count());
  for (std::size_t i = 0; i < a.Frames.Count(); ++i) {
    const sprite &s = a.Frames[i], &t = b.Frames[i];
    EXPECT_STREQ(s.FileName, t.FileName) << i;
    EXPECT_EQ(s.Flags, t.Flags) << i;
    EXPECT_EQ(s.SrcX, t.SrcX) << i;
    EXPECT_EQ(s.SrcY, t.SrcY) << i;
    EXPECT_EQ(s.Width, t.Width) << i;
    EXPECT_EQ(s.Height, t.Height) << i;
    EXPECT_EQ(s.PackedKey(), t.PackedKey()) << i;
  }
}

} // namespace world_fixtures
