#include "frontend/shell/game_shell.h"

#include "control/behaviours/mission_front.h"
#include "dialogs/dialog_system.h"
#include "engine/result.h"
#include "graphics/effects/texture_source.h"
#include "graphics/sprites/sprite.h"
#include "platform/clock.h"
#include "world/world.h"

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
    if (game_session *s = Shell.Session()) s->SetNextLevel(level);
  }
  void ShowMessage(int32_t) override {}
  void MoveCamera(fixed, fixed) override {}
  game_shell &Shell;
};

// The running level's textures for the texture effect.
class game_shell::texture_link : public texture_source {
public:
  explicit texture_link(game_shell &shell) : Shell(shell) {}
  const sprite_array *PickTexture() override { return nullptr; }
  game_shell &Shell;
};

game_shell::game_shell(const shell_services &services)
    : Uses(services), Front(std::make_unique<mission_link>(*this)),
      Textures(std::make_unique<texture_link>(*this)) {}

game_shell::~game_shell() {
  EndSession();
  if (Uses.Dialogs.GetShell() && dynamic_cast<dialog_link *>(Uses.Dialogs.GetShell()) &&
      &static_cast<dialog_link *>(Uses.Dialogs.GetShell())->Shell == this)
    Uses.Dialogs.SetShell(nullptr);
}

int game_shell::Init() {
  Uses.Dialogs.SetShell(std::make_unique<dialog_link>(*this));
  return RES_Ok;
}

void game_shell::Tick() {
  if (CurrentSession) CurrentSession->Tick();
  UpdateMusic();
}

void game_shell::Activate(bool active) {
  if (active && CurrentSession && CurrentSession->World()) CurrentSession->World()->ResetTimer();
}

int game_shell::AddSprite(const char *, int) {
  return 0;
}
int game_shell::AddSprites(const char *, int, int) {
  return BankSize();
}
int game_shell::LoadSprites() {
  return RES_Fail;
}
int game_shell::CreateSpriteFromTemplate(int, int, int) {
  return 0;
}
int game_shell::CreateSpriteFromSprites(int, int, int, int) {
  return 0;
}

sprite *game_shell::BankSprite(int index) {
  if (index <= 0 || std::size_t(index) >= Sprites.Count()) return nullptr;
  return &Sprites[std::size_t(index)];
}

int game_shell::BankSize() const {
  return int(Sprites.Count());
}

int game_shell::AddSound(const char *name, int category) {
  return SoundList.Add(name, category);
}
int game_shell::LoadSounds() {
  return SoundList.LoadSamples();
}
int game_shell::PlaySound(int) {
  return 0;
}
int game_shell::PlayMusic(int) {
  return 0;
}
int game_shell::LoadFont(const char *, int, int) {
  return RES_Fail;
}
void game_shell::LoadMusic(const char *) {}
void game_shell::UpdateMusic() {}
std::unique_ptr<sprite> game_shell::StretchTemplate(const sprite *, int, int) {
  return nullptr;
}
std::unique_ptr<sprite> game_shell::ComposeSprites(const sprite *, const sprite *, int, int) {
  return nullptr;
}
int game_shell::ShowMessageBox(const char16_t *, font *, int, int, int, int *) {
  return RES_Ok;
}
int game_shell::ShowVictory(int *) {
  return RES_Ok;
}
int game_shell::StartLevel(const char *) {
  return RES_Fail;
}
int game_shell::LoadLevel(const char *) {
  return RES_Fail;
}
int game_shell::LoadGame(const char *) {
  return RES_Fail;
}
int game_shell::SaveGame(const char *) {
  return RES_Fail;
}
int game_shell::StartNextLevel() {
  return RES_Fail;
}

void game_shell::EndSession() {
  CurrentSession.reset();
}

std::string game_shell::ProgramPath(const char *name) const {
  return Uses.ProgramFolder + "/" + name;
}

game_shell *ShellOf(const dialog_item &item) {
  if (!item.Owner) return nullptr;
  auto *link = dynamic_cast<game_shell::dialog_link *>(item.Owner->GetShell());
  return link ? &link->Shell : nullptr;
}

void AddShellWorkFunctions(work_function_table &) {}
