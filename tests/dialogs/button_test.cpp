#include "dialogs/di_button.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <sstream>

#include "dialogs/dialog_system.h"
#include "engine/script/script_interpreter.h"
#include "graphics/effects/brightness_effect.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/dialogs/dialog_invariants.h"

using namespace dialog_fixtures;
using dialog_testing::CheckInvariants;

namespace {

constexpr uint32_t SCENE_Shown = IF_Enabled | IF_Visible;
constexpr int SCENE_Parent = 50;

// The scene of a menu: the dialog SCENE_Parent (watched, so its notifications
// are seen) with buttons of one 20 x 10 picture, a script that counts the
// chunks, and the sounds 5 (sample 11) and 6 (sample 12).
struct menu : scene {
  menu() {
    Picture = Shell->Add(dialog_fixtures::Picture(20, 10, [](int, int) { return Rgb(200, 100, 50); }));
    Watch(Dialogs.CreateItem(SCENE_Parent, 0, 0, 0, SCENE_Shown));
    Dialogs.ActivateDialog(SCENE_Parent, true);
    // Sample numbers differ from sound ids, 5 giving 11 and 6 giving 12, so an expected 11 proves
    // that the id was looked up and not passed on as it was.
    for (int id : {5, 6}) {
      Shell->Sounds.Records.PushBack(sound_record());
      Shell->Sounds.Records[Shell->Sounds.Records.Size() - 1].ID = id;
      Shell->Sounds.Records[Shell->Sounds.Records.Size() - 1].Sample = id + 6;
    }
    // The sound for buttons that have no PushSound of their own; a button that sets one overrides
    // it.
    Dialogs.SetPushSound(5);
    Dialogs.Services.Script = &Script;
    // The counters live in the script as globals, and chunks hands one back so that C++ can read
    // it through CallFunction.
    Script.RunString(
        "b0, b1, b2 = 0, 0, 0\n"
        "function chunks(i) if i == 0 then return b0 elseif i == 1 then return b1 end return b2 end");
  }
  // Buttons sit at y 10, and the picture sets their size: one made at x 10 covers 10 to 29 across
  // and 10 to 19 down, so the pointer at (15, 15) is on it and (55, 15) is on one made at x 50.
  di_button *MakeButton(int id, int x, int type, uint32_t flags = SCENE_Shown) {
    di_button *b = Dialogs.CreateButton(id, SCENE_Parent, x, 10, flags, Picture);
    b->Type = type;
    return b;
  }
  di_ext_button *MakeExtButton(int id, int x, int type, uint32_t flags = SCENE_Shown) {
    di_ext_button *b = Dialogs.CreateExtButton(id, SCENE_Parent, x, 10, flags, Picture, Picture, Picture);
    b->Type = type;
    return b;
  }
  // How often the chunk of the i-th button of Play has run.
  int Chunks(int i) { return Script.CallFunction("chunks", i, 0, 0, 0); }
  // The samples started since the last call.
  std::vector<int> Samples() {
    // Each recorded call is a line of text, a name followed by numbers, and only the sample number
    // differs between clicks. The others are checked here once for all tests. TakeSounds empties
    // the record, so a sound is reported a single time.
    std::vector<int> samples;
    for (const std::string &call : TakeSounds()) {
      std::istringstream in(call);
      std::string name;
      int sample, loop, group, start, priority, volume, frequency, pan;
      in >> name >> sample >> loop >> group >> start >> priority >> volume >> frequency >> pan;
      EXPECT_EQ(loop, 0);
      EXPECT_EQ(group, 1);
      EXPECT_EQ(start, 1);
      EXPECT_EQ(priority, 100);
      EXPECT_EQ(volume, Config.SoundVolumeUsed());
      EXPECT_EQ(frequency, 0);
      EXPECT_EQ(pan, 50);
      samples.push_back(sample);
    }
    return samples;
  }
  // The fades end after four more update and animation passes.
  void Settle() {
    for (int i = 0; i < 4; ++i) {
      Dialogs.Update();
      Dialogs.Animate();
    }
  }
  // This member hides the function of the same name inside the struct, which is why the
  // constructor has to qualify its call.
  int Picture = 0;
  script_interpreter Script;
};

int32_t Highlight(const di_button &b) {
  const effect_track *t = b.Effects.Find(EFFECT_Brightness, BUTTON_HighlightTrack);
  return t ? static_cast<const brightness_effect *>(t->GetEffect())->Value : -1;
}

// One frame of input and what it must lead to.
struct event {
  // States are the raw values, 1 for BS_Up and 2 for BS_Down. An empty Notes or Samples demands
  // that nothing was sent or played, but an empty Lights leaves the highlights unchecked.
  const char *What;
  int X, Y;
  uint8_t Left;                           // the left button's state this frame
  std::vector<int> States;                // of the buttons, in order
  std::vector<std::pair<int, int>> Notes; // code and sender, in order
  std::vector<int> Samples;
  std::vector<int> Chunks; // how often each button's chunk has run so far
  std::vector<int> Lights; // the settled highlight of each button (percent x 256)
};

// Gives every button a chunk that counts its own runs, the second one getting "b1 = b1 + 1", and
// so overwrites any LuaWorker set before the call.
void Play(menu &m, const std::vector<di_button *> &buttons, const std::vector<event> &events) {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    buttons[i]->LuaWorker = "b" + std::to_string(i) + " = b" + std::to_string(i) + " + 1";
  for (const event &e : events) {
    SCOPED_TRACE(e.What);
    m.Mouse(e.X, e.Y);
    // Set anew for every event, because Step ends by ageing a press into a hold and a release into
    // up.
    m.Button(0, e.Left);
    m.Step();
    // Runs update and animation without further input, so the highlight reaches its final value
    // while the state stays as the event left it.
    m.Settle();
    std::vector<int> states, chunks, lights;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      states.push_back(buttons[i]->State);
      chunks.push_back(m.Chunks(static_cast<int>(i)));
      lights.push_back(Highlight(*buttons[i]));
    }
    EXPECT_EQ(states, e.States);
    std::vector<std::pair<int, int>> notes;
    // Take empties the whole log, not only the notifications, so nothing carries over into the
    // next event.
    for (const seen &s : m.Take(MSG_Notify))
      notes.emplace_back(static_cast<int>(s.A), static_cast<int>(s.B));
    EXPECT_EQ(notes, e.Notes);
    EXPECT_EQ(m.Samples(), e.Samples);
    EXPECT_EQ(chunks, e.Chunks);
    if (!e.Lights.empty()) {
      EXPECT_EQ(lights, e.Lights);
    }
  }
}

} // namespace

