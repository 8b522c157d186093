/*
 * Supplies the stage for dialog tests: generated pictures and fonts, a shell that serves them by
 * index, probes that record an item's messages, and a scene that joins these to a dialog system
 * with hand-set input. A test sets the mouse, buttons or keys, calls Step to run input, update and
 * drawing in that order, and then takes what was logged. Attach puts Probe in front of an item's
 * own function, so messages reach the log first and then normally go on to the item.
 */
#include "tests/dialogs/dialog_fixtures.h"

#include <cstring>
#include <ostream>

namespace dialog_fixtures {

// Packs 5 bits of red, 6 of green and 5 of blue, dropping the low bits. (200, 100, 50) becomes 25,
// 25 and 6, which is 51200 + 800 + 6 = 52006. Components must lie in 0 to 255, or they spill into
// the neighbouring field.
uint16_t Rgb(int r, int g, int b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

namespace {

// Rows of the glyphs, top to bottom, '#' ink.
struct glyph_rows {
  char16_t Code;
  const char *Rows[5];
};

constexpr glyph_rows SCENE_Glyphs[] = {
    {u'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {u'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {u'C', {".##", "#..", "#..", "#..", ".##"}}, {u'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {u'E', {"###", "#..", "##.", "#..", "###"}}, {u'F', {"###", "#..", "##.", "#..", "#.."}},
    {u'G', {".##", "#..", "#.#", "#.#", ".##"}}, {u'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {u'I', {"###", ".#.", ".#.", ".#.", "###"}}, {u'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {u'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {u'L', {"#..", "#..", "#..", "#..", "###"}},
    {u'M', {"#.#", "###", "###", "#.#", "#.#"}}, {u'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {u'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {u'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {u'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {u'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {u'S', {".##", "#..", ".#.", "..#", "##."}}, {u'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {u'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {u'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {u'W', {"#.#", "#.#", "###", "###", "#.#"}}, {u'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {u'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {u'Z', {"###", "..#", ".#.", "#..", "###"}},
    {u'0', {"###", "#.#", "#.#", "#.#", "###"}}, {u'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {u'2', {"##.", "..#", ".#.", "#..", "###"}}, {u'3', {"##.", "..#", ".#.", "..#", "##."}},
    {u'4', {"#.#", "#.#", "###", "..#", "..#"}}, {u'5', {"###", "#..", "##.", "..#", "##."}},
    {u'6', {".##", "#..", "###", "#.#", "###"}}, {u'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {u'8', {"###", "#.#", "###", "#.#", "###"}}, {u'9', {"###", "#.#", "###", "..#", "##."}},
    {u' ', {"...", "...", "...", "...", "..."}}, {u'?', {"##.", "..#", ".#.", "...", ".#."}},
    {u'_', {"...", "...", "...", "...", "###"}}, {u'.', {"...", "...", "...", "...", ".#."}},
    {u':', {"...", ".#.", "...", ".#.", "..."}}, {u'!', {".#.", ".#.", ".#.", "...", ".#."}},
    {u'-', {"...", "...", "###", "...", "..."}},
};

} // namespace

// The ink must not be 0, since that is the key value Picture uses for undrawn pixels and the
// glyphs would vanish.
font PixelFont(uint16_t ink) {
  font f;
  for (const glyph_rows &g : SCENE_Glyphs) {
    // Run-length glyphs, as fonts built from their images have.
    auto s = Picture(3, 5, [&](int x, int y) { return g.Rows[y][x] == '#' ? ink : uint16_t(0); });
    s->Convert(SPR_FormatRle);
    // Sprites and Codes grow together: the glyph at an index belongs to the code at the same
    // index.
    f.Glyphs.Sprites.PushBack(*s);
    f.Codes.PushBack(static_cast<uint16_t>(g.Code));
  }
  f.LineHeight = 7;
  f.Spacing = 1;
  // Runs last, after the glyphs, line height and spacing have been filled in.
  f.UpdateMetrics();
  return f;
}

// Has the same line height and spacing as PixelFont but no glyphs, for code that must cope with a
// character it can't find.
font EmptyFont() {
  font f;
  f.LineHeight = 7;
  f.Spacing = 1;
  f.UpdateMetrics();
  return f;
}

// Asks the callback for each pixel, row by row. The format is 16-bit with key 0, so a returned 0
// means a transparent pixel.
std::unique_ptr<sprite> Picture(int w, int h, const std::function<uint16_t(int, int)> &colour) {
  auto s = std::make_unique<sprite>();
  s->Init("", w, h, 0, 0, SPR_FormatKeyed, 0, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t v = colour(x, y);
      // Data is addressed in bytes, hence the factor 2: on a picture 20 wide, pixel (3, 1) starts
      // at byte (20 + 3) * 2 = 46.
      std::memcpy(s->Data.get() + (static_cast<std::size_t>(y) * w + x) * 2, &v, 2);
    }
  return s;
}

// Returns the index of the new picture. On an empty bank that would be 0, which BankSprite
// refuses, so a usable picture needs an entry before it.
int test_shell::Add(std::unique_ptr<sprite> picture) {
  Bank.push_back(std::move(picture));
  return static_cast<int>(Bank.size()) - 1;
}

// The bank keeps ownership. Later additions move only the owning pointers, not the sprites, so a
// pointer handed out here stays valid.
sprite *test_shell::BankSprite(int index) {
  if (index <= 0 || static_cast<std::size_t>(index) >= Bank.size()) return nullptr;
  return Bank[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<sprite> test_shell::StretchTemplate(const sprite &tpl, int w, int h) {
  // Run-length data has no fixed place for a pixel and can't be copied by position, so such
  // templates are refused, as are those with nothing to draw. FailStretch lets a test force the
  // same failure.
  if (FailStretch || tpl.IsRle() || !tpl.HasDrawablePixels()) return nullptr;
  const int tw = tpl.Width / 3, th = tpl.Height / 3;
  // The result never gets smaller than its corners: a template 12 wide has corners of 4, so a
  // request for 5 gives 8.
  w = std::max(w, 2 * tw);
  h = std::max(h, 2 * th);
  // The corners stay, the edges and the middle repeat.
  auto from = [](int v, int size, int part) {
    // Maps a target position to the template. With a part of 4 and a size of 14, 0 to 3 stay, 4 to
    // 9 cycle through 4 to 7, so 9 reads 5, and 10 to 13 read 8 to 11. A template under 3 wide has
    // a part of 0, and the divisor of at least 1 keeps the remainder defined.
    if (v < part) return v;
    if (v >= size - part) return 2 * part + (v - (size - part));
    return part + (v - part) % std::max(part, 1);
  };
  const int bpp = tpl.BytesPerPixel();
  auto out = std::make_unique<sprite>();
  out->Init("", w, h, 0, 0, tpl.Flags, tpl.PackedKey(), true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(out->Data.get() + (static_cast<std::size_t>(y) * w + x) * bpp,
                  tpl.Data.get() +
                      (static_cast<std::size_t>(from(y, h, th)) * tpl.Width + from(x, w, tw)) * bpp,
                  bpp);
  return out;
}

// Lets failed comparisons print a logged message readably. The stream is put back to decimal
// because hex would otherwise stick to later numbers.
std::ostream &operator<<(std::ostream &out, const seen &s) {
  return out << "{" << s.ID << ", 0x" << std::hex << s.Msg << std::dec << ", " << s.A << ", " << s.B << "}";
}

// Logs before asking the hook, so a swallowed message still appears in the log. A hook that
// returns true decides the result; otherwise the item's former function does. Params holds the
// probe's address and must stay untouched while the probe is attached.
int Probe(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  auto *p = reinterpret_cast<probe *>(item->Params);
  if (p->Log) p->Log->push_back({item->ID, msg, a, b});
  int result = 0;
  if (p->Hook && p->Hook(item, msg, a, b, &result)) return result;
  return p->Next(item, msg, a, b);
}

void Attach(dialog_item *item, probe &p) {
  // Saved before WorkFunc is replaced, or the probe would call itself. For the same reason an item
  // can take only one probe: a second would store Probe as its next function and never come to an
  // end.
  p.Next = item->WorkFunc;
  item->Params = reinterpret_cast<uintptr_t>(&p);
  item->WorkFunc = Probe;
}

scene::scene() : scene(std::make_unique<platform::headless_display>(false)) {}

// Display must be read from the pointer before Video takes ownership of it. It is null when the
// display is not a headless one, and Frame then returns no pixels.
scene::scene(std::unique_ptr<platform::display> display)
    : Display(dynamic_cast<platform::headless_display *>(display.get())),
      Video(std::move(display), true, SCENE_Width, SCENE_Height) {
  Config.SetDefaults();
  auto shell = std::make_unique<test_shell>();
  // Dialogs owns the shell from the next line on; this plain pointer lets tests reach the bank and
  // the sounds.
  Shell = shell.get();
  Dialogs.SetShell(std::move(shell));
  Dialogs.Services.Input = &Input;
  Dialogs.Services.Texts = &Texts;
  Dialogs.Services.Fonts = &Fonts;
  Dialogs.Services.Audio = &Audio;
  Dialogs.Services.Config = &Config;
}

scene::~scene() {
  // Deleting items sends them messages, which go through probes and into the log, so it has to
  // happen while those members still exist.
  Dialogs.DeleteAllItems();
}

std::vector<uint16_t> scene::Frame() {
  Dialogs.Draw(*Video.Renderer);
  Video.Present();
  return Display ? Display->Presented() : std::vector<uint16_t>{};
}

// With timerAdvanced false the frame handles input and draws but lets no time pass for updates and
// animations. Input ages last, so a press is seen by exactly one frame.
void scene::Step(bool timerAdvanced) {
  Dialogs.ProcessInput();
  if (timerAdvanced) {
    Dialogs.Update();
    Dialogs.Animate();
  }
  Dialogs.Draw(*Video.Renderer);
  Video.Present();
  ClearInput();
}

void scene::Mouse(int x, int y) {
  // Motion is worked out before the position is overwritten: going from (15, 15) to (55, 15) gives
  // (40, 0). A second call in the same frame replaces the motion instead of adding to it.
  Input.Motion.x = x - Input.Position.x;
  Input.Motion.y = y - Input.Position.y;
  Input.Position.x = x;
  Input.Position.y = y;
}

void scene::Button(int button, uint8_t state) {
  Input.Buttons[button] = state;
}

void scene::Key(int code, uint8_t state) {
  Input.Keys[code] = state;
}

// Pressed turns into held and released into up, for buttons and keys alike, while held and up stay
// as they are. Without this a single press would count again in the next frame.
void scene::ClearInput() {
  Input.Motion.x = Input.Motion.y = Input.Motion.z = 0;
  for (uint8_t &b : Input.Buttons)
    b = b == KEY_Pressed ? uint8_t(KEY_Held) : b == KEY_Released ? uint8_t(KEY_Up) : b;
  for (uint8_t &k : Input.Keys)
    k = k == KEY_Pressed ? uint8_t(KEY_Held) : k == KEY_Released ? uint8_t(KEY_Up) : k;
}

std::vector<std::string> scene::TakeSounds() {
  // The cast is unchecked, so the audio system has to be running on the silent library.
  auto *silent = static_cast<platform::silent_sound_library *>(Audio.Library());
  std::vector<std::string> calls;
  for (const std::string &c : silent->Calls())
    if (c.rfind("SamplePlay", 0) == 0) calls.push_back(c);
  // Clears the whole record, so calls other than SamplePlay are dropped as well.
  silent->ClearCalls();
  return calls;
}

probe &scene::Watch(dialog_item *item) {
  // The item keeps the address of this probe, so Probes must not move its elements when it grows.
  probe &p = Probes.emplace_back();
  p.Log = &Log;
  Attach(item, p);
  return p;
}

// Returns the messages of one kind but discards the rest of the log too; a test that needs several
// kinds from the same frame should use TakeAll.
std::vector<seen> scene::Take(int msg) {
  std::vector<seen> out;
  for (const seen &s : Log)
    if (s.Msg == msg) out.push_back(s);
  Log.clear();
  return out;
}

std::vector<seen> scene::TakeAll() {
  std::vector<seen> out;
  out.swap(Log);
  return out;
}

} // namespace dialog_fixtures
