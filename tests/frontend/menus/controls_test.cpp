// The save-file list and the sliders of the menus' dialogs.
#include "dialogs/dialog_system.h"
#include "engine/config/config.h"
#include "frontend/menus/menu_common.h"
#include "tests/frontend/menus/menu_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using menu_fixture::menu_bench;

namespace {

// A load dialog's window that counts the Enter keys it gets in its Params.
int CountEnter(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_KeyDown && a == SCAN_Enter) ++item->Params;
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

constexpr int Dialog = 900, ListID = 901, EditID = 902;
// 5 rows of the 7 px font: (55 - 20) / 7.
constexpr int ListX = 20, ListY = 30, ListW = 120, ListH = 55, LineHeight = 7;

struct list_bench : menu_bench {
  explicit list_bench(int files) {
    for (int i = 1; i <= files; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.sav", i);
      WriteSave(name);
    }
    dialog_item *w = Window(Dialog, nullptr);
    Dialogs.WorkFunctions.Add("CountEnter", CountEnter, DLG_Item);
    w->SetWorkFunctionByHandle(Dialogs.WorkFunctions.HandleOf("CountEnter"));
    Edit(EditID, Dialog, u"typed");
    Control(ListID, Dialog, ListX, ListY, ListW, ListH, "SYS_FileList");
    Dialogs.SendMessage(ListID, MSG_Refresh);
  }
  const file_list &List() { return *FileListOf(*Dialogs.FindItem(ListID)); }
  std::u16string Typed() { return static_cast<di_edit *>(Dialogs.FindItem(EditID))->Text.substr(0, 3); }
  int Enters() { return int(Dialogs.FindItem(Dialog)->Params); }
  void ClickRow(int row) { Click(ListX + 30, ListY + 10 + row * LineHeight + 2); }
};

} // namespace

// Twelve games in five rows: the list scrolls, End selects the last and
// shows the last five; the keys move the selection and the edit follows.
TEST(FileList, TwelveFilesInFiveRowsScrollWithTheSelection) {
  list_bench b(12);
  const file_list &list = b.List();
  ASSERT_EQ(list.Count(), 12);
  EXPECT_EQ(list.VisibleRows, 5);
  EXPECT_TRUE(list.Scrolls()) << "bar and knob shown";
  ASSERT_NE(list.Bar, nullptr);
  ASSERT_NE(list.Knob, nullptr);
  EXPECT_EQ(list.Bar->Width, 16) << "two thirds of the bank's bar";
  EXPECT_EQ(list.Bar->Height, ListH - 20);
  EXPECT_EQ(list.TrackLength, ListH - 20 - 16);
  EXPECT_EQ(list.Selected, 0);
  EXPECT_EQ(b.Typed(), u"f01") << "the first entry goes into the edit field";
  EXPECT_EQ(b.Dialogs.FocusID, ListID);

  struct step {
    int Key, Selected, Top;
    const char16_t *Typed;
  } steps[] = {
      {SCAN_End, 11, 7, u"f12"}, // files 8 to 12
      {SCAN_Down, 11, 7, u"f12"}, {SCAN_Up, 10, 7, u"f11"},
      {SCAN_Home, 0, 0, u"f01"},  {SCAN_Up, 0, 0, u"f01"},
  };
  for (const step &s : steps) {
    b.TapKey(s.Key);
    EXPECT_EQ(list.Selected, s.Selected) << s.Key;
    EXPECT_EQ(list.Top, s.Top) << s.Key;
    EXPECT_EQ(b.Typed(), s.Typed) << s.Key;
  }
  for (int i = 0; i < 5; ++i)
    b.TapKey(SCAN_Down);
  EXPECT_EQ(list.Selected, 5);
  EXPECT_EQ(list.Top, 1) << "the top follows a selection leaving the bottom";

  // A click on the bar's foot scrolls to the end and the selection into
  // the rows.
  b.Click(ListX + list.BarX, ListY + 10 + list.TrackLength - 1);
  EXPECT_EQ(list.Top, 7);
  EXPECT_EQ(list.Selected, 7);
  EXPECT_EQ(b.Typed(), u"f08");
  b.Click(ListX + list.BarX, ListY + 10);
  EXPECT_EQ(list.Top, 0);
  EXPECT_EQ(list.Selected, 0) << "a selection outside the rows becomes the top one";
  EXPECT_EQ(b.Typed(), u"f01");
}

// Two clicks on one entry at most 250 ms apart confirm it as Enter does.
TEST(FileList, ADoubleClickWithin250MsConfirms) {
  struct gap {
    int Ms;
    int Enters;
  } gaps[] = {{249, 1}, {250, 1}, {251, 0}};
  for (const gap &g : gaps) {
    SCOPED_TRACE(g.Ms);
    list_bench b(3);
    b.ClickRow(2);
    EXPECT_EQ(b.List().Selected, 2);
    EXPECT_EQ(b.Typed(), u"f03");
    EXPECT_EQ(b.Enters(), 0);
    // Click() takes three 32 ms frames, the press in the second.
    b.Clock.AdvanceMs(g.Ms - 3 * 32);
    b.ClickRow(2);
    EXPECT_EQ(b.Enters(), g.Enters);
  }
  // A click on another row, or below the last entry, is no double click.
  list_bench b(3);
  b.ClickRow(0);
  b.ClickRow(1);
  b.ClickRow(4);
  EXPECT_EQ(b.Enters(), 0);
  EXPECT_EQ(b.List().Selected, 1);
}