TEST(Buttons, APushButtonReleasedElsewhereStaysDownUntilAReleaseReachesIt) {
  menu m;
  di_button *a = m.MakeButton(1, 10, BT_Push);
  di_button *b = m.MakeButton(2, 50, BT_Push);
  // B plays sample 12 while A falls back on the common sound, sample 11, so the list of samples
  // tells which of them was released.
  b->PushSound = 6;
  // A press sends its notifications and lowers the button, but the sound and the chunk wait for
  // the release. A release goes to whatever is under the pointer, even when that button was never
  // pressed.
  Play(m, {a, b},
       {
           {"hover A", 15, 15, KEY_Up, {1, 1}, {{NTF_MouseEnter, 1}}, {}, {0, 0}, {BUTTON_HighlightHover, 0}},
           {"press A",
            15,
            15,
            KEY_Pressed,
            {2, 1},
            {{NTF_Pressed, 1}, {NTF_StateDown, 1}},
            {},
            {0, 0},
            {BUTTON_HighlightPressed, 0}},
           {"drag to B",
            55,
            15,
            KEY_Held,
            {2, 1},
            {{NTF_MouseLeave, 1}, {NTF_MouseEnter, 2}},
            {},
            {0, 0},
            {0, BUTTON_HighlightHover}},
           // B never saw the press, yet it plays its own sound and runs its
           // chunk; A stays down.
           {"release over B", 55, 15, KEY_Released, {2, 1}, {{NTF_StateUp, 2}}, {12}, {0, 1}, {0, 0}},
           {"back over A",
            15,
            15,
            KEY_Up,
            {2, 1},
            {{NTF_MouseLeave, 2}, {NTF_MouseEnter, 1}},
            {},
            {0, 1},
            {BUTTON_HighlightHover, 0}},
           {"release over A", 15, 15, KEY_Released, {1, 1}, {{NTF_StateUp, 1}}, {11}, {1, 1}, {0, 0}},
           {"leave", 150, 100, KEY_Up, {1, 1}, {{NTF_MouseLeave, 1}}, {}, {1, 1}, {0, 0}},
       });
  EXPECT_TRUE(CheckInvariants(m.Dialogs));
}

