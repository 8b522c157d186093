#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/di_button.h"
#include "dialogs/di_text.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/shell/game_shell.h"
#include "graphics/text/text_drawing.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/engine/log/log_capture.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/platform/sound_fixtures.h"
#include "world/world.h"

namespace {

constexpr int SHELL_Font = 1;
// The window template: 30 x 24, so its thirds are 10 x 8.
constexpr int TPL_W = 30, TPL_H = 24, TPL_Third = 10, TPL_ThirdH = 8;

// A bench with the game script, a font, the box templates in the bank and,
// when asked, the squad level running.
class Shell : public ::testing::Test {
protected:
  void Start(bool withLevel) {
    B.UseScriptInterface();
    // Bank index 0 stands for no picture: its place holds one nothing names.
    AddPicture(1, 1);
    const int window = AddPicture(TPL_W, TPL_H), active = AddPicture(12, 12), push = AddPicture(12, 12);
    char names[256];
    std::snprintf(names, sizeof names,
                  "function Ext_Name2Spr(name)\n"
                  "  if name == 'WindowTemplate' then return %d end\n"
                  "  if name == 'ButtonATemplate' then return %d end\n"
                  "  if name == 'ButtonPTemplate' then return %d end\n"
                  "  return 0\n"
                  "end\n",
                  window, active, push);
    ASSERT_TRUE(B.WriteGameScript(names));
    font f = dialog_fixtures::PixelFont(dialog_fixtures::Rgb(255, 255, 255));
    f.ID = SHELL_Font;
    B.Fonts.PushBack(f);
    ASSERT_EQ(B.Shell->Init(), RES_Ok);
    ASSERT_EQ(B.Script.NameToSprite("WindowTemplate"), window);
    B.Dialogs.SetNormalFont(SHELL_Font);
    if (withLevel) {
      ASSERT_EQ(B.BuildSquadLevel("squad.lvl"), RES_Ok);
      ASSERT_EQ(B.Shell->StartLevel("squad.lvl"), RES_Ok);
    }
  }
  int AddPicture(int w, int h) {
    return B.Shell->AdoptSprite(dialog_fixtures::Picture(
        w, h, [](int x, int y) { return dialog_fixtures::Rgb(10 + x, 20 + y, 30); }));
  }
  font *Font() { return B.Fonts.Find(SHELL_Font); }
  game_session &Session() { return *B.Shell->Session(); }
  bool BoxOpen() {
    dialog_item *box = B.Dialogs.FindItem(MB_Box);
    return box && !box->IsDeleted();
  }

  frontend_fixture::bench B;
  log_capture Log;
};

} // namespace

TEST_F(Shell, MessageBoxesHaveTheirGeometry) {
  Start(false);
  struct box_case {
    int Kind;
    const char16_t *Text;
    int MinW, MinH;
  };
  const box_case cases[] = {
      {MB_Ok, u"OK", 0, 0},
      {MB_Ok, u"A MUCH LONGER TEXT THAN A BUTTON IS WIDE", 0, 0},
      {MB_Ok, u"RAISED", 400, 180},
      {MB_YesNo, u"SHORT?", 0, 0},
      {MB_YesNo, u"A QUESTION LONGER THAN BOTH BUTTONS SIDE BY SIDE?", 0, 0},
      {MB_YesNo, u"RAISED?", 500, 200},
  };
  const int screenW = B.Video.Width, screenH = B.Video.Height;
  for (const box_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Kind << " " << c.MinW);
    int textW = 0, textH = 0;
    MeasureString(c.Text, Font(), &textW, &textH);
    ASSERT_GT(textW, 0);
    ASSERT_EQ(B.Shell->ShowMessageBox(c.Text, Font(), c.Kind, c.MinW, c.MinH, nullptr), RES_Ok);
    int W, H, X, Y;
    if (c.Kind == MB_Ok) {
      W = std::max(std::max(textW, 100) + 2 * TPL_Third, c.MinW);
      H = std::max(textH + 2 * TPL_ThirdH + 50, c.MinH);
      X = (screenW - W) / 2;
      Y = (screenH - H - 160) / 2;
    } else {
      W = std::max(2 * TPL_Third + std::max(textW, 2 * TPL_Third + 200), c.MinW);
      H = std::max(textH + 3 * TPL_ThirdH + 50, c.MinH);
      X = (screenW - W) / 2;
      Y = (screenH - H - 192) / 2;
      // Both buttons fit inside the window.
      EXPECT_GE(W, 4 * TPL_Third + 200);
    }
    auto *window = dynamic_cast<di_static *>(B.Dialogs.FindItem(MB_Window));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->X, X);
    EXPECT_EQ(window->Y, Y);
    ASSERT_NE(window->MainSprite, nullptr);
    EXPECT_EQ(window->MainSprite->Width, W);
    EXPECT_EQ(window->MainSprite->Height, H);
    const int buttonY = Y + H - TPL_ThirdH - 50;
    if (c.Kind == MB_Ok) {
      dialog_item *ok = B.Dialogs.FindItem(MB_OkButton);
      ASSERT_NE(ok, nullptr);
      EXPECT_EQ(ok->X, X + (W - 100) / 2);
      EXPECT_EQ(ok->Y, buttonY);
      EXPECT_EQ(B.Dialogs.FindItem(MB_YesButton), nullptr);
    } else {
      dialog_item *yes = B.Dialogs.FindItem(MB_YesButton), *no = B.Dialogs.FindItem(MB_NoButton);
      ASSERT_NE(yes, nullptr);
      ASSERT_NE(no, nullptr);
      EXPECT_EQ(yes->X, X + (W - 210) / 2);
      EXPECT_EQ(no->X, yes->X + 110);
      EXPECT_EQ(no->Y, buttonY);
    }
    EXPECT_EQ(B.Dialogs.ModalID, MB_Box);
    B.TapKey(SCAN_Escape);
    EXPECT_FALSE(BoxOpen());
    EXPECT_TRUE(B.Dialogs.ModalStack().empty());
  }
}

