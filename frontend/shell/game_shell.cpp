#include "frontend/shell/game_shell.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "control/behaviours/mission_front.h"
#include "control/units/unit_mind.h"
#include "dialogs/di_button.h"
#include "dialogs/di_text.h"
#include "dialogs/dialog_system.h"
#include "dialogs/progress_indicator.h"
#include "engine/audio/audio_system.h"
#include "engine/config/config.h"
#include "engine/files/file_stream.h"
#include "engine/log/log.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "engine/script/script_interpreter.h"
#include "engine/text/text_table.h"
#include "engine/text/utf16_format.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/ingame/game_dialog.h"
#include "graphics/effects/texture_source.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "graphics/text/text_drawing.h"
#include "graphics/video_device.h"
#include "platform/clock.h"
#include "platform/host_file.h"
#include "platform/sound_library.h"
#include "world/combat/combat_rules.h"
#include "world/types/object_type.h"
#include "world/world.h"

namespace {

// The dialogs a level start or load deletes: the in-game screen and its
// dialogs first, then the main menu's.
constexpr int32_t GameDialogs[] = {700, 800, 900, 1000, 1100, 1200, 1300, 1400};
constexpr int32_t MenuDialogs[] = {100, 200, 300, 400, 500};

// The message box's picture templates, by their names in the script.
constexpr const char *WindowTemplate = "WindowTemplate";
constexpr const char *ButtonATemplate = "ButtonATemplate";
constexpr const char *ButtonPTemplate = "ButtonPTemplate";
constexpr int BOX_ButtonW = 100, BOX_ButtonH = 50;
// The Yes button stands this far left of the No button.
constexpr int BOX_ButtonStep = 110;

// Pictures the bank holds before it must move them. Items keep pointers to
// its pictures, so it never grows past this: a picture beyond it is refused.
constexpr std::size_t SHELL_BankRoom = 4096;

// False (logged) when the bank has no room for another picture.
bool BankHasRoom(const sprite_array &bank) {
  if (bank.Count() < SHELL_BankRoom) return true;
  LogPrint(LOG_Error, "game_shell : the sprite bank is full (%d pictures)", int(SHELL_BankRoom));
  return false;
}

// Longest save name accepted (a plain file name of the save folder).
constexpr std::size_t SHELL_MaxSaveName = 64;

platform::sound_library *Library(audio_system &audio) {
  return audio.Library();
}

// The box's state, owned by item 0x8000.
struct message_box : item_state {
  int32_t Kind = MB_Ok;
  std::unique_ptr<sprite> WindowSprite;
  std::unique_ptr<sprite> ButtonSprite;
  std::unique_ptr<sprite> ButtonActiveSprite;
  int32_t SavedState = RUN_Paused;
  // Gets 1 (OK, Yes) or 0 (No) when the box closes; not owned.
  int *Result = nullptr;
};

message_box *BoxOf(dialog_system &dialogs) {
  dialog_item *box = dialogs.FindItem(MB_Box);
  return box ? StateOf<message_box>(*box) : nullptr;
}

// Closes the open box with the answer: the game resumes when the box
// paused it, the result is written, the box goes and the modal level with
// it.
void CloseBox(dialog_system &dialogs, int answer) {
  message_box *box = BoxOf(dialogs);
  if (!box || box->Kind == -1) return;
  dialogs.SendMessage(MB_Box, MSG_Refresh, 0, 0);
  if (box->Result) *box->Result = answer;
  box->Result = nullptr;
  dialogs.DeleteItem(MB_Box);
  dialogs.PopModal();
}

int MB_Main(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  message_box *box = StateOf<message_box>(*item);
  switch (msg) {
  case MSG_KeyDown:
    if (box && item->Owner && (box->Kind == MB_Ok || box->Kind == MB_YesNo)) {
      int button = 0;
      if (a == SCAN_Escape)
        button = box->Kind == MB_Ok ? MB_OkButton : MB_NoButton;
      else if (a == SCAN_Enter || a == SCAN_Space)
        button = box->Kind == MB_Ok ? MB_OkButton : MB_YesButton;
      if (button) {
        // A box whose buttons have no pictures has no buttons: the key
        // answers for them, so the box never locks the screen.
        if (item->Owner->SendMessage(button, MSG_LButtonUp, 0, 0) == -1)
          CloseBox(*item->Owner, button == MB_NoButton ? 0 : 1);
        return 1;
      }
    }
    break;
  case MSG_Refresh:
    // The game resumes only from the pause the box made: a mission that
    // was won or lost while the box stood open stays so.
    if (box && box->SavedState == RUN_Running)
      if (game_shell *shell = ShellOf(*item))
        if (game_session *session = shell->Session(); session && session->RunState() == RUN_Paused)
          session->SetState(RUN_Running);
    return 0;
  case MSG_Detach:
    if (box) box->Kind = -1;
    item->State.reset();
    break;
  default:
    break;
  }
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int ButtonClose(dialog_item *item, int msg, intptr_t a, intptr_t b, int answer) {
  if (msg == MSG_LButtonUp && item->Owner) CloseBox(*item->Owner, answer);
  return di_ext_button::DefaultWorkFunction(item, msg, a, b);
}

int MB_YesBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return ButtonClose(item, msg, a, b, 1);
}
int MB_NoBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return ButtonClose(item, msg, a, b, 0);
}

