// The dialog part of the script interface: the seven dialog classes with
// their properties and methods, and the tables WorkFunction and System.
#include "dialogs/di_button.h"
#include "dialogs/di_text.h"
#include "dialogs/dialog_system.h"
#include "frontend/script/script_interface.h"
#include "frontend/script/script_refs.h"

#include <luabind/luabind.hpp>
#include <luabind/tag_function.hpp>

#include <string>

using namespace script_refs;

const char *const ScriptWorkFunctionNames[SCRIPT_WorkFunctionNames] = {
    "GameDialog",
    "FpsString",
    "VerString",
    "GI_GameMenuButton",
    "GI_QuickSaveButton",
    "GI_QuickLoadButton",
    "GI_MoveButton",
    "GI_AttackButton",
    "GI_GuardButton",
    "GI_DownUpButton",
    "GI_LeaveButton",
    "GI_Attack2Button",
    "GI_TreatButton",
    "GI_RepairButton",
    "GI_SpyGlassButton",
    "GI_AgitationButton",
    "GI_MiningButton",
    "GI_ReminingButton",
    "GI_CancelButton",
    "GI_ObjectIcon",
    "GI_ItemIcon",
    "GI_AttackIcon",
    "GI_ShieldIcon",
    "GI_LocationIcon",
    "GI_SmallMap",
    "GM_Main",
    "GM_LoadMenuBT",
    "GM_SaveMenuBT",
    "GM_ExitMenuBT",
    "GM_OptionsMenuBT",
    "GM_BackBT",
    "GM_Load",
    "GM_LoadBT",
    "GM_Save",
    "GM_SaveBT",
    "GM_DeleteBT",
    "GM_Exit",
    "GM_RestartLevelBT",
    "GM_ExitToMainMenuBT",
    "GM_ExitToOSBT",
    "GM_Options",
    "MM_Main",
    "MM_GameBT",
    "MM_OptionsBT",
    "MM_CreditsBT",
    "MM_ExitToOSBT",
    "MM_Game",
    "MM_NewGameBT",
    "MM_LoadGameBT",
    "MM_BackBT",
    "MM_Load",
    "MM_LoadBT",
    "MM_Options",
    "MM_Credits",
    "SYS_VideoSlider",
    "SYS_MusicSlider",
    "SYS_FXSlider",
    "SYS_FileList",
};