TEST_F(Shell, BoxesPauseTheGameAndAnswerTheirKeys) {
  Start(true);
  struct key_case {
    int Kind;
    int Key;
    bool PausedBefore; // the game menu had paused the game already
    int Answer;
  };
  const key_case cases[] = {
      {MB_Ok, SCAN_Enter, false, 1},    {MB_Ok, 0x39, false, 1},          {MB_Ok, SCAN_Escape, false, 1},
      {MB_YesNo, SCAN_Enter, false, 1}, {MB_YesNo, 0x39, false, 1},       {MB_YesNo, SCAN_Escape, false, 0},
      {MB_Ok, SCAN_Enter, true, 1},     {MB_YesNo, SCAN_Escape, true, 0},
  };
  for (const key_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Kind << " key " << c.Key << " paused " << c.PausedBefore);
    Session().SetState(c.PausedBefore ? RUN_Paused : RUN_Running);
    B.TakeSounds();
    int answer = -1;
    ASSERT_EQ(B.Shell->ShowMessageBox(u"SURE?", Font(), c.Kind, 0, 0, &answer), RES_Ok);
    EXPECT_EQ(Session().RunState(), RUN_Paused);
    const std::vector<std::string> paused = B.TakeSounds();
    EXPECT_EQ(std::count(paused.begin(), paused.end(), "ChannelGroupPause 1 1"), c.PausedBefore ? 0 : 1);
    // Other keys leave the box open and the game paused.
    B.TapKey(0x10);
    EXPECT_TRUE(BoxOpen());
    EXPECT_EQ(answer, -1);
    const int32_t ticks = Session().World()->Ticks;
    B.Frames(5);
    EXPECT_EQ(Session().World()->Ticks, ticks);
    B.TapKey(c.Key);
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(answer, c.Answer);
    EXPECT_EQ(Session().RunState(), c.PausedBefore ? RUN_Paused : RUN_Running);
    const std::vector<std::string> resumed = B.TakeSounds();
    EXPECT_EQ(std::count(resumed.begin(), resumed.end(), "ChannelGroupPause 1 0"), c.PausedBefore ? 0 : 1);
  }
}

TEST_F(Shell, TheVictoryBoxShowsThePlayTime) {
  const char16_t *format = B.Texts.Get(SHELL_TextVictory);
  ASSERT_NE(format, nullptr);
  const std::u16string text = game_shell::VictoryText(format, 3725000);
  EXPECT_NE(text.find(u"1:2.5\\n"), std::u16string::npos);
  EXPECT_NE(game_shell::VictoryText(format, 59999).find(u"0:0.59\\n"), std::u16string::npos);
  Start(true);
  Session().World()->PlayTime = 3725000;
  Session().World()->Reserved[1] = 5;
  int answer = -1;
  ASSERT_EQ(B.Shell->ShowVictory(&answer), RES_Ok);
  EXPECT_EQ(Session().World()->Reserved[1], 0);
  auto *window = dynamic_cast<di_static *>(B.Dialogs.FindItem(MB_Window));
  ASSERT_NE(window, nullptr);
  EXPECT_GE(window->MainSprite->Width, 400);
  EXPECT_GE(window->MainSprite->Height, 180);
  B.TapKey(SCAN_Enter);
  EXPECT_EQ(answer, 1);
}

