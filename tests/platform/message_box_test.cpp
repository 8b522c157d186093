/*
 * Checks where a message goes when no box is shown: to the innermost living message_box_capture,
 * or to stderr when there is no display.
 */
#include "platform/message_box.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(MessageBox, CaptureRecordsInsteadOfShowingAndNests) {
  platform::message_box_capture outer;
  platform::SystemMessageBox("Path finder!", "Error");
  {
    platform::message_box_capture inner;
    // Null becomes empty text, and outer must not record this box.
    platform::SystemMessageBox(nullptr, nullptr);
    ASSERT_EQ(inner.Boxes.size(), 1u);
    EXPECT_EQ(inner.Boxes[0].Text, "");
  }
  // inner ended with its block, so outer records again.
  platform::SystemMessageBox("second", "Note");
  ASSERT_EQ(outer.Boxes.size(), 2u);
  EXPECT_EQ(outer.Boxes[0].Text, "Path finder!");
  EXPECT_EQ(outer.Boxes[0].Caption, "Error");
  EXPECT_EQ(outer.Boxes[1].Text, "second");
}

TEST(MessageBox, WithoutADisplayTheMessageGoesToStderr) {
  // Each test runs in a process of its own, so the environment is ours.
  unsetenv("DISPLAY");
  // Either variable alone could still point to a display.
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  platform::SystemMessageBox("Path finder!", "Error");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Path finder!\n");
}