TEST(Buttons, AToggleButtonFlipsOnEachPressAndNeverRunsItsChunk) {
  menu m;
  // The state changes on the press: the first takes it from 1 to 2 with NTF_StateDown, the second
  // back to 1 with NTF_StateUp. The release changes nothing and only plays the sound, so the
  // highlight stays lit between the two presses.
  di_button *t = m.MakeButton(1, 10, BT_Toggle);
  Play(m, {t},
       {
           {"press",
            15,
            15,
            KEY_Pressed,
            {2},
            {{NTF_MouseEnter, 1}, {NTF_Pressed, 1}, {NTF_StateDown, 1}},
            {},
            {0},
            {BUTTON_HighlightPressed}},
           {"release", 15, 15, KEY_Released, {2}, {}, {11}, {0}, {BUTTON_HighlightPressed}},
           {"press again", 15, 15, KEY_Pressed, {1}, {{NTF_Pressed, 1}, {NTF_StateUp, 1}}, {}, {0}, {0}},
           {"release again", 15, 15, KEY_Released, {1}, {}, {11}, {0}, {0}},
       });
}

TEST(Buttons, PressingARadioButtonReleasesTheOthersOfItsGroup) {
  // Plain buttons, then extended ones: both classes release each other.
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "plain");
    menu m;
    auto make = [&](int id, int x, uint32_t flags) -> di_button * {
      return extended ? m.MakeExtButton(id, x, BT_Radio, flags) : m.MakeButton(id, x, BT_Radio, flags);
    };
    // IF_GroupStart opens a group that runs until the next item with the flag, so the first three
    // buttons belong together and the fourth begins another group.
    di_button *r1 = make(1, 10, SCENE_Shown | IF_GroupStart);
    di_button *r2 = make(2, 50, SCENE_Shown);
    di_button *r3 = make(3, 90, SCENE_Shown);
    // A button of the next group is left alone.
    di_button *other = make(4, 130, SCENE_Shown | IF_GroupStart);
    // Writing the field directly sends no notification and starts no highlight, which is why the
    // fourth button is expected to be down with a light of 0.
    r2->State = other->State = BS_Down;
    const std::vector<int> light =
        extended ? std::vector<int>{} : std::vector<int>{0, 0, BUTTON_HighlightPressed, 0};
    // The pressed button reports first and the one it releases afterwards. A member that was
    // already up, like the first button in the first event, reports nothing.
    Play(m, {r1, r2, r3, other},
         {
             {"press the third",
              95,
              15,
              KEY_Pressed,
              {1, 1, 2, 2},
              {{NTF_MouseEnter, 3}, {NTF_Pressed, 3}, {NTF_StateDown, 3}, {NTF_StateUp, 2}},
              {},
              {0, 0, 0, 0},
              light},
             {"release", 95, 15, KEY_Released, {1, 1, 2, 2}, {}, {11}, {0, 0, 0, 0}, light},
             {"press the first",
              15,
              15,
              KEY_Pressed,
              {2, 1, 1, 2},
              {{NTF_MouseLeave, 3},
               {NTF_MouseEnter, 1},
               {NTF_Pressed, 1},
               {NTF_StateDown, 1},
               {NTF_StateUp, 3}},
              {},
              {0, 0, 0, 0},
              {}},
         });
  }
}