TEST_F(Shell, TheHintIsOneOfNineChosenByTheRandomByte) {
  const int cases[][2] = {{0, 390}, {8, 398}, {9, 390}, {200, 392}, {255, 393}};
  for (const auto &c : cases)
    EXPECT_EQ(game_shell::HintIndex(c[0]), c[1]) << c[0];
  // The loading screen takes the next byte of the table.
  Start(false);
  ASSERT_EQ(B.BuildSquadLevel("squad.lvl"), RES_Ok);
  ASSERT_NE(B.Dialogs.CreateText(SHELL_HintText, 0, 0, 0, IF_Visible, SHELL_Font, 0), nullptr);
  random_index = 41;
  const int r = random_table[42] & 0xFF;
  ASSERT_EQ(B.Shell->StartLevel("squad.lvl"), RES_Ok);
  auto *hint = dynamic_cast<di_text *>(B.Dialogs.FindItem(SHELL_HintText));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Text, std::u16string(B.Texts.Get(game_shell::HintIndex(r))));
  EXPECT_FALSE(hint->Flags & IF_Visible); // hidden again once loaded
}

namespace {

// The sample handles started on the music group, in order.
std::vector<std::string> MusicPlays(frontend_fixture::bench &b, const std::vector<std::string> &calls) {
  std::vector<std::string> loaded(64), played;
  int next = 0;
  for (const std::string &c : calls) {
    if (c.rfind("SampleLoadFile ", 0) == 0) {
      const std::size_t slash = c.find_last_of('/');
      loaded[std::size_t(++next)] = c.substr(slash + 1, c.rfind(' ') - slash - 1);
    }
    int sample, loop, group;
    if (std::sscanf(c.c_str(), "SamplePlayEx %d %d %d", &sample, &loop, &group) == 3 && group == 2)
      played.push_back(loaded[std::size_t(sample)]);
  }
  (void)b;
  return played;
}

} // namespace

TEST_F(Shell, MusicPlaysEachTrackInTurnFromAClockChosenStart) {
  std::filesystem::create_directories(B.File("data/Music"));
  for (const char *name : {"c.ogg", "a.ogg", "b.ogg"})
    ASSERT_TRUE(sound_fixtures::WriteTone(B.File(std::string("data/Music/") + name),
                                          sound_fixtures::file_kind::Ogg, 0.05));
  ASSERT_TRUE(B.WriteFile("data/Music/notes.txt", "not music"));
  B.TakeSounds();
  // The bench's clock stands at 1000 ms: track 1000 mod 3 = 1 comes first.
  B.Shell->LoadMusic("data\\Music");
  ASSERT_EQ(B.Shell->MusicCount(), 3u);
  EXPECT_EQ(B.Shell->NextTrack(), 1);
  std::vector<std::string> calls = B.TakeSounds();
  for (int pass = 0; pass < 12; ++pass) {
    B.Shell->UpdateMusic();
    const std::vector<std::string> more = B.TakeSounds();
    calls.insert(calls.end(), more.begin(), more.end());
  }
  // Each silent channel ends at once: a silent pass between tracks, and
  // one more where the list wraps.
  EXPECT_EQ(MusicPlays(B, calls), (std::vector<std::string>{"b.ogg", "c.ogg", "a.ogg", "b.ogg", "c.ogg"}));

  // No music folder, or an empty one: nothing plays and nothing fails.
  for (const char *folder : {"data\\Nothing", "data\\Empty"}) {
    std::filesystem::create_directories(B.File("data/Empty"));
    B.Shell->LoadMusic(folder);
    EXPECT_EQ(B.Shell->MusicCount(), 0u);
    B.TakeSounds();
    for (int pass = 0; pass < 4; ++pass)
      B.Shell->UpdateMusic();
    EXPECT_TRUE(MusicPlays(B, B.TakeSounds()).empty());
  }
}

TEST_F(Shell, LoadFontTakesTheSmallestFreeId) {
  font f1, f3;
  f1.ID = 1;
  f3.ID = 3;
  B.Fonts.PushBack(f1);
  B.Fonts.PushBack(f3);
  // Compiled fonts in the program folder.
  font compiled = dialog_fixtures::PixelFont(dialog_fixtures::Rgb(1, 2, 3));
  compiled.Spacing = 3;
  ASSERT_EQ(compiled.SaveFile(B.File("small.fnt").c_str(), nullptr), RES_Ok);
  ASSERT_EQ(compiled.SaveFile(B.File("big.fnt").c_str(), nullptr), RES_Ok);
  EXPECT_EQ(B.Shell->LoadFont("data\\fonts\\small.tga", 1, 10), 2);
  EXPECT_EQ(B.Shell->LoadFont("data\\fonts\\big.tga", 1, 10), 4);
  ASSERT_NE(B.Fonts.Find(2), nullptr);
  EXPECT_EQ(B.Fonts.Find(2)->Spacing, 3); // the compiled font's own
  // The same font again is the one loaded before.
  EXPECT_EQ(B.Shell->LoadFont("data\\fonts\\small.tga", 1, 10), 2);
  // Neither compiled nor buildable: refused, nothing added.
  EXPECT_EQ(B.Shell->LoadFont("data\\fonts\\none.tga", 1, 10), RES_Fail);
  EXPECT_EQ(B.Fonts.Find(5), nullptr);
}

