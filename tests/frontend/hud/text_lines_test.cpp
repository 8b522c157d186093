// The frame-rate and version lines and the screen size, on the front-end
// bench with its game shell.
#include <gtest/gtest.h>

#include "dialogs/di_text.h"
#include "frontend/hud/hud.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

struct lines {
  lines() {
    font f = dialog_fixtures::PixelFont(dialog_fixtures::Rgb(255, 255, 255));
    f.ID = 1;
    B.Fonts.PushBack(f);
    B.WriteScript("function Shell_Init() end");
    B.Shell->Init();
    Fps = B.Dialogs.CreateText(10, 0, 4, 4, IF_Enabled | IF_Visible, 1, 0);
    Ver = B.Dialogs.CreateText(11, 0, 4, 20, IF_Enabled | IF_Visible, 1, 0);
    Fps->SetWorkFunction(FpsString);
    Ver->SetWorkFunction(VerString);
    B.Dialogs.ActivateDialog(0, true);
  }
  frontend_fixture::bench B;
  di_text *Fps, *Ver;
};

} // namespace

// The frame rate is drawn only while the show-FPS bit of the video flags is
// set; the line moves to the end of the list at every update (drawn last).
TEST(FpsString, DrawnOnlyWithTheShowFpsBit) {
  lines l;
  l.B.Dialogs.CreateItem(12, 0, 0, 0, IF_Enabled | IF_Visible);
  l.B.Config.VideoFlags &= ~config::CFG_ShowFPS;
  l.B.Frames(2);
  EXPECT_EQ(l.Fps->Text, u"");
  EXPECT_EQ(l.B.Dialogs.ItemAt(l.B.Dialogs.ItemCount() - 1), l.Fps);
  l.B.Video.Fps = 42;
  EXPECT_EQ(l.Fps->Send(MSG_Draw, reinterpret_cast<intptr_t>(l.B.Video.Renderer.get())), 0);
  EXPECT_EQ(l.Fps->Text, u"");
  l.B.Config.VideoFlags |= config::CFG_ShowFPS;
  l.B.Video.Fps = 42;
  l.Fps->Send(MSG_Draw, reinterpret_cast<intptr_t>(l.B.Video.Renderer.get()));
  EXPECT_EQ(l.Fps->Text, u"FPS 42");
  l.B.Frames(1);
  EXPECT_EQ(l.Ver->Text, u"Ver 1.0");
}

TEST(ScreenSize, IsTheDisplays) {
  frontend_fixture::bench b(320, 200);
  EXPECT_EQ(GetScreenWidth(b.Video), 320);
  EXPECT_EQ(GetScreenHeigth(b.Video), 200);
}