bool EndsWithOgg(const std::string &name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char &c : ext)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ogg";
}

// The part of a name after its last backslash or slash.
std::string BaseOf(const char *name) {
  const char *b = std::strrchr(name, '\\');
  const char *s = std::strrchr(name, '/');
  const char *last = b > s ? b : s;
  return last ? last + 1 : name;
}

// The name with its extension (from the first '.') replaced.
std::string WithExtension(const std::string &name, const char *ext) {
  return name.substr(0, name.find('.')) + "." + ext;
}

} // namespace

bool IsPlainSaveName(const char *name) {
  if (!name) return false;
  const std::size_t n = strnlen(name, SHELL_MaxSaveName + 1);
  if (n == 0 || n > SHELL_MaxSaveName) return false;
  bool blank = true;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    if (c != ' ' && c != '.') blank = false;
  }
  // ".", ".." and names of blanks and dots alone name no file of the folder.
  return !blank;
}

// What the dialog items reach of the shell: the bank, the sounds and the
// stretching of templates.
class game_shell::dialog_link : public dialog_shell {
public:
  explicit dialog_link(game_shell &shell) : Shell(shell) {}
  sprite *BankSprite(int index) override { return Shell.BankSprite(index); }
  const sound_record *FindSound(int id) override { return Shell.SoundList.Find(id); }
  std::unique_ptr<sprite> StretchTemplate(const sprite &tpl, int w, int h) override {
    return Shell.StretchTemplate(&tpl, w, h);
  }
  game_shell &Shell;
};

// What the level's trigger actions reach: the session's run state and next
// level, the message boxes and the camera.
class game_shell::mission_link : public mission_front {
public:
  explicit mission_link(game_shell &shell) : Shell(shell) {}
  void SetRunState(int32_t state) override {
    if (game_session *s = Shell.Session()) s->SetState(state);
  }
  void SetNextLevel(const std::string &level) override {
    if (game_session *s = Shell.Session(); s && !s->SetNextLevel(level))
      LogPrint(LOG_Error, "game_shell : the next level's name \"%s\" is too long", level.c_str());
  }
  void ShowMessage(int32_t textIndex) override {
    game_session *s = Shell.Session();
    world *w = s ? s->World() : nullptr;
    const char16_t *text = w ? w->Texts.Get(textIndex) : nullptr;
    if (text) Shell.ShowMessageBox(text, Shell.Uses.Dialogs.NormalFont, MB_Ok, 0, 0, nullptr);
  }
  void MoveCamera(fixed x, fixed y) override {
    dialog_item *item = Shell.Uses.Dialogs.FindItem(SHELL_GameView);
    if (auto *view = dynamic_cast<di_game_view *>(item)) view->MoveCamera(x, y);
  }
  game_shell &Shell;
};

// The running level's textures for the texture effect: a type of the
// texture class picked at random from its library.
class game_shell::texture_link : public texture_source {
public:
  static constexpr uint32_t TEXTURE_ClassMask = 0xFF, TEXTURE_Class = 0x17;
  explicit texture_link(game_shell &shell) : Shell(shell) {}
  const sprite_array *PickTexture() override {
    game_session *s = Shell.Session();
    world *w = s ? s->World() : nullptr;
    object_type *type = w ? w->Types.GetRandomType(TEXTURE_ClassMask, TEXTURE_Class) : nullptr;
    return type ? &type->Frames : nullptr;
  }
  game_shell &Shell;
};