TEST_F(Shell, TheBankCreatesPicturesAndAnswersZeroForMissingOnes) {
  Start(false);
  ASSERT_EQ(B.Shell->BankSprite(0), nullptr);
  const int base = B.Shell->BankSize();
  const int tpl = AddPicture(TPL_W, TPL_H);
  const int made = B.Shell->CreateSpriteFromTemplate(tpl, 70, 50);
  ASSERT_EQ(made, base + 1);
  EXPECT_EQ(B.Shell->BankSprite(made)->Width, 70);
  EXPECT_EQ(B.Shell->BankSprite(made)->Height, 50);
  // Too small a size is raised to the corners.
  const int tiny = B.Shell->CreateSpriteFromTemplate(tpl, 1, 1);
  EXPECT_EQ(B.Shell->BankSprite(tiny)->Width, 2 * TPL_Third);
  EXPECT_EQ(B.Shell->BankSprite(tiny)->Height, 2 * TPL_ThirdH);
  const int composed = B.Shell->CreateSpriteFromSprites(made, tpl, 5, 5);
  EXPECT_EQ(B.Shell->BankSprite(composed)->Width, 70);
  EXPECT_EQ(B.Shell->CreateSpriteFromSprites(made, 9999, 0, 0), composed + 1); // b none
  const int size = B.Shell->BankSize();
  EXPECT_EQ(B.Shell->CreateSpriteFromTemplate(0, 10, 10), 0);
  EXPECT_EQ(B.Shell->CreateSpriteFromTemplate(size, 10, 10), 0);
  EXPECT_EQ(B.Shell->CreateSpriteFromSprites(0, made, 0, 0), 0);
  EXPECT_EQ(B.Shell->AddSprites("pics.tga", 0, 0), size);
  EXPECT_EQ(B.Shell->AddSprites("pics.tga", 0, 3), size);
  EXPECT_EQ(B.Shell->BankSize(), size + 3);
  EXPECT_EQ(B.Shell->BankSprite(0), nullptr);
}

// Items point into the bank, so it never moves its pictures: a script that
// asks for more than it holds (or for a count without end) is refused at
// the bank's room, and the pictures made before stay where they were.
TEST_F(Shell, AFullBankRefusesMorePicturesAndKeepsItsOwn) {
  Start(false);
  const int tpl = AddPicture(TPL_W, TPL_H);
  const sprite *held = B.Shell->BankSprite(tpl);
  B.Shell->AddSprites("pics.tga", 0, 0x7fffffff);
  const int full = B.Shell->BankSize();
  EXPECT_EQ(full, 4096);
  EXPECT_EQ(B.Shell->BankSprite(tpl), held);
  EXPECT_EQ(B.Shell->AddSprite("pics.tga", 0), 0);
  EXPECT_EQ(B.Shell->CreateSpriteFromTemplate(tpl, 20, 20), 0);
  EXPECT_EQ(B.Shell->CreateSpriteFromSprites(tpl, 0, 0, 0), 0);
  EXPECT_EQ(B.Shell->BankSize(), full);
}

TEST_F(Shell, SoundsOfTheListPlayAndOthersPlayNothing) {
  std::filesystem::create_directories(B.File("data/sounds"));
  ASSERT_TRUE(
      sound_fixtures::WriteTone(B.File("data/sounds/click.wav"), sound_fixtures::file_kind::Wav, 0.05));
  const int id = B.Shell->AddSound("data\\sounds\\click.wav", 0);
  ASSERT_EQ(B.Shell->LoadSounds(), RES_Ok);
  B.TakeSounds();
  EXPECT_EQ(B.Shell->PlaySound(id + 1), 0);
  EXPECT_EQ(B.Shell->PlayMusic(id + 1), 0);
  EXPECT_TRUE(B.TakeSounds().empty());
  EXPECT_GT(B.Shell->PlaySound(id), 0);
  const std::vector<std::string> calls = B.TakeSounds();
  ASSERT_FALSE(calls.empty());
  int sample, loop, group;
  ASSERT_EQ(std::sscanf(calls.back().c_str(), "SamplePlayEx %d %d %d", &sample, &loop, &group), 3);
  EXPECT_EQ(loop, 0);
  EXPECT_EQ(group, 1);
}
