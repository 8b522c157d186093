/*
 * Drives the input system with a scripted device and checks the key states, pointer position and
 * motion that come out of it. The fixture tests change the device through Dev, call Update once
 * per simulated frame and read Input's public fields. Start has to come before the first Update,
 * because it hands the device over and sets the pointer ranges.
 */
#include "engine/input_system.h"
#include "engine/result.h"
#include "platform/input_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct input_fixture : ::testing::Test {
  // Owned by the input system once Start hands it over.
  std::unique_ptr<platform::scripted_input> Owned = std::make_unique<platform::scripted_input>();
  // Taken before Start moves Owned away, hence declared after it; the pointer stays valid for as
  // long as Input keeps the device.
  platform::scripted_input *Dev = Owned.get();
  input_system Input;

  void Start(bool windowed) {
    ASSERT_EQ(Input.Init(std::move(Owned), 0, 799, 0, 599, 0, 10, windowed), RES_Ok);
  }
};

TEST_F(input_fixture, KeyEdgesOverFrames) {
  Start(true);
  // down, down, down, up, up
  std::vector<bool> downs = {true, true, true, false, false};
  std::vector<uint8_t> seen;
  for (bool d : downs) {
    Dev->Keys[0x1E] = d ? 0x80 : 0;
    Input.Update();
    seen.push_back(Input.Keys[0x1E]);
  }
  EXPECT_EQ(seen, (std::vector<uint8_t>{KEY_Pressed, KEY_Held, KEY_Held, KEY_Released, KEY_Up}));
}

TEST_F(input_fixture, TransitionTable) {
  // Bit 1 of a state means down and bit 0 means changed at this poll: 0 is up, 3 pressed, 2 held,
  // 1 released. A press right after a release goes from 1 to 3, a fresh edge, and the value 7 is
  // left as it is.
  struct {
    uint8_t from;
    bool down;
    uint8_t to;
  } cases[] = {
      {0, true, 3},  {0, false, 0}, {1, true, 3},  {1, false, 0}, {2, true, 2},
      {2, false, 1}, {3, true, 2},  {3, false, 1}, {7, true, 7},  {7, false, 7},
  };
  for (auto c : cases)
    EXPECT_EQ(input_system::Transition(c.from, c.down), c.to) << int(c.from) << " " << c.down;
}

TEST_F(input_fixture, ATapBetweenTwoPollsIsNeverSeen) {
  Start(true);
  Input.Update();
  Dev->Press(0x10);
  Dev->Release(0x10); // both happen before the next poll
  Input.Update();
  EXPECT_EQ(Input.Keys[0x10], KEY_Up);
}

TEST_F(input_fixture, FocusLossClearsWithoutReleasedEdges) {
  Start(false);
  Dev->Press(0x1D);
  Dev->Mouse.Buttons[0] = 0x80;
  Input.Update();
  Input.Update();
  ASSERT_EQ(Input.Keys[0x1D], KEY_Held);
  ASSERT_EQ(Input.Buttons[0], KEY_Held);
  Dev->LoseKeyboard = Dev->LoseMouse = true;
  int x = Input.Position.x;
  Input.Update();
  EXPECT_EQ(Input.Keys[0x1D], KEY_Up); // not KEY_Released
  EXPECT_EQ(Input.Buttons[0], KEY_Up);
  EXPECT_EQ(Input.Position.x, x);
  // The Update that finds the devices lost asks for each of them again, once.
  EXPECT_EQ(Dev->KeyboardAcquires, 1);
  EXPECT_EQ(Dev->MouseAcquires, 1);
  // Still held after re-acquiring: pressed again, like a new press.
  Input.Update();
  EXPECT_EQ(Input.Keys[0x1D], KEY_Pressed);
}

TEST_F(input_fixture, FullScreenStartsInTheMiddleAndClampsInOrder) {
  Start(false);
  // The middle is found with integer division: (0 + 799) / 2 = 399.
  EXPECT_EQ(Input.Position.x, 399);
  EXPECT_EQ(Input.Position.y, 299);
  EXPECT_EQ(Input.Position.z, 5);
  // Position is clamped after the motion is added, Motion is not: x 399 - 5000 becomes 0 while
  // Motion.x stays -5000. y is 299 + 20 = 319, and z 5 + 120 stops at 10.
  Dev->Mouse.DX = -5000;
  Dev->Mouse.DY = 20;
  Dev->Mouse.DZ = 120; // one wheel notch
  Input.Update();
  EXPECT_EQ(Input.Position.x, 0);
  EXPECT_EQ(Input.Position.y, 319);
  EXPECT_EQ(Input.Position.z, 10);
  EXPECT_EQ(Input.Motion.x, -5000);
  EXPECT_EQ(Input.Motion.z, 120);
  Dev->Mouse.DX = 9000;
  Dev->Mouse.DZ = -240;
  Input.Update();
  EXPECT_EQ(Input.Position.x, 799);
  EXPECT_EQ(Input.Position.z, 0);
}

TEST_F(input_fixture, WindowedFollowsTheCursorAndIgnoresTheWheel) {
  Dev->CursorX = 100;
  Dev->CursorY = 50;
  Start(true);
  EXPECT_EQ(Input.Position.x, 100);
  Dev->CursorX = 130;
  Dev->CursorY = -20; // outside the client area: not clamped
  Dev->Mouse.DZ = 120;
  Input.Update();
  // Motion is the difference between two cursor positions: 130 - 100 = 30 and -20 - 50 = -70.
  EXPECT_EQ(Input.Motion.x, 30);
  EXPECT_EQ(Input.Motion.y, -70);
  EXPECT_EQ(Input.Position.y, -20);
  EXPECT_EQ(Input.Position.z, 0);
  EXPECT_EQ(Input.Motion.z, 0);
}

TEST(InputSystem, NoDeviceFailsInitAndReleaseIsSafeTwice) {
  input_system in;
  EXPECT_EQ(in.Init(nullptr, 0, 1, 0, 1, 0, 1, true), RES_Fail);
  // After the failed Init there is no device to poll, and Update still reports success.
  EXPECT_EQ(in.Update(), RES_Ok);
  in.Release();
  in.Release();
}

// Codes without a printable character give a space or a question mark, depending on the code. The
// last case shows that 0x1E + 256 gives the same letter as 0x1E.
TEST(InputSystem, ScanCodeToChar) {
  struct {
    int code;
    char16_t ch;
  } cases[] = {
      {0x1E, u'A'}, {0x39, u' '},       {0xFF, u'?'}, {0x02, u'1'}, {0x0B, u'0'}, {0x0C, u'-'}, {0x0D, u'='},
      {0x10, u'Q'}, {0x19, u'P'},       {0x1A, u'['}, {0x1B, u']'}, {0x26, u'L'}, {0x27, u':'}, {0x28, u'\''},
      {0x29, u'*'}, {0x2B, u'\\'},      {0x2C, u'Z'}, {0x32, u'M'}, {0x33, u','}, {0x35, u'/'}, {0x37, u'*'},
      {0x47, u'7'}, {0x4A, u'-'},       {0x4E, u'+'}, {0x52, u'0'}, {0x53, u'.'}, {0x01, u' '}, {0x3B, u' '},
      {0x46, u' '}, {0x9C, u' '},       {0xD3, u' '}, {0xC7, u' '}, {0xCA, u'?'}, {0xCC, u'?'}, {0x2A, u' '},
      {0x54, u'?'}, {0x1E + 256, u'A'},
  };
  for (auto c : cases)
    EXPECT_EQ(input_system::ScanCodeToChar(c.code), c.ch) << std::hex << c.code;
}

} // namespace