// An empty save folder: nothing listed, no selection, the edit keeps its
// text, keys and clicks go nowhere.
TEST(FileList, AnEmptyFolderListsNothing) {
  list_bench b(0);
  EXPECT_EQ(b.List().Count(), 0);
  EXPECT_EQ(b.List().Selected, -1);
  EXPECT_EQ(b.Typed(), u"typ");
  b.TapKey(SCAN_End);
  b.ClickRow(0);
  EXPECT_EQ(b.List().Selected, -1);
  EXPECT_EQ(b.Typed(), u"typ");
}

// Sizes from data that leave no room: no rows, no track, a font without a
// line height. Nothing divides by zero or selects outside the list.
TEST(FileList, ListsWithoutRoomStayInRange) {
  menu_bench b;
  for (int i = 1; i <= 4; ++i)
    b.WriteSave("g" + std::to_string(i) + ".sav");
  font flat = dialog_fixtures::PixelFont(dialog_fixtures::Rgb(255, 255, 255));
  flat.ID = 9;
  flat.LineHeight = 0;
  b.Fonts.PushBack(flat);
  struct shape {
    int H, FontID;
  } shapes[] = {{10, menu_bench::BENCH_Font}, {20, menu_bench::BENCH_Font}, {60, 9}};
  int id = 2000;
  for (const shape &s : shapes) {
    SCOPED_TRACE(s.H);
    b.Dialogs.SetNormalFont(s.FontID);
    b.Window(id, nullptr);
    di_static *list = b.Control(id + 1, id, 0, 0, 100, s.H, "SYS_FileList");
    b.Dialogs.SendMessage(id + 1, MSG_Refresh);
    const file_list &state = *FileListOf(*list);
    EXPECT_EQ(state.VisibleRows, 0);
    EXPECT_EQ(state.Count(), 4);
    for (int key : {int(SCAN_End), int(SCAN_Down), int(SCAN_Home)}) {
      b.Dialogs.SendMessage(id + 1, MSG_KeyDown, key);
      EXPECT_GE(state.Top, 0);
      EXPECT_LE(state.Top, state.MaxTop());
      EXPECT_LT(state.Selected, 4);
    }
    for (int y : {0, 5, 10, s.H - 1, s.H + 30})
      b.Dialogs.SendMessage(id + 1, MSG_LButtonUp, 50, y);
    EXPECT_LT(state.Selected, 4);
    b.Frames(1);
    b.Dialogs.DeleteItem(id);
    id += 10;
  }
}

// The music slider on a 200 px item clicked at its middle sets 50, in the
// configuration and on the music channel group at once; clicks beside the
// item take the nearer end; the effects slider writes the sound volume.
TEST(Sliders, AClickSetsTheValueAndTheVolumeAtOnce) {
  menu_bench b;
  b.Config.MusicVolume = 80;
  b.Config.SoundVolume = 70;
  b.Window(1100, nullptr);
  di_static *music = b.Control(1101, 1100, 100, 100, 200, 16, "SYS_MusicSlider");
  di_static *fx = b.Control(1102, 1100, 100, 200, 200, 16, "SYS_FXSlider");
  di_static *video = b.Control(1103, 1100, 100, 300, 200, 16, "SYS_VideoSlider");
  EXPECT_EQ(SliderOf(*music)->Value, 80) << "starts at the configured volume";
  EXPECT_EQ(SliderOf(*fx)->Value, 70);
  EXPECT_EQ(SliderOf(*video)->Value, 0);
  b.TakeSounds();

  b.Click(200, 108);
  EXPECT_EQ(SliderOf(*music)->Value, 50);
  EXPECT_EQ(b.Config.MusicVolume, 50);
  const std::vector<std::string> calls = b.TakeSounds();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ChannelGroupSetVolume 2 50"), calls.end());

  struct click {
    dialog_item *Item;
    intptr_t X;
    int Value;
  } clicks[] = {{music, 199, 100}, {music, 0, 0},   {music, 250, 100}, {music, -5, 0},
                {fx, 100, 50},     {video, 100, 2}, {video, 199, 4},   {video, 500, 4}};
  for (const click &c : clicks) {
    b.Dialogs.SendMessage(c.Item->ID, MSG_LButtonUp, c.X, 0);
    EXPECT_EQ(SliderOf(*c.Item)->Value, c.Value) << c.Item->ID << " at " << c.X;
  }
  EXPECT_EQ(b.Config.MusicVolume, 0);
  EXPECT_EQ(b.Config.SoundVolume, 50);
  b.Frames(1); // drawn with every value in range

  // config.ini gets the volumes.
  ASSERT_EQ(b.Config.Save(b.File("config.ini").c_str()), 0);
  config read;
  read.SetDefaults();
  ASSERT_EQ(read.Load(b.File("config.ini").c_str()), 0);
  EXPECT_EQ(read.MusicVolume, 0);
  EXPECT_EQ(read.SoundVolume, 50);
}
