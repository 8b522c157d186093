// The game's data as the build makes it next to the game: every picture the
// interface script is promised has its size, every font builds from its
// glyph image and character map and loads compiled from Data.arh.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/result.h"
#include "graphics/images/image_file.h"
#include "graphics/images/image_loader.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "tests/testing/build_dirs.h"

namespace {

std::string ProgramDir() {
  return testing_support::BinaryDir();
}

struct picture_case {
  const char *Name;
  int Width, Height;
};

TEST(Content, InterfacePicturesHaveTheirPromisedSizes) {
  const picture_case cases[] = {
      {"cursor_arrow_0", 32, 32},
      {"cursor_attack_3", 32, 32},
      {"cursor_move_1", 32, 32},
      {"cursor_wait_2", 32, 32},
      {"window_template", 96, 96},
      {"button_p_template", 48, 48},
      {"button_a_template", 48, 48},
      {"panel_template", 96, 96},
      {"frame_template", 24, 24},
      {"scroll_bar", 24, 96},
      {"scroll_marker", 24, 24},
      {"logo", 560, 120},
      {"cmd_move", 48, 48},
      {"cmd_clearmines_a", 48, 48},
      {"cmd_cancel", 48, 48},
      {"unit_slot", 52, 52},
      {"health_00", 24, 3},
      {"health_10", 24, 3},
      {"ammo_05", 24, 2},
      {"health_big_07", 48, 5},
      {"ammo_big_10", 48, 4},
      {"progress_00", 400, 24},
      {"progress_10", 400, 24},
      {"icon_target", 32, 32},
      {"icon_location", 32, 32},
      {"minimap_frame", 192, 114},
      {"menu_800x600", 800, 600},
      {"menu_1920x1080", 1920, 1080},
      {"loading_1024x768", 1024, 768},
      {"loading_1280x720", 1280, 720},
  };
  for (const picture_case &c : cases) {
    const std::string path = ProgramDir() + "/data/interface/" + c.Name + ".tga";
    std::unique_ptr<sprite> s = LoadImageFile(path.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(s, nullptr) << path;
    EXPECT_EQ(s->Width, c.Width) << c.Name;
    EXPECT_EQ(s->Height, c.Height) << c.Name;
  }
}

TEST(Content, FontsLoadCompiledFromTheShellArchiveWithLatinAndCyrillic) {
  const std::string archive = ProgramDir() + "/Data.arh";
  for (const char *name : {"Normal.fnt", "Small.fnt", "Big.fnt"}) {
    font f;
    ASSERT_EQ(f.LoadFile(name, archive.c_str()), RES_Ok) << name;
    EXPECT_GT(f.LineHeight, 0) << name;
    for (char16_t c : {u'A', u'z', u'7', u'\u0416', u'\u044F', u'\u0401'}) {
      const sprite *g = f.FindGlyph(c);
      ASSERT_NE(g, nullptr) << name << " " << int(c);
      EXPECT_GT(g->Width, 1) << name << " " << int(c);
      EXPECT_EQ(g->Height, f.MaxHeight) << name;
    }
    // A character the font lacks draws as '?', not as nothing.
    EXPECT_EQ(f.FindGlyph(u'\u4E00'), f.FindGlyph(u'?')) << name;
    // A blank keeps its advance.
    ASSERT_NE(f.FindGlyph(u' '), nullptr);
    EXPECT_GE(f.FindGlyph(u' ')->Width, 3) << name;
  }
}

TEST(Content, FontsBuildFromTheirGlyphImagesAsTheShellBuildsThem) {
  for (const char *name : {"Normal", "Small", "Big"}) {
    const std::string base = ProgramDir() + "/data/fonts/" + name;
    image_file_loader images;
    font built, compiled;
    ASSERT_EQ(built.LoadGlyphImage((base + ".tga").c_str(), nullptr, &images), RES_Ok) << name;
    ASSERT_EQ(built.LoadCharMap((base + ".txt").c_str(), nullptr), RES_Ok) << name;
    ASSERT_EQ(compiled.LoadFile((std::string(name) + ".fnt").c_str(), (ProgramDir() + "/Data.arh").c_str()),
              RES_Ok);
    EXPECT_EQ(built.Glyphs.Count(), compiled.Glyphs.Count()) << name;
    EXPECT_EQ(built.Codes.Size(), compiled.Codes.Size()) << name;
    EXPECT_EQ(built.Glyphs.Count(), built.Codes.Size()) << name;
  }
}

} // namespace
