#include "dialogs/dialog_system.h"
#include "frontend/shell/game_shell.h"
#include "tests/frontend/frontend_fixture.h"

#include <gtest/gtest.h>

// Work functions find the shell through the item's owner, and find nothing
// before the shell is installed or after it has gone.
TEST(ShellOf, FollowsTheShellInstalledInTheItemsDialogSystem) {
  frontend_fixture::bench b;
  dialog_item loose;
  EXPECT_EQ(ShellOf(loose), nullptr);
  dialog_item *item = b.Dialogs.CreateItem(10, 0, 0, 0, 0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(ShellOf(*item), nullptr);
  b.WriteScript("function Shell_Init() end");
  ASSERT_EQ(b.Shell->Init(), 0);
  EXPECT_EQ(ShellOf(*item), b.Shell.get());
  b.Shell.reset();
  EXPECT_EQ(ShellOf(*item), nullptr);
}
