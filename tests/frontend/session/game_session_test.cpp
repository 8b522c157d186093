#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "frontend/session/game_session.h"
#include "platform/silent_sound_library.h"

namespace {

// The pause and resume calls the session makes on the effect group.
std::vector<std::string> GroupCalls(platform::silent_sound_library &lib) {
  std::vector<std::string> out;
  for (const std::string &c : lib.Calls())
    if (c.rfind("ChannelGroupPause", 0) == 0) out.push_back(c);
  lib.ClearCalls();
  return out;
}

} // namespace

TEST(GameSession, RunStatesPauseAndResumeTheEffectsAsTheTableSays) {
  audio_system audio(platform::CreateSoundLibrary(platform::sound_backend::Silent));
  auto &lib = static_cast<platform::silent_sound_library &>(*audio.Library());
  struct step {
    int32_t To;
    std::vector<std::string> Calls;
  };
  const step steps[] = {
      {RUN_Running, {"ChannelGroupPause 1 0"}}, // from the paused start
      {RUN_Running, {}},                        // already running: the clock only
      {RUN_Paused, {"ChannelGroupPause 1 1"}},
      {RUN_Paused, {}},
      {RUN_Running, {"ChannelGroupPause 1 0"}},
      {RUN_Won, {}},                            // the rules end the mission
      {RUN_Paused, {}},                         // a box opened after it
      {RUN_Running, {"ChannelGroupPause 1 0"}}, // from 2 the group resumes anyway
      {RUN_Lost, {}},
  };
  game_session session(&audio);
  EXPECT_EQ(session.RunState(), RUN_Paused);
  EXPECT_EQ(session.World(), nullptr);
  lib.ClearCalls();
  for (const step &s : steps) {
    session.SetState(s.To);
    EXPECT_EQ(session.RunState(), s.To);
    EXPECT_EQ(GroupCalls(lib), s.Calls) << "to " << s.To;
  }
  // Without a world nothing ticks and nothing breaks.
  session.Tick();
}

TEST(GameSession, TheSavedViewKeepsItsLayout) {
  saved_view view;
  view.CameraX = fixed::FromRaw(0x01020304);
  view.SavedGroups[0][0] = 7;
  view.SavedGroups[9][14] = -5;
  view.SavedSelection[14] = 99;
  uint8_t bytes[saved_view::VIEW_Bytes];
  view.Encode(bytes);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[12], 7);
  EXPECT_EQ(bytes[12 + 4 * (9 * 15 + 14)], 0xFB);
  EXPECT_EQ(bytes[612 + 4 * 14], 99);
  saved_view back;
  back.Decode(bytes, saved_view::VIEW_Bytes);
  EXPECT_EQ(back.SavedGroups[9][14], -5);
  EXPECT_EQ(back.SavedSelection[14], 99);
  // The camera alone (version 1): the rest stays empty.
  saved_view camera;
  camera.Decode(bytes, saved_view::VIEW_CameraBytes);
  EXPECT_EQ(camera.CameraX.Raw, 0x01020304);
  EXPECT_EQ(camera.SavedGroups[0][0], 0);
  EXPECT_EQ(camera.SavedSelection[14], 0);
}
