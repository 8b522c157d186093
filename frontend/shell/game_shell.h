#pragma once
// The front-end's root object. The application object makes the one shell
// after its services are up, hands it those services by reference and owns
// it (as its app_shell) until shutdown. The shell owns the sprite bank
// (every picture of the menus and the in-game interface, addressed by index
// from the interface script; index 0 is no picture), its named sounds, the
// music and its player, and the running game_session. It runs the
// interface script at start-up, ticks the session and the music every
// main-loop pass, loads fonts, shows the modal message boxes and runs the
// level start, load and save flows.
//
// Folders: every file name the shell opens is named from the program
// folder it was given ("data\worlds", "save", "data\Music",
// "data\scripts\Interface.lua") and resolved through the platform's path
// resolver; the shell never changes the process's current directory.
//
// Reaching it from a dialog item's work function: ShellOf(item).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sound_list.h"
#include "frontend/app_shell.h"
#include "frontend/session/game_session.h"
#include "graphics/sprites/sprite_array.h"

class game_shell;
class dialog_item;
game_shell *ShellOf(const dialog_item &item);

class audio_system;
class config;
class dialog_item;
class dialog_system;
class font;
class font_list;
class input_system;
class progress_indicator;
class script_interpreter;
class sprite;
class text_table;
class timer_list;
class unit_minds;
class video_device;
class work_function_table;
class world;
namespace platform {
class main_window;
}

// What the shell uses of the program, all owned by the application object
// (or a test's fixture) and outliving the shell.
struct shell_services {
  dialog_system &Dialogs;
  script_interpreter &Script;
  video_device &Video;
  audio_system &Audio;
  font_list &Fonts;
  const text_table &Texts; // the interface texts
  config &Config;          // the volumes; the options' sliders write them
  progress_indicator &Progress;
  input_system &Input;
  timer_list &Timers; // the worlds' clocks are made in it
  // The program folder (a host path, no trailing separator); the data,
  // save and music folders are below it.
  std::string ProgramFolder;
  // The main window, which the menus' exits close; null where nothing is to
  // be closed.
  platform::main_window *Window = nullptr;
};
// The shell's millisecond clock is the platform's (PlatformTimeMs), which a
// test fakes with platform::fake_clock.

// Item ids of a message box.
enum : int32_t {
  MB_Box = 0x8000,
  MB_Window = 0x8001,
  MB_OkButton = 0x8002,
  MB_YesButton = 0x8003,
  MB_NoButton = 0x8004,
};
// Kinds of message box.
enum : int32_t {
  MB_Ok = 0,
  MB_YesNo = 4,
};

// Dialog ids the flows rely on (the interface script makes the items).
enum : int32_t {
  SHELL_HintText = 50,
  SHELL_GameDialog = 700,
  SHELL_GameView = 701,
};
// Text-table entries of the shell.
enum : int32_t {
  SHELL_TextYes = 5,
  SHELL_TextNo = 6,
  SHELL_TextOk = 7,
  SHELL_TextVictory = 380,
  SHELL_TextLoadFailed = 381,
  SHELL_FirstHint = 390,
  SHELL_HintCount = 9,
};

// The fixed name of quick save and quick load.
inline constexpr const char *SHELL_QuickSave = "QuickSave.sav";

class game_shell : public app_shell {
public:
  explicit game_shell(const shell_services &services);
  // The in-game items release what they hold of the world first, then the
  // session and its world go, the samples, the sounds and the bank.
  ~game_shell() override;
  game_shell(const game_shell &) = delete;
  game_shell &operator=(const game_shell &) = delete;

  // Installs the shell into the dialog system, runs
  // data\scripts\Interface.lua and "Shell_Init()", then loads the music of
  // data\Music. Always RES_Ok (script errors are the script's, logged).
  int Init();
  // app_shell: the session's tick, then the music.
  void Tick() override;
  // Becoming active restarts the running world's clock (time spent away is
  // not world time).
  void Activate(bool active) override;
  // The texture effect's textures: a texture type of the running level,
  // once its loading is finished; none before and after.
  const sprite_array *PickTexture() override;

  // The sprite bank. The creating calls answer the new index, 0 on failure.
  // A descriptor-only sprite: its pixels come from the bits file later.
  int AddSprite(const char *name, int flags);
  // n descriptor-only sprites of one source; the index of the first (the
  // bank's size before the call, also for n <= 0).
  int AddSprites(const char *name, int flags, int n);
  // Builds "shell.spr" of Data.arh when missing or stale, then reads it.
  int LoadSprites();
  int CreateSpriteFromTemplate(int index, int w, int h);
  int CreateSpriteFromSprites(int a, int b, int x, int y);
  // Appends a picture made by the program to the bank: its index, 0 when
  // the bank cannot grow.
  int AdoptSprite(std::unique_ptr<sprite> made);
  // The bank's sprite of the index; null for 0 and outside the bank.
  sprite *BankSprite(int index);
  int BankSize() const;

  // The shell's sounds: the new id; RES_Ok or RES_Fail; the channel (0 for
  // an id without a sound: nothing plays).
  int AddSound(const char *name, int category);
  int LoadSounds();
  int PlaySound(int id);
  int PlayMusic(int id);
  sound_list &Sounds() { return SoundList; }

