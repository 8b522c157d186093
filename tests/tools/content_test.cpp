// The game's data as the build makes it next to the game: every picture the
// interface script is promised has its size, every font builds from its
// glyph image and character map and loads compiled from Data.arh.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/mission_front.h"
#include "control/units/unit_mind.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "graphics/images/image_file.h"
#include "graphics/images/image_loader.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "tests/testing/build_dirs.h"
#include "tools/content/content_types.h"
#include "tools/level_builder/headless_world.h"
#include "world/sides/fog_map.h"
#include "world/units/unit_object.h"
#include "world/units/unit_type.h"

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
      {"cmd_move", 36, 36},
      {"cmd_clearmines_a", 36, 36},
      {"cmd_cancel", 36, 36},
      {"cmd_quickload_a", 36, 36},
      {"button_d_template", 48, 48},
      {"tooltip_template", 24, 24},
      {"inset_template", 24, 24},
      {"slider_track", 200, 16},
      {"unit_slot", 42, 42},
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
    // A blank keeps its advance; a narrow letter is narrower than a wide
    // one (glyphs are cut to their advance, not to the cell).
    ASSERT_NE(f.FindGlyph(u' '), nullptr);
    EXPECT_GE(f.FindGlyph(u' ')->Width, 3) << name;
    EXPECT_LT(f.FindGlyph(u'i')->Width * 2, f.FindGlyph(u'\u0428')->Width) << name;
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

// Every sound and music file decodes, with the length it is meant to have.
TEST(Content, SoundsAndMusicDecode) {
  const struct {
    const char *File;
    double MinSeconds, MaxSeconds;
  } cases[] = {
      {"data/sounds/click.wav", 0.01, 0.5},        {"data/sounds/hover.wav", 0.01, 1},
      {"data/sounds/message.wav", 0.1, 2},         {"data/sounds/victory.wav", 0.5, 3},
      {"data/sounds/defeat.wav", 0.5, 3},          {"data/worlds/sounds/rifle.wav", 0.1, 1},
      {"data/worlds/sounds/cannon.wav", 0.5, 3},   {"data/worlds/sounds/explosion.wav", 1, 3},
      {"data/worlds/sounds/engine.wav", 0.9, 1.1}, {"data/worlds/sounds/step_grass.wav", 0.05, 0.5},
      {"data/worlds/sounds/wind.ogg", 5, 20},      {"data/Music/track1.ogg", 45, 120},
      {"data/Music/track2.ogg", 45, 120},
  };
  for (const auto &c : cases) {
    SF_INFO info{};
    SNDFILE *f = sf_open((ProgramDir() + "/" + c.File).c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << c.File;
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    EXPECT_EQ(read, info.frames) << c.File;
    const double seconds = double(info.frames) / info.samplerate;
    EXPECT_GE(seconds, c.MinSeconds) << c.File;
    EXPECT_LE(seconds, c.MaxSeconds) << c.File;
    // Not silent.
    float peak = 0;
    for (float v : samples)
      peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.05f) << c.File;
  }
}

} // namespace

// ---- the levels ----

