#pragma once
// The work functions of the menus the interface script builds: the main
// menu (MM_), the in-game menu (GM_) and the controls in their dialogs
// (SYS_: the save-file list and the sliders). The windows turn hotkeys
// into presses of their buttons; the buttons move between dialogs on the
// dialog system's modal stack, load, save, delete and restart games and
// leave the game. Everything else an item does comes from the default work
// function of its class.
//
// Every function reaches the shell, its session and world only through
// ShellOf(item) and does nothing of that part without one. The program's
// own state (confirmation answers, the list, the sliders) is kept in the
// item's State; Params stays the script's number.
#include <cstdint>

#include "dialogs/work_function.h"

class work_function_table;

// The dialogs the menus open (the script makes them under these ids).
enum : int32_t {
  MENU_Main = 100,
  MENU_Game = 200,
  MENU_Load = 300,
  MENU_Options = 400,
  MENU_Credits = 500,
  MENU_InGame = 700,
  MENU_GameMenu = 800,
  MENU_GameLoad = 900,
  MENU_GameSave = 1000,
  MENU_GameOptions = 1100,
  MENU_GameExit = 1200,
  MENU_LastInGame = 1400, // the in-game dialogs are 700, 800, ... 1400
};

// The interface texts of the menus' message boxes.
enum : int32_t {
  MENU_TextNotFound = 1,
  MENU_TextOverwrite = 2,
  MENU_TextDelete = 3,
  MENU_TextExit = 4,
  MENU_TextLoadFailed = 381, // the shell's
  MENU_TextSaveFailed = 81,
  MENU_TextNameTooLong = 82,
  MENU_TextBadName = 83,
  MENU_TextDeleteFailed = 84,
  MENU_TextVideoLabel = 9, // 9 to 13: the video slider's labels
};

// The longest save file name the menus hand on, ".sav" included: the
// shell's temporary file beside it (".new" more) must still fit a 255-byte
// file name.
constexpr std::size_t MENU_MaxFileName = 251;

// Two clicks on one entry of the file list at most this far apart confirm
// it as Enter does.
constexpr uint32_t MENU_DoubleClickMs = 250;

// Adds every MM_, GM_ and SYS_ function under its name.
void AddMenuWorkFunctions(work_function_table &table);

// The windows.
int MM_Main(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_Game(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_Load(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_Options(dialog_item *item, int msg, intptr_t a, intptr_t b); // also MM_Credits
int GM_Main(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_Load(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_Save(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_Exit(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_Options(dialog_item *item, int msg, intptr_t a, intptr_t b);

// The buttons (extended buttons).
int MM_GameBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_OptionsBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_CreditsBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_ExitToOSBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_NewGameBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_LoadGameBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_BackBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int MM_LoadBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_LoadMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_SaveMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_ExitMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_OptionsMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_BackBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_LoadBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_SaveBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_DeleteBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_ExitToOSBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_RestartLevelBT(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GM_ExitToMainMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b);

// The controls (static items).
int SYS_FileList(dialog_item *item, int msg, intptr_t a, intptr_t b);
int SYS_MusicSlider(dialog_item *item, int msg, intptr_t a, intptr_t b);
int SYS_FXSlider(dialog_item *item, int msg, intptr_t a, intptr_t b);
int SYS_VideoSlider(dialog_item *item, int msg, intptr_t a, intptr_t b);
