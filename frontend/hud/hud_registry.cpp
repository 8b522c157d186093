// The panel's work functions by their script names.
#include "dialogs/work_function_table.h"
#include "frontend/hud/hud.h"

void AddHudWorkFunctions(work_function_table &table) {
  const struct {
    const char *Name;
    work_function Function;
    int ItemKind;
  } functions[] = {
      {"GI_MoveButton", GI_MoveButton, DLG_ExtButton},
      {"GI_AttackButton", GI_AttackButton, DLG_ExtButton},
      {"GI_GuardButton", GI_GuardButton, DLG_ExtButton},
      {"GI_DownUpButton", GI_DownUpButton, DLG_ExtButton},
      {"GI_LeaveButton", GI_LeaveButton, DLG_ExtButton},
      {"GI_Attack2Button", GI_Attack2Button, DLG_ExtButton},
      {"GI_TreatButton", GI_TreatButton, DLG_ExtButton},
      {"GI_RepairButton", GI_RepairButton, DLG_ExtButton},
      {"GI_SpyGlassButton", GI_SpyGlassButton, DLG_ExtButton},
      {"GI_AgitationButton", GI_AgitationButton, DLG_ExtButton},
      {"GI_MiningButton", GI_MiningButton, DLG_ExtButton},
      {"GI_ReminingButton", GI_ReminingButton, DLG_ExtButton},
      {"GI_CancelButton", GI_CancelButton, DLG_ExtButton},
      {"GI_GameMenuButton", GI_GameMenuButton, DLG_ExtButton},
      {"GI_QuickSaveButton", GI_QuickSaveButton, DLG_ExtButton},
      {"GI_QuickLoadButton", GI_QuickLoadButton, DLG_ExtButton},
      {"GI_ObjectIcon", GI_ObjectIcon, DLG_Static},
      {"GI_AttackIcon", GI_AttackIcon, DLG_Static},
      {"GI_ShieldIcon", GI_ShieldIcon, DLG_Item},
      {"GI_LocationIcon", GI_LocationIcon, DLG_Static},
      {"GI_ItemIcon", GI_ItemIcon, DLG_ExtButton},
      {"GI_SmallMap", GI_SmallMap, DLG_Static},
      {"FpsString", FpsString, DLG_Text},
      {"VerString", VerString, DLG_Text},
  };
  for (const auto &f : functions)
    table.Add(f.Name, f.Function, f.ItemKind);
}