namespace {

// A new reference of the class R to the item, or nil for none.
template <class R> luabind::object Ref(lua_State *L, dialog_system &d, dialog_item *item) {
  if (!item) return luabind::object();
  R ref;
  ref.Dialogs = &d;
  ref.Item = item;
  return luabind::object(L, ref);
}

// dialog_item
template <auto Field> auto Get(const item_ref &r) {
  return Live<dialog_item>(r).*Field;
}
template <auto Field, class V> void Set(const item_ref &r, V v) {
  Live<dialog_item>(r).*Field = v;
}
unsigned GetParams(const item_ref &r) {
  return static_cast<unsigned>(Live<dialog_item>(r).Params);
}
void SetParams(const item_ref &r, unsigned v) {
  Live<dialog_item>(r).Params = v;
}
std::string GetLuaWorker(const item_ref &r) {
  return Live<dialog_item>(r).LuaWorker;
}
void SetLuaWorker(const item_ref &r, const std::string &chunk) {
  Live<dialog_item>(r).LuaWorker = chunk;
}
void SetWorkFunction(const item_ref &r, int handle) {
  Live<dialog_item>(r).SetWorkFunctionByHandle(handle);
}

// The pictures are the program's: a script learns whether there is one and
// may take it away (nil), never give one.
template <class T, sprite *T::*Field> bool GetPicture(const item_ref &r) {
  return Live<T>(r).*Field != nullptr;
}
template <class T, sprite *T::*Field> void SetPicture(const item_ref &r, luabind::object v) {
  if (luabind::type(v) != LUA_TNIL) throw script_misuse("a picture can only be cleared (nil)");
  Live<T>(r).*Field = nullptr;
}

// di_static, di_button
void SetTooltip(const item_ref &r, int x, int y, int text, int font, int tpl, int) {
  Live<di_static>(r).SetTooltip(x, y, text, font, tpl);
}
template <auto Field> auto GetButton(const item_ref &r) {
  return Live<di_button>(r).*Field;
}
template <auto Field, class V> void SetButton(const item_ref &r, V v) {
  Live<di_button>(r).*Field = v;
}
void SetText(const item_ref &r, int font, int text, int halign, int valign) {
  Live<di_button>(r).SetText(font, text, halign, valign);
}

// dialog_system
dialog_system &D(const dialogs_ref &r) {
  return *r.Dialogs;
}
luabind::object CreateItem(lua_State *L, const dialogs_ref &r, int id, int parent, int x, int y,
                           unsigned flags) {
  return Ref<item_ref>(L, D(r), D(r).CreateItem(id, parent, x, y, flags));
}
int DeleteItem(const dialogs_ref &r, int id) {
  return D(r).DeleteItem(id);
}
void DeleteAllItems(const dialogs_ref &r) {
  D(r).DeleteAllItems();
}
luabind::object CreateStatic(lua_State *L, const dialogs_ref &r, int id, int parent, int x, int y,
                             unsigned flags, int picture) {
  return Ref<static_ref>(L, D(r), D(r).CreateStatic(id, parent, x, y, flags, picture));
}
luabind::object CreateButton(lua_State *L, const dialogs_ref &r, int id, int parent, int x, int y,
                             unsigned flags, int picture) {
  return Ref<button_ref>(L, D(r), D(r).CreateButton(id, parent, x, y, flags, picture));
}
luabind::object CreateExtButton(lua_State *L, const dialogs_ref &r, int id, int parent, int x, int y,
                                unsigned flags, int main, int act, int push) {
  return Ref<ext_button_ref>(L, D(r), D(r).CreateExtButton(id, parent, x, y, flags, main, act, push));
}
luabind::object CreateText(lua_State *L, const dialogs_ref &r, int id, int parent, int x, int y,
                           unsigned flags, int font, int text) {
  return Ref<text_ref>(L, D(r), D(r).CreateText(id, parent, x, y, flags, font, text));
}
// Nine arguments and the dialog system fill the binding's arity: the state
// comes from the dialog system's own Lua value.
luabind::object CreateEdit(const luabind::object &self, int id, int parent, int x, int y, int w, int h,
                           unsigned flags, int font, int length) {
  const dialogs_ref r = luabind::object_cast<dialogs_ref>(self);
  return Ref<edit_ref>(self.interpreter(), D(r),
                       D(r).CreateEdit(id, parent, x, y, w, h, flags, font, length));
}
void ShowCursor(const dialogs_ref &r, int show) {
  D(r).ShowCursor(show);
}
int AddCursor(const dialogs_ref &r, int slot, int first, int last) {
  return D(r).AddCursor(slot, first, last);
}
void SetCursor(const dialogs_ref &r, int show, int slot) {
  D(r).SetCursor(show, slot);
}
void SetActivateSound(const dialogs_ref &r, unsigned id) {
  D(r).SetActivateSound(id);
}
void SetPushSound(const dialogs_ref &r, unsigned id) {
  D(r).SetPushSound(id);
}
void SetOurTooltipTemplate(const dialogs_ref &r, int index) {
  D(r).SetOurTooltipTemplate(index);
}
void SetEnemyTooltipTemplate(const dialogs_ref &r, int index) {
  D(r).SetEnemyTooltipTemplate(index);
}
void SetSmallFont(const dialogs_ref &r, int id) {
  D(r).SetSmallFont(id);
}
void SetNormalFont(const dialogs_ref &r, int id) {
  D(r).SetNormalFont(id);
}
void SetProgress(const dialogs_ref &r, int first, int last) {
  D(r).SetProgress(first, last);
}
void SetProgressBackground(const dialogs_ref &r, int index) {
  D(r).SetProgressBackground(index);
}

} // namespace

