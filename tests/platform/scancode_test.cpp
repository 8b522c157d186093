/*
 * Checks how ScanCodeFromSdl maps SDL scan codes to one-byte key codes, where 0 stands for no key.
 * One test asks whether the needed codes can be reached at all, one pins exact pairs and the
 * limits of the range, and one makes sure that two SDL keys do not end up on the same code.
 */
#include "platform/input_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

namespace {

// Every key the game reacts to, by its scan code: the in-game keys, the
// edit-field keys, the message-box keys and Print Screen.
const int SCAN_KeysTheGameUses[] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0E, 0x10, 0x11, 0x12, 0x13,
    0x18, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x23, 0x26, 0x2A, 0x2C, 0x2D, 0x2E, 0x2F, 0x32, 0x36,
    0x38, 0x39, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x57, 0x58, 0x9C,
    0x9D, 0xB5, 0xB7, 0xB8, 0xC5, 0xC7, 0xC8, 0xC9, 0xCB, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3,
};

TEST(ScanCodes, EveryKeyTheGameUsesHasAnSdlKey) {
  std::set<int> reachable;
  // The mapping is only available from SDL to key code, so the whole SDL range is walked and the
  // results collected before looking up the needed codes.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
    if (uint8_t code = platform::ScanCodeFromSdl(sc)) reachable.insert(code);
  for (int code : SCAN_KeysTheGameUses)
    EXPECT_TRUE(reachable.count(code)) << std::hex << code;
}

TEST(ScanCodes, ExtendedKeysAreDistinctFromTheirTwins) {
  // An extended key has its twin's code plus 0x80: Return is 0x1C and keypad Enter 0x9C, keypad 7
  // is 0x47 and Home 0xC7. Losing that bit would merge the two keys.
  struct {
    SDL_Scancode sdl;
    int code;
  } cases[] = {
      {SDL_SCANCODE_KP_ENTER, 0x9C},    {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_RCTRL, 0x9D},
      {SDL_SCANCODE_LCTRL, 0x1D},       {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_SLASH, 0x35},
      {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},      {SDL_SCANCODE_PAUSE, 0xC5},
      {SDL_SCANCODE_HOME, 0xC7},        {SDL_SCANCODE_KP_7, 0x47},      {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_KP_8, 0x48},        {SDL_SCANCODE_PAGEUP, 0xC9},    {SDL_SCANCODE_PAGEDOWN, 0xD1},
      {SDL_SCANCODE_END, 0xCF},         {SDL_SCANCODE_INSERT, 0xD2},    {SDL_SCANCODE_DELETE, 0xD3},
      {SDL_SCANCODE_KP_PERIOD, 0x53},   {SDL_SCANCODE_LEFT, 0xCB},      {SDL_SCANCODE_RIGHT, 0xCD},
      {SDL_SCANCODE_DOWN, 0xD0},
  };
  for (auto c : cases)
    EXPECT_EQ(platform::ScanCodeFromSdl(c.sdl), c.code) << SDL_GetScancodeName(c.sdl);
  // The nearest values on either side of the valid range answer 0, just like the unknown key.
  EXPECT_EQ(platform::ScanCodeFromSdl(-1), 0);
  EXPECT_EQ(platform::ScanCodeFromSdl(SDL_NUM_SCANCODES), 0);
  EXPECT_EQ(platform::ScanCodeFromSdl(SDL_SCANCODE_UNKNOWN), 0);
}

TEST(ScanCodes, NoTwoSdlKeysShareACodeExceptPrintScreen) {
  std::set<int> seen;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    uint8_t code = platform::ScanCodeFromSdl(sc);
    // Many SDL keys may map to 0, so these do not count as duplicates. SysReq is left out because
    // it may share the code of Print Screen.
    if (!code || sc == SDL_SCANCODE_SYSREQ) continue;
    EXPECT_TRUE(seen.insert(code).second) << SDL_GetScancodeName(SDL_Scancode(sc));
  }
}

} // namespace