namespace {

// What the missions' rules ask of the front-end.
struct recorded_front : mission_front {
  void SetRunState(int32_t state) override { States.push_back(state); }
  void SetNextLevel(const std::string &level) override { Next = level; }
  void ShowMessage(int32_t textIndex) override { Messages.push_back(textIndex); }
  void MoveCamera(fixed x, fixed y) override { Cameras.emplace_back(x.Raw, y.Raw); }
  std::vector<int32_t> States, Messages;
  std::vector<std::pair<int32_t, int32_t>> Cameras;
  std::string Next;
};

// A level of the built content, loaded as the game loads it, its units
// told of the front.
struct loaded_level {
  explicit loaded_level(const char *file) : h(std::make_unique<unit_minds>(&Front), 3) {
    BuildTrigTables();
    Result = h.Load(ProgramDir() + "/data/worlds", file);
  }
  std::vector<unit_object *> Units(int32_t side, uint32_t cls) {
    std::vector<unit_object *> found;
    for (std::size_t i = 0; i < h.World->Objects.ActiveSlots(); ++i)
      if (unit_object *u = As<unit_object>(h.World->Objects.ActiveSlot(i));
          u && u->Side == side && Class(u->Type->Flags) == cls && !(u->Flags & OF_Removed))
        found.push_back(u);
    return found;
  }
  recorded_front Front;
  headless_world h;
  int Result;
};

TEST(ContentLevels, EveryLevelLoadsWithASquadAnEnemyForceAndItsBriefing) {
  for (const char *file : {"level1.lev", "level2.lev"}) {
    loaded_level l(file);
    ASSERT_EQ(l.Result, RES_Ok) << file;
    const auto squad = l.Units(1, CLASS_Infantry), enemies = l.Units(2, CLASS_Infantry);
    EXPECT_GE(squad.size(), 5u) << file;
    EXPECT_GE(enemies.size(), 6u) << file;
    EXPECT_EQ(l.Units(1, CLASS_Vehicle).size(), 1u) << file;
    // The squad has a medic and an engineer, told apart by what they can do.
    std::map<int32_t, uint32_t> abilities;
    for (unit_object *u : squad)
      abilities[u->Type->TypeID] = As<unit_type>(u->Type)->Capabilities;
    EXPECT_TRUE(abilities[content::TYPE_Medic] & CAP_Heal) << file;
    EXPECT_TRUE(abilities[content::TYPE_Engineer] & CAP_ClearMines) << file;
    EXPECT_TRUE(abilities[content::TYPE_Engineer] & CAP_Repair) << file;
    // Every unit type has its icon frame and every frame its pixels.
    for (unit_object *u : squad) {
      const anim_record *icon = u->Type->FindAnimRecord(2);
      ASSERT_NE(icon, nullptr) << file;
      EXPECT_EQ(u->Type->Frames[std::size_t(icon->FirstFrame)].Width, 40);
    }
    EXPECT_GT(l.h.World->Texts.Count(), std::size_t(content::TEXT_Mission + 3)) << file;
    EXPECT_EQ(l.h.World->MiniMap.Width, 184) << file;
    EXPECT_EQ(l.h.World->MiniMap.Height, 106) << file;
    // The player's side has explored the whole map: point commands reach
    // everywhere.
    const fog_map *fog = l.h.World->Sides.FindSide(1);
    ASSERT_NE(fog, nullptr) << file;
    for (int y = 0; y < fog->Height(); y += 7)
      for (int x = 0; x < fog->Width(); x += 7)
        ASSERT_TRUE(*fog->GetCell(x, y) & 0x40) << file << " " << x << "," << y;
    l.h.Run(4);
    ASSERT_FALSE(l.Front.Messages.empty()) << file;
    EXPECT_EQ(l.Front.Messages[0], content::TEXT_Mission) << file;
    EXPECT_EQ(l.Front.Cameras.size(), 1u) << file;
    EXPECT_TRUE(l.Front.States.empty()) << file;
  }
}

TEST(ContentLevels, TheFirstLevelIsWonByTheOfficersDeathAndNamesTheSecond) {
  loaded_level l("level1.lev");
  ASSERT_EQ(l.Result, RES_Ok);
  l.h.Run(4);
  for (unit_object *u : l.Units(2, CLASS_Infantry))
    if (u->Type->TypeID == content::TYPE_Officer) u->Health = 0;
  l.h.Run(60);
  ASSERT_EQ(l.Front.States, std::vector<int32_t>{RUN_Won});
  EXPECT_EQ(l.Front.Next, "level2.lev");
  EXPECT_EQ(l.Front.Messages.back(), content::TEXT_Mission + 2);
}

TEST(ContentLevels, EachLevelIsLostWhenTheWholeSquadIsDeadAndTheLastWonWhenAllEnemiesAre) {
  for (const char *file : {"level1.lev", "level2.lev"}) {
    loaded_level l(file);
    ASSERT_EQ(l.Result, RES_Ok);
    l.h.Run(4);
    auto squad = l.Units(1, CLASS_Infantry);
    for (std::size_t i = 0; i + 1 < squad.size(); ++i)
      squad[i]->Health = 0;
    l.h.Run(60);
    EXPECT_TRUE(l.Front.States.empty()) << file << ": one soldier still lives";
    squad.back()->Health = 0;
    l.h.Run(60);
    EXPECT_EQ(l.Front.States, std::vector<int32_t>{RUN_Lost}) << file;
  }
  loaded_level l("level2.lev");
  l.h.Run(4);
  for (unit_object *u : l.Units(2, CLASS_Infantry))
    u->Health = 0;
  l.h.Run(60);
  ASSERT_EQ(l.Front.States, std::vector<int32_t>{RUN_Won});
  EXPECT_EQ(l.Front.Next, "");
}

TEST(ContentLevels, AMinuteOfTheFirstLevelGoesTheSameWayTwice) {
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    loaded_level l("level1.lev");
    ASSERT_EQ(l.Result, RES_Ok);
    l.h.Run(24 * 60);
    hash = l.h.Hash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

// The weapons do what a fight needs: riflemen sent at the bridge's guards
// shoot, hit and kill (or die).
TEST(ContentLevels, RiflemenSentToAttackTheBridgeFightItOut) {
  loaded_level l("level1.lev");
  ASSERT_EQ(l.Result, RES_Ok);
  std::vector<unit_object *> enemies = l.Units(2, CLASS_Infantry);
  // The guards: the two enemies nearest the bridge (the world's middle).
  std::sort(enemies.begin(), enemies.end(), [](unit_object *a, unit_object *b) {
    return std::abs(a->X.ToInt()) + std::abs(a->Y.ToInt()) < std::abs(b->X.ToInt()) + std::abs(b->Y.ToInt());
  });
  const int32_t before = enemies[0]->Health + enemies[1]->Health;
  for (unit_object *a : l.Units(1, CLASS_Infantry)) {
    std::unique_ptr<behaviour> attack = CreateBehaviour(BEHAVIOUR_Attack);
    static_cast<behaviour_attack &>(*attack).Target = enemies[0]->ID;
    MindOf(*a)->List.Append(std::move(attack));
  }
  l.h.Run(24 * 90);
  int casualties = 0;
  for (int side : {1, 2})
    for (unit_object *u : l.Units(side, CLASS_Infantry))
      casualties += u->Health <= 0;
  EXPECT_LT(enemies[0]->Health + enemies[1]->Health, before);
  EXPECT_GT(casualties, 0);
}

} // namespace