game_shell::game_shell(const shell_services &services)
    : Uses(services), Front(std::make_unique<mission_link>(*this)),
      Minds(std::make_unique<unit_minds>(Front.get())), Textures(std::make_unique<texture_link>(*this)) {
  // Items keep pointers to the bank's pictures: room enough that the bank
  // does not move them as the script fills it.
  Sprites.Sprites.Reserve(SHELL_BankRoom);
}

game_shell::~game_shell() {
  // The items let go of the world before it goes, and of the bank's
  // pictures before the bank does.
  EndSession();
  for (dialog_item *box = Uses.Dialogs.FindItem(MB_Box); box; box = Uses.Dialogs.FindItem(MB_Box))
    Uses.Dialogs.DeleteItem(MB_Box);
  Uses.Dialogs.PurgeDeleted();
  TexturesShown = false;
  if (auto *link = dynamic_cast<dialog_link *>(Uses.Dialogs.GetShell()); link && &link->Shell == this)
    Uses.Dialogs.SetShell(nullptr);
  if (platform::sound_library *lib = Library(Uses.Audio)) {
    if (MusicChannel >= 0) lib->ChannelStop(MusicChannel);
    for (const music_track &t : Music)
      if (t.Sample > 0) lib->SampleUnload(t.Sample);
  }
  SoundList.UnloadSamples();
}

int game_shell::Init() {
  Uses.Dialogs.SetShell(std::make_unique<dialog_link>(*this));
  Uses.Script.RunFile(ProgramPath("data\\scripts\\Interface.lua").c_str());
  Uses.Script.RunString("Shell_Init()");
  LoadMusic("data\\Music");
  return RES_Ok;
}

void game_shell::Tick() {
  if (CurrentSession) CurrentSession->Tick();
  UpdateMusic();
}

const sprite_array *game_shell::PickTexture() {
  return TexturesShown ? Textures->PickTexture() : nullptr;
}

void game_shell::Activate(bool active) {
  if (active && CurrentSession && CurrentSession->World()) CurrentSession->World()->ResetTimer();
}

// ---- the sprite bank

int game_shell::AddSprite(const char *name, int flags) {
  if (!BankHasRoom(Sprites)) return 0;
  const int index = Sprites.Add(name ? name : "", uint8_t(flags), 0, 0, 0, 0, 0x20);
  return index < 0 ? 0 : index;
}

int game_shell::AddSprites(const char *name, int flags, int n) {
  const int first = BankSize();
  const uint32_t stamp = PlatformTimeMs();
  for (int i = 0; i < n && BankHasRoom(Sprites); ++i) {
    const int index = Sprites.Add(name ? name : "", uint8_t(flags), 0, 0, 0, 0, 0);
    if (index < 0) break;
    Sprites[std::size_t(index)].Version = stamp;
  }
  return first;
}

int game_shell::LoadSprites() {
  const std::string archive = ProgramPath("Data.arh");
  return Sprites.LoadBits("shell.spr", archive.c_str(), nullptr, Uses.Video.Graphics);
}

int game_shell::CreateSpriteFromTemplate(int index, int w, int h) {
  std::unique_ptr<sprite> made = StretchTemplate(BankSprite(index), w, h);
  return made ? AdoptSprite(std::move(made)) : 0;
}

int game_shell::CreateSpriteFromSprites(int a, int b, int x, int y) {
  std::unique_ptr<sprite> made = ComposeSprites(BankSprite(a), BankSprite(b), x, y);
  return made ? AdoptSprite(std::move(made)) : 0;
}

int game_shell::AdoptSprite(std::unique_ptr<sprite> made) {
  if (!made || !BankHasRoom(Sprites)) return 0;
  const std::size_t index = Sprites.Count();
  if (!Sprites.Sprites.PushBack(std::move(*made))) return 0;
  return int(index);
}

sprite *game_shell::BankSprite(int index) {
  if (index <= 0 || std::size_t(index) >= Sprites.Count()) return nullptr;
  return &Sprites[std::size_t(index)];
}

int game_shell::BankSize() const {
  return int(Sprites.Count());
}