  // The font id (the smallest from 1 not taken), or RES_Fail. The compiled
  // font "<base>.fnt" (disk, then Data.arh) is used when it loads; else the
  // font is built from the glyph image and its character map (".txt") and
  // stored in Data.arh through the archive's atomic rewrite.
  int LoadFont(const char *name, int spacing, int lineHeight);

  // Every ".ogg" of the folder (a program name like "data\Music"), starting
  // at the track the clock picks; UpdateMusic plays them in turn with one
  // silent pass between tracks.
  void LoadMusic(const char *folder);
  void UpdateMusic();
  // The music list as the player sees it.
  std::size_t MusicCount() const { return Music.size(); }
  int32_t NextTrack() const { return MusicTrack; }
  int32_t MusicChannelNow() const { return MusicChannel; }

  // A w x h picture from a template cut into 3 x 3 parts; null for a null
  // template.
  std::unique_ptr<sprite> StretchTemplate(const sprite *tpl, int w, int h);
  // a with b drawn over it at (x, y); null for a null a.
  std::unique_ptr<sprite> ComposeSprites(const sprite *a, const sprite *b, int x, int y);

  // A modal box of the kind (MB_Ok or MB_YesNo) with the text, at least
  // minW x minH; *result gets 1 (OK, Yes) or 0 (No) when it closes (result
  // may be null and must outlive the box). The game pauses while it is
  // open. RES_Ok.
  int ShowMessageBox(const char16_t *text, font *f, int kind, int minW, int minH, int *result);
  // The victory box with the play time. RES_Ok.
  int ShowVictory(int *result);

  // The flows. Level files are names in data\worlds, save names plain file
  // names in save. RES_Ok, or RES_Fail (the game is then not running: a
  // failed load returns to the main menu with a message).
  int StartLevel(const char *levelFile);
  int LoadLevel(const char *levelFile);
  int LoadGame(const char *fileName);
  int SaveGame(const char *fileName);
  int QuickSave() { return SaveGame(SHELL_QuickSave); }
  int QuickLoad() { return LoadGame(SHELL_QuickSave); }
  // The victory answer: the old world goes (after the in-game screen let
  // go of it), the next level starts; RES_Fail (back to the menu) when
  // there is none or it fails to load.
  int StartNextLevel();
  // Leaves the game for the main menu: the in-game screen goes, then the
  // session and its world.
  void EndSession();

  // The running game; null before the first level start or game load.
  game_session *Session() { return CurrentSession.get(); }

  // The host path of a program name below the program folder.
  std::string ProgramPath(const char *name) const;

  const shell_services &Services() const { return Uses; }

  // The hint text entry shown for a random byte r (0..255).
  static int HintIndex(int r);
  // The victory text: the format with hours, minutes and seconds.
  static std::u16string VictoryText(const char16_t *format, int32_t playTimeMs);

private:
  friend game_shell *ShellOf(const dialog_item &item);
  class dialog_link;
  class mission_link;
  class texture_link;
  struct music_track {
    std::string Name;
    int Sample = -1;
  };
  struct loaded_font {
    std::string Name;
    int ID;
  };

  // The host path of a save name.
  std::string SavePath(const char *fileName) const;
  // The loading screen: effect sounds stopped, cursor hidden, the in-game
  // and main-menu dialogs gone, the hint shown.
  void ShowLoadingScreen();
  // The in-game dialogs are deleted and purged: their items have let go of
  // the world.
  void ReleaseGameScreen();
  // A world for the session: the shell's services, unit control with the
  // shell as the mission's front, the level folder data\worlds.
  std::unique_ptr<world> NewWorld();
  void StartProgress();
  // Item 701 on the session's world, at the view's camera (or the origin).
  void AddGameView(const saved_view *view);
  void FinishLoading();
  // A load that failed: the partial world goes, the main menu comes back
  // with a message; RES_Fail.
  int LoadFailed(const char *what);

  shell_services Uses;
  sprite_array Sprites;
  sound_list SoundList;
  std::vector<music_track> Music;
  std::vector<loaded_font> FontNames;
  int32_t MusicTrack = 0;
  int32_t MusicChannel = -1;
  std::unique_ptr<mission_link> Front;
  // The control of every unit of the session's worlds, with the shell as
  // their mission's front.
  std::unique_ptr<unit_minds> Minds;
  std::unique_ptr<texture_link> Textures;
  // Whether the running level's textures are shown (from the end of its
  // loading until its world goes).
  bool TexturesShown = false;
  std::unique_ptr<game_session> CurrentSession;
};

// A save name the shell accepts: a plain file name of the save folder (no
// path separator, drive or stream colon, control character; not blank,
// "." or ".."; at most 64 bytes).
bool IsPlainSaveName(const char *name);

// The game shell that owns the item's dialog system; null when the item has
// no owner or no shell is installed there.
game_shell *ShellOf(const dialog_item &item);

// Adds MB_Main, MB_YesBT and MB_NoBT to the dialog system's table.
void AddShellWorkFunctions(work_function_table &table);
