#include "tests/dialogs/golden_scenes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/di_button.h"
#include "dialogs/di_text.h"
#include "tests/testing/build_dirs.h"
#include "tests/testing/image_writers.h"

namespace dialog_fixtures {

namespace {

constexpr uint32_t SCENE_Shown = IF_Enabled | IF_Visible;

// A rounded box of the colour, lighter at the top, with a light rim.
std::unique_ptr<sprite> Box(int w, int h, int r, int g, int b) {
  return Picture(w, h, [=](int x, int y) {
    const bool cornerX = x < 2 || x >= w - 2, cornerY = y < 2 || y >= h - 2;
    if (cornerX && cornerY &&
        (x == 0 || x == w - 1) + (y == 0 || y == h - 1) + (x == 1 || x == w - 2) + (y == 1 || y == h - 2) >=
            3)
      return uint16_t(0);
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
      return Rgb(std::min(255, r + 90), std::min(255, g + 90), 255);
    // The shade falls from row to row in whole numbers: in a box 14 high it is 40 * 13 / 14 = 37
    // in row 1 and 40 * 2 / 14 = 5 in row 12.
    const int shade = 40 * (h - y) / h;
    return Rgb(std::min(255, r + shade), std::min(255, g + shade), std::min(255, b + shade));
  });
}

// The pictures and texts every scene uses: font 1, and these bank indices.
struct bank {
  int Button, Act, Push, Icon, Template, Panel, Arrow, Arrow2;
};

bank Prepare(scene &s) {
  font f = PixelFont(Rgb(255, 255, 255));
  f.ID = 1;
  s.Fonts.PushBack(f);
  // The builders address these texts by their place, counted from 0: 3 is PLAY THE GAME, 4 the
  // coloured line, 6 OPTIONS. New texts go at the end, or the stored pictures change.
  const char16_t table[] = u"\"PLAY\" \"LOAD\" \"EXIT\" \"PLAY THE GAME\" "
                           u"\"\\c<100 -100 -100>RED \\c<-100 100 -100>GREEN \\c<-100 -100 100>BLUE\" "
                           u"\"PLAIN\\n\\c<0 -50 -100>TWO LINES\" \"OPTIONS\" \"BACK\" \"QUIT\"";
  // sizeof counts bytes and includes the closing null, which takes 2 as a char16_t.
  s.Texts.Parse(table, sizeof table - 2);
  bank b;
  b.Button = s.Shell->Add(Box(44, 14, 40, 60, 140));
  b.Act = s.Shell->Add(Box(44, 14, 40, 140, 60));
  b.Push = s.Shell->Add(Box(44, 14, 20, 90, 30));
  b.Icon = s.Shell->Add(Picture(21, 21, [](int x, int y) {
    const int d = std::abs(x - 10) + std::abs(y - 10);
    return d > 10 ? uint16_t(0) : d > 8 ? Rgb(255, 240, 160) : Rgb(230, 150 - 10 * d, 20);
  }));
  b.Template = s.Shell->Add(Picture(9, 9, [](int x, int y) {
    return x < 3 || y < 3 || x >= 6 || y >= 6
               ? (x == 0 || y == 0 || x == 8 || y == 8 ? Rgb(250, 250, 180) : Rgb(120, 110, 40))
               : Rgb(40, 36, 10);
  }));
  b.Panel = s.Shell->Add(
      Picture(120, 60, [](int x, int y) { return (x + y) % 8 ? Rgb(48, 48, 56) : Rgb(64, 64, 72); }));
  auto arrow = [](uint16_t fill) {
    return Picture(7, 11, [fill](int x, int y) {
      if (x > y || (y > 7 && x > 10 - y) || y > 9) return uint16_t(0);
      if (x == 0 || x == y || y == 9 || (y > 7 && x == 10 - y)) return Rgb(8, 8, 8);
      return fill;
    });
  };
  b.Arrow = s.Shell->Add(arrow(Rgb(255, 255, 255)));
  b.Arrow2 = s.Shell->Add(arrow(Rgb(255, 220, 120)));
  // The builders name item 1 as the parent of what they create, so their own IDs begin at 2.
  s.Dialogs.CreateItem(1, 0, 0, 0, SCENE_Shown);
  s.Dialogs.ActivateDialog(1, true);
  return b;
}

// Update and animation passes until every fade has ended.
void Settle(scene &s) {
  // The number of passes is fixed and nothing asks whether a fade is over: one that takes longer
  // would be caught half way in the picture.
  for (int i = 0; i < 4; ++i) {
    s.Dialogs.Update();
    s.Dialogs.Animate();
  }
}

std::string Bmp(const std::vector<uint16_t> &frame, int width, int height) {
  image_fixtures::rgba_image img;
  img.W = width;
  img.H = height;
  img.Px.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < frame.size() && i * 4 < img.Px.size(); ++i) {
    const uint16_t v = frame[i];
    const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    // The top bits are repeated at the bottom, so 31 becomes 255 and 0 stays 0, and two different
    // 16 bit values never become the same pixel in the file.
    img.Px[i * 4] = static_cast<uint8_t>(r << 3 | r >> 2);
    img.Px[i * 4 + 1] = static_cast<uint8_t>(g << 2 | g >> 4);
    img.Px[i * 4 + 2] = static_cast<uint8_t>(b << 3 | b >> 2);
    img.Px[i * 4 + 3] = 255;
  }
  return image_fixtures::WriteBmp(img, 24);
}

bool WriteFile(const std::filesystem::path &path, const std::string &bytes) {
  // An ofstream makes no directories, so the parents have to be there before it opens the file.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

} // namespace

void BuildTooltip(scene &s) {
  const bank b = Prepare(s);
  di_static *icon = s.Dialogs.CreateStatic(2, 1, 10, 10, SCENE_Shown, b.Icon);
  icon->SetTooltip(100, 30, 3, 1, b.Template);
  di_button *button = s.Dialogs.CreateButton(3, 1, 20, 70, SCENE_Shown, b.Button);
  button->SetText(1, 0, 0, 0);
  // SetTooltip takes the text before the font, here 3 and 1, while SetText takes font 1 before
  // text 0.
  button->SetTooltip(150, 66, 3, 1, b.Template);
  s.Mouse(30, 75);
  s.Step();
  Settle(s);
}

void BuildButtons(scene &s) {
  const bank b = Prepare(s);
  const struct {
    int ID, X, Y, Text;
    bool Extended;
  } buttons[] = {{2, 10, 10, 0, false}, {3, 10, 34, 1, false}, {4, 10, 58, 2, false},
                 {5, 90, 10, 6, true},  {6, 90, 34, 7, true},  {7, 90, 58, 8, true}};
  for (const auto &d : buttons) {
    di_button *button =
        d.Extended ? s.Dialogs.CreateExtButton(d.ID, 1, d.X, d.Y, SCENE_Shown, b.Button, b.Act, b.Push)
                   : s.Dialogs.CreateButton(d.ID, 1, d.X, d.Y, SCENE_Shown, b.Button);
    button->SetText(1, d.Text, 0, 0);
  }
  // LOAD hovered by the mouse, EXIT pressed by code; the extended buttons
  // told of the mouse: OPTIONS hovered, BACK hovered and down.
  s.Mouse(20, 40);
  // 20, 40 lies in LOAD, which covers 10..53 by 34..47. The states set by message follow after
  // this one mouse step.
  s.Step();
  s.Dialogs.SendMessage(4, MSG_SetState, BS_Down);
  s.Dialogs.SendMessage(5, MSG_MouseEnter);
  s.Dialogs.SendMessage(6, MSG_MouseEnter);
  s.Dialogs.SendMessage(6, MSG_SetState, BS_Down);
  Settle(s);
}

void BuildText(scene &s) {
  Prepare(s);
  s.Dialogs.CreateText(2, 1, 6, 20, SCENE_Shown, 1, 4);
  s.Dialogs.CreateText(3, 1, 6, 40, SCENE_Shown, 1, 5);
}

void BuildEdit(scene &s) {
  const bank b = Prepare(s);
  s.Dialogs.CreateStatic(2, 1, 20, 20, SCENE_Shown, b.Panel);
  s.Dialogs.CreateEdit(3, 1, 30, 30, 80, 8, SCENE_Shown, 1, 0);
  s.Dialogs.CreateEdit(4, 1, 30, 50, 80, 8, SCENE_Shown, 1, 0);
  s.Dialogs.SendMessage(3, MSG_SetText, reinterpret_cast<intptr_t>(u"NAME"));
  s.Dialogs.SendMessage(4, MSG_SetText, reinterpret_cast<intptr_t>(u"SAVE 1"));
  // Only the focused field gets a caret. A fresh scene counts from 0, so the loop below makes four
  // updates and stops at 4.
  s.Dialogs.SetFocus(3);
  // The caret shows while bit 2 of the update count is set.
  while (!(s.Dialogs.UpdateCount & 4))
    s.Dialogs.Update();
}

void BuildCursor(scene &s) {
  const bank b = Prepare(s);
  s.Dialogs.CreateButton(2, 1, 40, 40, SCENE_Shown, b.Button)->SetText(1, 0, 0, 0);
  // A slot runs from its first to its last bank index, so Prepare must add the two arrows one
  // right after the other. The cursor moves on a frame with each update, so the number of passes
  // below decides which arrow the picture shows.
  s.Dialogs.AddCursor(0, b.Arrow, b.Arrow2);
  s.Dialogs.SetCursor(1, 0);
  s.Mouse(70, 48);
  s.Step();
  Settle(s);
}

const std::vector<golden_scene> &GoldenScenes() {
  // Each name becomes part of a test name as well as a file name, so it must be unique and keep to
  // letters, digits and underscores.
  static const std::vector<golden_scene> scenes = {{"tooltip", BuildTooltip},
                                                   {"buttons", BuildButtons},
                                                   {"text", BuildText},
                                                   {"edit", BuildEdit},
                                                   {"cursor", BuildCursor}};
  return scenes;
}

::testing::AssertionResult MatchesGolden(const std::string &name, const std::vector<uint16_t> &frame,
                                         int width, int height, const std::string &folder,
                                         const std::string &outFolder) {
  if (frame.size() != static_cast<std::size_t>(width) * height)
    return ::testing::AssertionFailure() << "the frame holds " << frame.size() << " pixels";
  const std::filesystem::path golden =
      std::filesystem::path(testing_support::SourceDir()) / folder / (name + ".bmp");
  const std::string actual = Bmp(frame, width, height);
  if (std::getenv("TARMO_UPDATE_GOLDEN")) {
    if (!WriteFile(golden, actual)) return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess() << "wrote " << golden;
  }
  std::ifstream in(golden, std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  const std::string expected = stored.str();
  if (expected == actual) return ::testing::AssertionSuccess();

  const std::filesystem::path out = std::filesystem::path(testing_support::BinaryDir()) / outFolder;
  WriteFile(out / (name + ".actual.bmp"), actual);
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure()
           << golden << " is missing or of another size (set TARMO_UPDATE_GOLDEN to make it); "
           << "the frame is in " << out / (name + ".actual.bmp");
  // The differing pixels in red over a dimmed frame.
  std::string diff = actual;
  int differing = 0;
  for (std::size_t i = 54; i + 2 < diff.size(); i += 3) {
    const bool same = expected.compare(i, 3, actual, i, 3) == 0;
    differing += !same;
    diff[i] = same ? static_cast<char>(static_cast<uint8_t>(actual[i]) / 4) : 0;
    diff[i + 1] = same ? static_cast<char>(static_cast<uint8_t>(actual[i + 1]) / 4) : 0;
    diff[i + 2] = same ? static_cast<char>(static_cast<uint8_t>(actual[i + 2]) / 4) : static_cast<char>(255);
  }
  WriteFile(out / (name + ".diff.bmp"), diff);
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << golden << "; the frame is in "
         << out / (name + ".actual.bmp") << ", the differences in " << out / (name + ".diff.bmp");
}

} // namespace dialog_fixtures
