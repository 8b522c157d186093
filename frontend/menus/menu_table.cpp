#include "dialogs/work_function_table.h"
#include "frontend/menus/menu_work_functions.h"

void AddMenuWorkFunctions(work_function_table &table) {
  struct named {
    const char *Name;
    work_function Function;
    int ItemKind;
  };
  static constexpr named functions[] = {
      {"MM_Main", MM_Main, DLG_Item},
      {"MM_GameBT", MM_GameBT, DLG_ExtButton},
      {"MM_OptionsBT", MM_OptionsBT, DLG_ExtButton},
      {"MM_CreditsBT", MM_CreditsBT, DLG_ExtButton},
      {"MM_ExitToOSBT", MM_ExitToOSBT, DLG_ExtButton},
      {"MM_Game", MM_Game, DLG_Item},
      {"MM_NewGameBT", MM_NewGameBT, DLG_ExtButton},
      {"MM_LoadGameBT", MM_LoadGameBT, DLG_ExtButton},
      {"MM_BackBT", MM_BackBT, DLG_ExtButton},
      {"MM_Load", MM_Load, DLG_Item},
      {"MM_LoadBT", MM_LoadBT, DLG_ExtButton},
      {"MM_Options", MM_Options, DLG_Item},
      {"MM_Credits", MM_Options, DLG_Item},
      {"GM_Main", GM_Main, DLG_Item},
      {"GM_LoadMenuBT", GM_LoadMenuBT, DLG_ExtButton},
      {"GM_SaveMenuBT", GM_SaveMenuBT, DLG_ExtButton},
      {"GM_ExitMenuBT", GM_ExitMenuBT, DLG_ExtButton},
      {"GM_OptionsMenuBT", GM_OptionsMenuBT, DLG_ExtButton},
      {"GM_BackBT", GM_BackBT, DLG_ExtButton},
      {"GM_Load", GM_Load, DLG_Item},
      {"GM_LoadBT", GM_LoadBT, DLG_ExtButton},
      {"GM_Save", GM_Save, DLG_Item},
      {"GM_SaveBT", GM_SaveBT, DLG_ExtButton},
      {"GM_DeleteBT", GM_DeleteBT, DLG_ExtButton},
      {"GM_Exit", GM_Exit, DLG_Item},
      {"GM_RestartLevelBT", GM_RestartLevelBT, DLG_ExtButton},
      {"GM_ExitToMainMenuBT", GM_ExitToMainMenuBT, DLG_ExtButton},
      {"GM_ExitToOSBT", GM_ExitToOSBT, DLG_ExtButton},
      {"GM_Options", GM_Options, DLG_Item},
      {"SYS_VideoSlider", SYS_VideoSlider, DLG_Static},
      {"SYS_MusicSlider", SYS_MusicSlider, DLG_Static},
      {"SYS_FXSlider", SYS_FXSlider, DLG_Static},
      {"SYS_FileList", SYS_FileList, DLG_Static},
  };
  for (const named &f : functions)
    table.Add(f.Name, f.Function, f.ItemKind);
}