TEST(Buttons, AFunctionSwallowingTheReleaseSilencesItAndCodeCanPressLikeTheMouse) {
  menu m;
  di_button *b = m.MakeButton(1, 10, BT_Push);
  probe &p = m.Watch(b);
  // Returning true for the release makes the probe answer with the result, 0, and never call the
  // button's own function, so neither the state, the sound nor the chunk follows. Other messages
  // pass on.
  p.Hook = [](dialog_item *, int msg, intptr_t, intptr_t, int *result) {
    *result = 0;
    return msg == MSG_LButtonUp;
  };
  Play(m, {b},
       {
           {"press",
            15,
            15,
            KEY_Pressed,
            {2},
            {{NTF_MouseEnter, 1}, {NTF_Pressed, 1}, {NTF_StateDown, 1}},
            {},
            {0},
            {BUTTON_HighlightPressed}},
           {"swallowed release", 15, 15, KEY_Released, {2}, {}, {}, {0}, {BUTTON_HighlightPressed}},
       });
  // Front-end code presses the button from the keyboard: a release at (0, 0)
  // reaching the default does exactly what the mouse's would.
  p.Hook = nullptr;
  m.Log.clear();
  // The point lies outside the button's box, which starts at (10, 10), so the release handler
  // doesn't check the position. The button is still down from the swallowed release.
  m.Dialogs.SendMessage(1, MSG_LButtonUp, 0, 0);
  EXPECT_EQ(b->State, BS_Up);
  EXPECT_EQ(m.Samples(), (std::vector<int>{11}));
  EXPECT_EQ(m.Chunks(0), 1);
  // A push sound that names no sound plays nothing.
  b->PushSound = 9;
  // The button is already up this time, yet the chunk runs again: a release acts whatever the
  // state, and a missing sound doesn't hold it back.
  m.Dialogs.SendMessage(1, MSG_LButtonUp, 0, 0);
  EXPECT_TRUE(m.Samples().empty());
  EXPECT_EQ(m.Chunks(0), 2);
}

TEST(Buttons, ExtendedButtonsShowThePictureOfHoverAndState) {
  menu m;
  // The fill values matter little; what is compared later is which sprite object was drawn.
  sprite *act = m.Shell->BankSprite(m.Shell->Add(Picture(20, 10, [](int, int) { return uint16_t(2); })));
  sprite *push = m.Shell->BankSprite(m.Shell->Add(Picture(20, 10, [](int, int) { return uint16_t(3); })));
  di_ext_button *b = m.Dialogs.CreateExtButtonFromSprites(1, SCENE_Parent, 10, 10, SCENE_Shown,
                                                          m.Shell->BankSprite(m.Picture), act, push);
  b->Type = BT_Toggle;
  EXPECT_EQ(b->Effects.Size(), 0u) << "no highlight track";
  // Reads the image of the last item queued for the frame, or null for an empty list, and then
  // presents so that each call is a complete frame.
  auto drawn = [&] {
    m.Dialogs.Draw(*m.Video.Renderer);
    const draw_list &items = *m.Video.Renderer->Current;
    sprite *image = items.Size() ? items[items.Size() - 1].Image : nullptr;
    m.Video.Present();
    return image;
  };
  EXPECT_EQ(drawn(), b->MainSprite);
  m.Mouse(15, 15);
  m.Step();
  EXPECT_EQ(b->Hover, 1);
  EXPECT_EQ(drawn(), act);
  // The press turns the toggle down while the pointer is on it, and the push picture needs both.
  m.Button(0, KEY_Pressed);
  m.Step();
  EXPECT_EQ(drawn(), push);
  m.Mouse(100, 100);
  m.Step();
  EXPECT_EQ(b->Hover, 0);
  EXPECT_EQ(drawn(), b->MainSprite) << "a toggled-down button shows its plain picture while not hovered";
  // The extended button's hit test is its box, not its picture's pixels.
  b->MainSprite = m.Shell->BankSprite(m.Shell->Add(Picture(20, 10, [](int, int) { return uint16_t(0); })));
  // The new main picture is filled with 0, the key value of its format, so a test by pixels would
  // find nothing here.
  EXPECT_EQ(m.Dialogs.HitTest(15, 15), b);
  // A missing main picture prevents the button from being made, whereas missing act and push
  // pictures only leave their pointers null.
  EXPECT_EQ(m.Dialogs.CreateExtButton(2, SCENE_Parent, 0, 0, SCENE_Shown, 99, m.Picture, m.Picture), nullptr);
  di_ext_button *partial = m.Dialogs.CreateExtButton(3, SCENE_Parent, 0, 0, SCENE_Shown, m.Picture, 99, -1);
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->ActSprite, nullptr);
  EXPECT_EQ(partial->PushSprite, nullptr);
}