std::unique_ptr<sprite> game_shell::StretchTemplate(const sprite *tpl, int w, int h) {
  if (!tpl) return nullptr;
  const int tw = tpl->Width / 3, th = tpl->Height / 3;
  w = std::max(w, 2 * tw);
  h = std::max(h, 2 * th);
  auto out = std::make_unique<sprite>();
  const uint8_t flags = uint8_t(tpl->Flags & ~SPR_Rle);
  out->Init("", w, h, 0, 0, flags, tpl->PackedKey(), false);
  const int bpp = (tpl->Flags & SPR_Alpha) ? 3 : 2;
  if (!out->AllocBitData(std::size_t(w) * bpp * h + 2)) return nullptr;
  out->Version = PlatformTimeMs();
  uint8_t *pixels = out->Data.get();
  const int pitch = w * bpp;
  // One band of rows: the left corner, the edge repeated, the right corner.
  auto band = [&](int y, int top, int rows) {
    tpl->BlitRect(0, y, 0, top, tw, top + rows, pixels, pitch, w, h, flags, 255);
    for (int x = tw; x < w - tw; x += std::max(tw, 1)) {
      const int cols = std::min(tw, w - tw - x);
      tpl->BlitRect(x, y, tw, top, tw + cols, top + rows, pixels, pitch, w, h, flags, 255);
    }
    tpl->BlitRect(w - tw, y, 2 * tw, top, 3 * tw, top + rows, pixels, pitch, w, h, flags, 255);
  };
  band(0, 0, th);
  int y = th;
  for (; y < h - th; y += std::max(th, 1))
    band(y, th, std::min(th, h - th - y));
  band(h - th, 2 * th, th);
  return out;
}

std::unique_ptr<sprite> game_shell::ComposeSprites(const sprite *a, const sprite *b, int x, int y) {
  if (!a) return nullptr;
  auto out = std::make_unique<sprite>();
  const uint8_t flags = uint8_t(a->Flags & ~SPR_Rle);
  out->Init("", a->Width, a->Height, 0, 0, flags, a->PackedKey(), false);
  const int bpp = (flags & SPR_Alpha) ? 3 : 2;
  if (!out->AllocBitData(std::size_t(a->Width) * bpp * a->Height + 2)) return nullptr;
  out->RaiseVersion();
  const int pitch = a->Width * bpp;
  a->Blit(0, 0, out->Data.get(), pitch, a->Width, a->Height, flags, 255);
  if (b && b->Data) b->Blit(x, y, out->Data.get(), pitch, a->Width, a->Height, flags, 255);
  return out;
}

// ---- sounds and music

int game_shell::AddSound(const char *name, int category) {
  return SoundList.Add(name ? name : "", category);
}

int game_shell::LoadSounds() {
  return SoundList.LoadSamples(Uses.ProgramFolder);
}

int game_shell::PlaySound(int id) {
  const sound_record *r = SoundList.Find(id);
  platform::sound_library *lib = Library(Uses.Audio);
  if (!r || !lib) return 0;
  return lib->SamplePlayEx(r->Sample, 0, SESSION_EffectGroup, 1, 100, Uses.Config.SoundVolume, 0, 50);
}

int game_shell::PlayMusic(int id) {
  const sound_record *r = SoundList.Find(id);
  return r ? Uses.Audio.PlayMusic(r, SESSION_MusicGroup, true) : 0;
}

void game_shell::LoadMusic(const char *folder) {
  platform::sound_library *lib = Library(Uses.Audio);
  if (lib) {
    if (MusicChannel >= 0) lib->ChannelStop(MusicChannel);
    for (const music_track &t : Music)
      if (t.Sample > 0) lib->SampleUnload(t.Sample);
  }
  Music.clear();
  MusicTrack = 0;
  MusicChannel = -1;
  const std::string dir = ProgramPath(folder ? folder : "");
  std::vector<std::string> names;
  platform::HostListDirectory(dir.c_str(), &names);
  // The host lists a folder in no set order: the tracks go by name.
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    if (!EndsWithOgg(name)) continue;
    if (name.size() >= sound_record::AUDIO_NameSize) {
      LogPrint(LOG_Error, "game_shell::LoadMusic : \"%s\" : the name is too long; skipped", name.c_str());
      continue;
    }
    music_track t;
    t.Name = name;
    t.Sample = lib ? lib->SampleLoadFile((dir + "/" + name).c_str(), 0) : -1;
    Music.push_back(t);
  }
  if (!Music.empty()) MusicTrack = int32_t(PlatformTimeMs() % uint32_t(Music.size()));
}