void dialog_script_interface::Register(lua_State *L) {
  using namespace luabind;
  module(L)[class_<dialogs_ref>("dialog_system")
                .def("CreateItem", &CreateItem)
                .def("DeleteItem", &DeleteItem)
                .def("DeleteAllItems", &DeleteAllItems)
                .def("CreateStatic", &CreateStatic)
                .def("CreateButton", &CreateButton)
                .def("CreateExtButton", &CreateExtButton)
                .def("CreateText", &CreateText)
                .def("CreateEdit", &CreateEdit)
                .def("ShowCursor", &ShowCursor)
                .def("AddCursor", &AddCursor)
                .def("SetCursor", &SetCursor)
                .def("SetActivateSound", &SetActivateSound)
                .def("SetPushSound", &SetPushSound)
                .def("SetOurTooltipTemplate", &SetOurTooltipTemplate)
                .def("SetEnemyTooltipTemplate", &SetEnemyTooltipTemplate)
                .def("SetSmallFont", &SetSmallFont)
                .def("SetNormalFont", &SetNormalFont)
                .def("SetProgress", &SetProgress)
                .def("SetProgressBackground", &SetProgressBackground),
            class_<item_ref>("dialog_item")
                .property("ID", &Get<&dialog_item::ID>, &Set<&dialog_item::ID, int>)
                .property("ParentID", &Get<&dialog_item::ParentID>, &Set<&dialog_item::ParentID, int>)
                .property("X", &Get<&dialog_item::X>, &Set<&dialog_item::X, int>)
                .property("Y", &Get<&dialog_item::Y>, &Set<&dialog_item::Y, int>)
                .property("W", &Get<&dialog_item::W>, &Set<&dialog_item::W, int>)
                .property("H", &Get<&dialog_item::H>, &Set<&dialog_item::H, int>)
                .property("Flags", &Get<&dialog_item::Flags>, &Set<&dialog_item::Flags, unsigned>)
                .property("Params", &GetParams, &SetParams)
                .property("LuaWorker", &GetLuaWorker, &SetLuaWorker)
                .def("SetWorkFunction", &SetWorkFunction),
            class_<static_ref, bases<item_ref>>("di_static")
                .property("MainSprite", &GetPicture<di_static, &di_static::MainSprite>,
                          &SetPicture<di_static, &di_static::MainSprite>)
                .def("SetTooltip", &SetTooltip),
            class_<button_ref, bases<static_ref>>("di_button")
                .property("Type", &GetButton<&di_button::Type>, &SetButton<&di_button::Type, int>)
                .property("State", &GetButton<&di_button::State>, &SetButton<&di_button::State, int>)
                .property("ActSound", &GetButton<&di_button::ActSound>,
                          &SetButton<&di_button::ActSound, unsigned>)
                .property("PushSound", &GetButton<&di_button::PushSound>,
                          &SetButton<&di_button::PushSound, unsigned>)
                .def("SetText", &SetText),
            class_<ext_button_ref, bases<button_ref>>("di_ext_button")
                .property("ActSprite", &GetPicture<di_ext_button, &di_ext_button::ActSprite>,
                          &SetPicture<di_ext_button, &di_ext_button::ActSprite>)
                .property("PushSprite", &GetPicture<di_ext_button, &di_ext_button::PushSprite>,
                          &SetPicture<di_ext_button, &di_ext_button::PushSprite>),
            class_<text_ref, bases<item_ref>>("di_text"), class_<edit_ref, bases<text_ref>>("di_edit")];

  // WorkFunction: a function per name answering the handle the dialog
  // system's table holds for it when it is called (0 while none is added).
  dialog_system *dialogs = &Dialogs;
  object table = newtable(L);
  for (const char *name : ScriptWorkFunctionNames)
    table[name] = make_function(
        L, tag_function<int()>([dialogs, name] { return dialogs->WorkFunctions.HandleOf(name); }));
  globals(L)["WorkFunction"] = table;

  script_host *host = &Host;
  object system = newtable(L);
  system["GetScreenWidth"] = make_function(L, tag_function<int()>([host] { return host->ScreenWidth(); }));
  system["GetScreenHeigth"] = make_function(L, tag_function<int()>([host] { return host->ScreenHeight(); }));
  globals(L)["System"] = system;
}
