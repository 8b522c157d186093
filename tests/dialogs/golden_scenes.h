#pragma once
// Screens of a few dialog items, drawn the same way on the headless display
// (compared with the stored golden frames) and in a real window (compared
// with the headless frame). Each builder makes its items in a fresh scene
// and runs the frames that bring them to the state shown; the frame to
// compare is then the scene's next Frame().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dialogs/dialog_fixtures.h"

namespace dialog_fixtures {

struct golden_scene {
  const char *Name;
  void (*Build)(scene &s);
};

// A static item with a tooltip (statics never draw it) and a hovered button
// showing its tooltip.
void BuildTooltip(scene &s);
// Buttons with captions: plain, hovered, pressed; extended buttons hovered
// and hovered while pressed.
void BuildButtons(scene &s);
// Texts with colour escapes and a line break.
void BuildText(scene &s);
// A focused edit field with its caret shown, and one without focus.
void BuildEdit(scene &s);
// The mouse cursor over a button.
void BuildCursor(scene &s);

const std::vector<golden_scene> &GoldenScenes();

// Compares the frame with the golden picture <folder>/<name>.bmp (folder
// relative to the source tree) exactly. On a difference the frame and a
// picture of the differing pixels are written into <outFolder> of the build
// tree and named in the failure. With TARMO_UPDATE_GOLDEN set in the
// environment the frame becomes the golden picture instead.
::testing::AssertionResult MatchesGolden(const std::string &name, const std::vector<uint16_t> &frame,
                                         int width, int height,
                                         const std::string &folder = "tests/dialogs/golden",
                                         const std::string &outFolder = "dialog_golden");

} // namespace dialog_fixtures