void game_shell::UpdateMusic() {
  platform::sound_library *lib = Library(Uses.Audio);
  if (MusicChannel >= 0) {
    const int status = lib ? lib->ChannelStatus(MusicChannel) : platform::SOUND_StatusEnded;
    if (status != platform::SOUND_StatusPlaying && status != platform::SOUND_StatusPaused) MusicChannel = -1;
    return;
  }
  if (Music.empty()) return;
  if (std::size_t(MusicTrack) >= Music.size()) {
    MusicTrack = 0;
    return;
  }
  const music_track &t = Music[std::size_t(MusicTrack)];
  if (t.Sample >= 0 && lib)
    MusicChannel = lib->SamplePlayEx(t.Sample, 0, SESSION_MusicGroup, 1, 100, Uses.Config.MusicVolume, 0, 50);
  ++MusicTrack;
}

// ---- fonts

int game_shell::LoadFont(const char *name, int spacing, int lineHeight) {
  if (!name || !*name) return RES_Fail;
  // A font asked for again is the one built before: a level that loads its
  // fonts at each start does not pile them up.
  for (const loaded_font &f : FontNames)
    if (f.Name == name && Uses.Fonts.Find(f.ID)) return f.ID;
  int id = 1;
  while (Uses.Fonts.Find(id))
    ++id;
  font made;
  made.ID = id;
  const std::string compiled = WithExtension(BaseOf(name), "fnt");
  const std::string archive = ProgramPath("Data.arh");
  const std::string diskName = ProgramPath(compiled.c_str());
  if (made.LoadFile(diskName.c_str(), archive.c_str(), Uses.Video.Graphics.Progress) != RES_Ok &&
      made.LoadFile(compiled.c_str(), archive.c_str(), Uses.Video.Graphics.Progress) != RES_Ok) {
    made = font();
    made.ID = id;
    made.LineHeight = lineHeight;
    made.Spacing = spacing;
    const std::string image = ProgramPath(name);
    if (made.LoadGlyphImage(image.c_str(), nullptr, Uses.Video.Graphics.Images) != RES_Ok ||
        made.LoadCharMap(WithExtension(image, "txt").c_str(), nullptr) != RES_Ok) {
      LogPrint(LOG_Error, "game_shell::LoadFont : \"%s\" cannot be built", name);
      return RES_Fail;
    }
    // For the next start; the archive is rewritten whole or not at all.
    if (made.SaveFile(compiled.c_str(), archive.c_str(), Uses.Video.Graphics.Progress) != RES_Ok)
      LogPrint(LOG_Error, "game_shell::LoadFont : \"%s\" is not stored in Data.arh", compiled.c_str());
  }
  made.ID = id;
  Uses.Fonts.PushBack(made);
  FontNames.push_back({name, id});
  return id;
}

// ---- message boxes