TEST(Buttons, CaptionsArePlacedByTheirAlignmentOnce) {
  menu m;
  font f = PixelFont(Rgb(255, 255, 255));
  f.ID = 1;
  m.Fonts.PushBack(f);
  const char16_t texts[] = u"\"OK\"";
  // The size is in bytes and leaves out the two-byte terminator: 10 - 2 = 8 for the four
  // characters, quotes included.
  m.Texts.Parse(texts, sizeof texts - 2);
  // "OK" measures 8 x 5 on a 20 x 10 button at (10, 10).
  struct placement {
    // Horizontal 1 is left, 2 right; vertical 3 is top, 4 bottom; other values centre. Centred x
    // is 10 + (20 - 8) / 2 = 16 and y is 10 + (10 - 5) / 2 = 12, the half dropped. Right gives 10
    // + 20 - 8 = 22 and bottom 10 + 10 - 5 = 15.
    int H, V, X, Y;
  } placements[] = {{0, 0, 16, 12}, {1, 3, 10, 10}, {2, 4, 22, 15}, {7, 9, 16, 12}};
  for (const placement &p : placements) {
    di_button *b = m.MakeButton(1, 10, BT_Push);
    b->SetText(1, 0, p.H, p.V);
    EXPECT_EQ(b->CaptionX, p.X) << p.H;
    EXPECT_EQ(b->CaptionY, p.Y) << p.V;
    EXPECT_EQ(b->Caption, u"OK");
  }
  di_button *b = m.MakeButton(2, 10, BT_Push);
  b->SetText(1, 0, 0, 0);
  // Font 9 and text 5 don't exist, so the two calls that follow fail. Had either gone through,
  // left alignment at the new position would have put the caption at 100.
  b->X = 100;
  b->SetText(9, 0, 1, 3);
  b->SetText(1, 5, 1, 3);
  EXPECT_EQ(b->CaptionX, 16) << "moving the button or a missing font or text leaves the caption";
  // Picture index 0 means no picture, so the button can't be made.
  EXPECT_EQ(m.Dialogs.CreateButton(3, SCENE_Parent, 0, 0, SCENE_Shown, 0), nullptr);
}

namespace {
// A plain Lua C function carries no object with it, so the test passes its dialog system through
// this pointer and clears it again when done.
dialog_system *TheDialogs = nullptr;
// Called from the button's chunk, so it deletes the button while that button is still handling its
// release. The new item then shows that creating is possible at that moment too. The returned 0
// tells Lua that there are no results.
int LuaDeleteAll(lua_State *) {
  TheDialogs->DeleteAllItems();
  TheDialogs->CreateItem(77, 0, 0, 0, SCENE_Shown);
  return 0;
}
void RegisterDeleteAll(lua_State *L) {
  lua_register(L, "DeleteAll", LuaDeleteAll);
}
} // namespace

TEST(Buttons, AChunkThatDeletesEveryItemLeavesTheButtonAliveUntilItsReleaseEnds) {
  menu m;
  TheDialogs = &m.Dialogs;
  script_function_registrar deleteAll(RegisterDeleteAll);
  m.Script.RegisterInterface({&deleteAll});
  di_button *b = m.MakeButton(1, 10, BT_Push);
  b->LuaWorker = "DeleteAll()";
  m.Watch(b);
  m.Watch(m.MakeButton(2, 50, BT_Push));
  m.Mouse(15, 15);
  m.Button(0, KEY_Pressed);
  m.Step();
  m.Button(0, KEY_Released);
  m.Dialogs.ProcessInput();
  EXPECT_EQ(m.Take(MSG_Detach).size(), 3u) << "the dialog and both buttons";
  ASSERT_EQ(m.Dialogs.ItemCount(), 1u);
  EXPECT_EQ(m.Dialogs.ItemAt(0)->ID, 77);
  EXPECT_TRUE(CheckInvariants(m.Dialogs));
  m.Step();
  TheDialogs = nullptr;
}