int game_shell::ShowMessageBox(const char16_t *text, font *f, int kind, int minW, int minH, int *result) {
  dialog_system &dialogs = Uses.Dialogs;
  // One box at a time: a box still open is answered No and goes first.
  if (message_box *open = BoxOf(dialogs); open && open->Kind != -1) CloseBox(dialogs, 0);
  sprite *windowTpl = BankSprite(Uses.Script.NameToSprite(WindowTemplate));
  sprite *activeTpl = BankSprite(Uses.Script.NameToSprite(ButtonATemplate));
  sprite *pushTpl = BankSprite(Uses.Script.NameToSprite(ButtonPTemplate));
  const int tw = windowTpl ? windowTpl->Width / 3 : 0, th = windowTpl ? windowTpl->Height / 3 : 0;
  int textW = 0, textH = 0;
  if (text && f) MeasureString(text, f, &textW, &textH);

  dialog_item *item = dialogs.CreateItem(MB_Box, 0, 0, 0, 0);
  if (!item) return RES_Ok;
  auto record = std::make_unique<message_box>();
  message_box &box = *record;
  box.Kind = kind;
  box.SavedState = CurrentSession ? CurrentSession->RunState() : RUN_Paused;
  box.Result = result;
  item->State = std::move(record);
  item->SetWorkFunction(MB_Main);
  box.ButtonSprite = StretchTemplate(pushTpl, BOX_ButtonW, BOX_ButtonH);
  box.ButtonActiveSprite = StretchTemplate(activeTpl, BOX_ButtonW, BOX_ButtonH);

  const int screenW = Uses.Video.Width, screenH = Uses.Video.Height;
  int W = 0, H = 0, X = 0, Y = 0;
  if (kind == MB_YesNo) {
    W = std::max(2 * tw + std::max(textW, 2 * tw + 200), minW);
    H = std::max(textH + 3 * th + BOX_ButtonH, minH);
    X = (screenW - W) / 2;
    Y = (screenH - H - 192) / 2;
  } else {
    W = std::max(std::max(textW, 100) + 2 * tw, minW);
    H = std::max(textH + 2 * th + BOX_ButtonH, minH);
    X = (screenW - W) / 2;
    Y = (screenH - H - 160) / 2;
  }
  box.WindowSprite = StretchTemplate(windowTpl, W, H);
  if (box.WindowSprite) {
    dialogs.CreateStaticFromSprite(MB_Window, MB_Box, X, Y, 0, box.WindowSprite.get());
    if (text && f)
      DrawStringToSprite(((W - 2 * tw) / 2) + tw - textW / 2,
                         ((H - 2 * th - BOX_ButtonH) / 2) + th - textH / 2, text, f, box.WindowSprite.get());
  }
  auto button = [&](int id, int x, int caption, work_function fn) {
    di_ext_button *b =
        dialogs.CreateExtButtonFromSprites(id, MB_Box, x, Y + H - th - BOX_ButtonH, 0, box.ButtonSprite.get(),
                                           box.ButtonActiveSprite.get(), box.ButtonActiveSprite.get());
    if (!b) return;
    b->SetWorkFunction(fn);
    b->SetCaption(f, Uses.Texts.Get(caption), 0, 0);
  };
  if (kind == MB_Ok) {
    button(MB_OkButton, X + (W - BOX_ButtonW) / 2, SHELL_TextOk, MB_YesBT);
  } else if (kind == MB_YesNo) {
    const int yesX = X + (W - 2 * BOX_ButtonW - 10) / 2;
    button(MB_YesButton, yesX, SHELL_TextYes, MB_YesBT);
    button(MB_NoButton, yesX + BOX_ButtonStep, SHELL_TextNo, MB_NoBT);
  }
  dialogs.PushModal(MB_Box);
  dialogs.ActivateDialog(MB_Box, true);
  dialogs.SetFocus(MB_Box);
  dialogs.SetModal(MB_Box);
  if (CurrentSession) CurrentSession->SetState(RUN_Paused);
  return RES_Ok;
}

int game_shell::ShowVictory(int *result) {
  world *w = CurrentSession ? CurrentSession->World() : nullptr;
  if (w) w->ResetCounters();
  const char16_t *format = Uses.Texts.Get(SHELL_TextVictory);
  const std::u16string text = VictoryText(format ? format : u"", w ? w->PlayTime : 0);
  return ShowMessageBox(text.c_str(), Uses.Dialogs.NormalFont, MB_Ok, 400, 180, result);
}

std::u16string game_shell::VictoryText(const char16_t *format, int32_t playTimeMs) {
  const int32_t t = std::max<int32_t>(playTimeMs, 0);
  return FormatUtf16(1024, format, int(t / 3600000), int((t % 3600000) / 60000), int((t % 60000) / 1000));
}

// ---- the flows

std::string game_shell::ProgramPath(const char *name) const {
  if (Uses.ProgramFolder.empty()) return name ? name : "";
  return Uses.ProgramFolder + "/" + (name ? name : "");
}

std::string game_shell::SavePath(const char *fileName) const {
  return ProgramPath("save") + "/" + fileName;
}

int game_shell::HintIndex(int r) {
  return SHELL_FirstHint + (r % SHELL_HintCount);
}

void game_shell::ShowLoadingScreen() {
  dialog_system &dialogs = Uses.Dialogs;
  if (platform::sound_library *lib = Library(Uses.Audio)) lib->ChannelGroupStop(SESSION_EffectGroup);
  dialogs.ShowCursor(false);
  ReleaseGameScreen();
  for (int32_t id : MenuDialogs)
    while (dialogs.DeleteItem(id) == RES_Ok) {
    }
  if (++random_index >= 256) random_index = 0;
  const int r = random_table[random_index] & 0xFF;
  if (auto *hint = dynamic_cast<di_text *>(dialogs.FindItem(SHELL_HintText))) {
    hint->SetText(Uses.Texts.Get(HintIndex(r)));
    dialogs.ShowItem(SHELL_HintText, true);
  }
}

void game_shell::ReleaseGameScreen() {
  dialog_system &dialogs = Uses.Dialogs;
  for (int32_t id : GameDialogs)
    while (dialogs.DeleteItem(id) == RES_Ok) {
    }
  while (dialogs.DeleteItem(SHELL_GameView) == RES_Ok) {
  }
  // Every item detaches now and lets go of what it holds of the world.
  dialogs.PurgeDeleted();
}

std::unique_ptr<world> game_shell::NewWorld() {
  auto w = std::make_unique<world>(
      world_services{Uses.Timers, &Uses.Script, &Uses.Audio, Minds.get(), Uses.Video.Graphics});
  w->Folder = ProgramPath("data\\worlds");
  return w;
}

void game_shell::StartProgress() {
  Uses.Progress.Reset();
  Uses.Progress.Enabled = 1;
}

void game_shell::AddGameView(const saved_view *view) {
  world *w = CurrentSession ? CurrentSession->World() : nullptr;
  if (!w) return;
  di_game_view proto(w, view ? view->CameraX : fixed(), view ? view->CameraY : fixed(),
                     view ? view->CameraZ : fixed());
  proto.Place(SHELL_GameView, SHELL_GameDialog, 0, 0, IF_Visible);
  proto.W = Uses.Video.Width;
  proto.H = std::max(Uses.Video.Height - 192, 0);
  Uses.Dialogs.AddItem(proto);
}

void game_shell::FinishLoading() {
  Uses.Progress.Enabled = 0;
  Uses.Dialogs.ShowCursor(true);
  Uses.Dialogs.ShowItem(SHELL_HintText, false);
  TexturesShown = true;
}

int game_shell::LoadFailed(const char *what) {
  LogPrint(LOG_Error, "game_shell : %s does not load; back to the main menu", what ? what : "(null)");
  Uses.Progress.Enabled = 0;
  EndSession();
  Uses.Dialogs.ShowCursor(true);
  Uses.Dialogs.ShowItem(SHELL_HintText, false);
  Uses.Script.RunString("Shell_MainMenu()");
  ShowMessageBox(Uses.Texts.Get(SHELL_TextLoadFailed), Uses.Dialogs.NormalFont, MB_Ok, 0, 0, nullptr);
  return RES_Fail;
}

int game_shell::StartLevel(const char *levelFile) {
  ReleaseGameScreen();
  EndSession();
  CurrentSession = std::make_unique<game_session>(&Uses.Audio);
  if (LoadLevel(levelFile) != RES_Ok) return RES_Fail;
  CurrentSession->SetState(RUN_Running);
  return RES_Ok;
}

int game_shell::LoadLevel(const char *levelFile) {
  if (!CurrentSession) CurrentSession = std::make_unique<game_session>(&Uses.Audio);
  ShowLoadingScreen();
  // The old world goes before the new one is made.
  TexturesShown = false;
  CurrentSession->DestroyWorld();
  Uses.Script.ClearThread();
  CurrentSession->SetState(RUN_Paused);
  CurrentSession->SetNextLevel("");
  CurrentSession->SavedView.Clear();
  CurrentSession->SetWorld(NewWorld());
  StartProgress();
  if (!levelFile || CurrentSession->World()->LoadLevel(levelFile) != RES_Ok) return LoadFailed(levelFile);
  AddGameView(nullptr);
  Uses.Script.RunString("Dlg_Game()");
  FinishLoading();
  return RES_Ok;
}

int game_shell::StartNextLevel() {
  if (!CurrentSession || CurrentSession->NextLevel().empty()) return RES_Fail;
  const std::string next = CurrentSession->NextLevel();
  if (LoadLevel(next.c_str()) != RES_Ok) return RES_Fail;
  CurrentSession->SetState(RUN_Running);
  return RES_Ok;
}

int game_shell::LoadGame(const char *fileName) {
  if (!IsPlainSaveName(fileName)) {
    LogPrint(LOG_Error, "game_shell::LoadGame : not a plain save name");
    return RES_Fail;
  }
  const std::string path = SavePath(fileName);
  bool isDir = false;
  if (!platform::HostExists(path.c_str(), &isDir) || isDir) {
    LogPrint(LOG_Error, "game_shell::LoadGame : %s : no such save", fileName);
    return RES_Fail;
  }
  // Read ahead into a world of its own: a file that cannot be read leaves
  // the running game as it is.
  std::unique_ptr<world> loaded = NewWorld();
  saved_view view;
  if (game_session::ReadAhead(path, ProgramPath("data\\worlds"), *loaded, view) != RES_Ok) {
    LogPrint(LOG_Error, "game_shell::LoadGame : %s is not a save game of this program", fileName);
    return RES_Fail;
  }
  ShowLoadingScreen();
  EndSession();
  CurrentSession = std::make_unique<game_session>(&Uses.Audio);
  CurrentSession->SetWorld(std::move(loaded));
  CurrentSession->SavedView = view;
  StartProgress();
  if (CurrentSession->World()->FinishSaved(fileName, nullptr) != RES_Ok) return LoadFailed(fileName);
  AddGameView(&CurrentSession->SavedView);
  Uses.Script.RunString("Dlg_Game()");
  CurrentSession->SetState(RUN_Running);
  Uses.Progress.Enabled = 0;
  if (game_controller *controller = ControllerOf(Uses.Dialogs)) {
    const saved_view &v = CurrentSession->SavedView;
    saved_selection saved;
    for (int g = 0; g < saved_view::VIEW_Groups; ++g)
      for (int32_t id : v.SavedGroups[g])
        if (id) saved.Groups[std::size_t(g)].push_back(id);
    for (int32_t id : v.SavedSelection)
      if (id) saved.Selection.push_back(id);
    controller->RestoreGroups(saved);
  }
  FinishLoading();
  return RES_Ok;
}

int game_shell::SaveGame(const char *fileName) {
  if (!IsPlainSaveName(fileName)) {
    LogPrint(LOG_Error, "game_shell::SaveGame : not a plain save name; nothing written");
    return RES_Fail;
  }
  world *w = CurrentSession ? CurrentSession->World() : nullptr;
  if (!w) return RES_Fail;
  saved_view &view = CurrentSession->SavedView;
  view.Clear();
  view.CameraX = w->CameraX;
  view.CameraY = w->CameraY;
  view.CameraZ = w->CameraZ;
  if (game_controller *controller = ControllerOf(Uses.Dialogs)) {
    const saved_selection saved = controller->SavedGroups();
    auto fill = [w](const std::vector<int32_t> &ids, int32_t(&out)[saved_view::VIEW_GroupSize]) {
      int n = 0;
      for (int32_t id : ids) {
        if (n == saved_view::VIEW_GroupSize) break;
        if (!IsDead(w->Objects.GetObject(id))) out[n++] = id;
      }
    };
    for (int g = 0; g < saved_view::VIEW_Groups; ++g)
      fill(saved.Groups[std::size_t(g)], view.SavedGroups[g]);
    fill(saved.Selection, view.SavedSelection);
  }
  const std::string folder = ProgramPath("save");
  bool isDir = false;
  if (!platform::HostExists(folder.c_str(), &isDir) && !platform::HostMakeDirectory(folder.c_str())) {
    LogPrint(LOG_Error, "game_shell::SaveGame : the save folder cannot be made");
    return RES_Fail;
  }
  return CurrentSession->Save(SavePath(fileName)) == RES_Ok ? RES_Ok : RES_Fail;
}

void game_shell::EndSession() {
  ReleaseGameScreen();
  TexturesShown = false;
  if (CurrentSession) {
    CurrentSession.reset();
    // The level script's thread goes with its world.
    Uses.Script.ClearThread();
  }
}

game_shell *ShellOf(const dialog_item &item) {
  if (!item.Owner) return nullptr;
  auto *link = dynamic_cast<game_shell::dialog_link *>(item.Owner->GetShell());
  return link ? &link->Shell : nullptr;
}

void AddShellWorkFunctions(work_function_table &table) {
  table.Add("MB_Main", MB_Main, DLG_Item);
  table.Add("MB_YesBT", MB_YesBT, DLG_ExtButton);
  table.Add("MB_NoBT", MB_NoBT, DLG_ExtButton);
}
