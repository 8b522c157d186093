-- Tarmolinde: the interface script.
--
-- Loads the shell's pictures, sounds and fonts, and builds every screen of
-- the game: the main menu with its game, load, options and credits dialogs,
-- the loading screen, the in-game screen with its panel (commands, unit and
-- item icons, the minimap), and the in-game menu with its load, save,
-- options, exit and defeat dialogs. The program calls Shell_Init once at
-- start-up, Dlg_MainMenu when a game returns to the main menu, Dlg_Game once
-- a level or a saved game has loaded, and Ext_Name2Spr whenever it needs a
-- named picture.
--
-- No Lua library is opened for this script: there is no string, math or
-- table library, no pairs or print. Everything here is plain Lua and the
-- program's own functions and tables.

-- Files ----------------------------------------------------------------------
-- Every file name of the shell's content is here.

ART = "data\\interface\\"
FONT_FILES = {
  Normal = "data\\fonts\\Normal.tga",
  Small = "data\\fonts\\Small.tga",
  Big = "data\\fonts\\Big.tga",
}
SOUND_FILES = {
  Click = "data\\sounds\\click.wav",
  Hover = "data\\sounds\\hover.wav",
}
FIRST_LEVEL = "level1.lev"
-- The sizes of the full-screen paintings (menu_<w>x<h>, loading_<w>x<h>).
SCREEN_SIZES = { { 800, 600 }, { 1024, 768 }, { 1280, 720 }, { 1920, 1080 } }
-- The command buttons, panel ids 2001.. in the order of the units'
-- capability bits, then cancel and the three system buttons.
COMMANDS = {
  { "move", "GI_MoveButton" },
  { "attack", "GI_AttackButton" },
  { "guard", "GI_GuardButton" },
  { "lie", "GI_DownUpButton" },
  { "leave", "GI_LeaveButton" },
  { "attack2", "GI_Attack2Button" },
  { "heal", "GI_TreatButton" },
  { "repair", "GI_RepairButton" },
  { "binoculars", "GI_SpyGlassButton" },
  { "agitation", "GI_AgitationButton" },
  { "laymine", "GI_MiningButton" },
  { "clearmines", "GI_ReminingButton" },
  { "cancel", "GI_CancelButton" },
  { "menu", "GI_GameMenuButton" },
  { "quicksave", "GI_QuickSaveButton" },
  { "quickload", "GI_QuickLoadButton" },
}

-- Item ids -------------------------------------------------------------------
-- The program knows the ids of the dialogs and of the panel's icons; the ids
-- of the other items only have to be unique (the hovered item is known by
-- its id).

ID_Hint = 50
ID_MainMenu, ID_GameMenu, ID_MainLoad, ID_MainOptions, ID_Credits = 100, 200, 300, 400, 500
ID_Screen = 700
ID_IngameMenu, ID_Load, ID_Save, ID_Options, ID_Exit, ID_Defeat = 800, 900, 1000, 1100, 1200, 1400
-- The main menu's backdrop: an id that the level start and the way back to
-- the main menu delete with the menus, and that no menu ever hides.
ID_Backdrop = 1300
ID_Command = 2000 -- 2001..2012 the commands, 2013 cancel
ID_MenuButton, ID_QuickSave, ID_QuickLoad = 2014, 2015, 2016
ID_ItemIcon = 2021 -- and the next three
ID_UnitIcon = 3000 -- 3000..3014
ID_Location = 4000
-- The panel's picture. The items under it (its ParentID) form a dialog that
-- is never active, so they draw without taking the mouse.
ID_Panel = 5000

-- Interface texts (the program's text table).
TXT = {
  Empty = 0, Yes = 5, No = 6, Ok = 7,
  Game = 20, Options = 21, Credits = 22, Exit = 23, NewGame = 24, LoadGame = 25,
  Back = 26, Load = 27, Save = 28, Delete = 29, Resume = 30, SaveGame = 31,
  Quit = 32, Restart = 33, ToMainMenu = 34, ExitToOS = 35,
  Music = 36, Sounds = 37, Video = 38, MenuTitle = 39, LoadTitle = 40, SaveTitle = 41,
  ExitTitle = 42, Defeat = 43, DefeatText = 44, FileName = 45, SavedGames = 46,
  MainKeys = 47, GameKeys = 48, LoadKeys = 49, SaveKeys = 50, MenuKeys = 51,
  ExitKeys = 52, BackKeys = 53, Title = 54, CreditsFirst = 55, CreditsLast = 59,
  Loading = 60, CommandTips = 300, FirstHint = 390,
}

-- Little helpers -------------------------------------------------------------

-- Whole part of a / b for the non-negative numbers of the layout.
function Div(a, b)
  local q = a / b
  return q - q % 1
end

function Max(a, b)
  if a > b then return a end
  return b
end

function Min(a, b)
  if a < b then return a end
  return b
end

-- The two digits of n (0..99).
function TwoDigits(n)
  if n < 10 then return "0" .. n end
  return "" .. n
end

-- Gives the item the program's work function of that name. A name the
-- program does not offer (handle 0) leaves the item its class's own.
function Work(item, name)
  local handle = WorkFunction[name]()
  if handle ~= 0 then item:SetWorkFunction(handle) end
end

-- Sprite bank ----------------------------------------------------------------

SPR_Plain = 0
SPR_Alpha = 10    -- colour key and alpha: the 3 x 3 templates, which are cut
SPR_RleAlpha = 11 -- run-length coded as well: pictures drawn whole

Bank = {}   -- picture name -> bank index
Ranges = {} -- name -> { first, last } of pictures in consecutive places
Named = {}  -- the names the program asks for through Ext_Name2Spr

function AddPicture(name, flags)
  Bank[name] = Shell:AddSprite(ART .. name .. ".tga", flags)
  return Bank[name]
end

-- Pictures <name><sep>0 .. <name><sep><last> (two digits when wide) in
-- consecutive bank places.
function AddRange(name, sep, last, wide, flags)
  local first
  for i = 0, last do
    local n = "" .. i
    if wide and i < 10 then n = "0" .. i end
    local index = AddPicture(name .. sep .. n, flags)
    if i == 0 then first = index end
  end
  Ranges[name] = { first, first + last }
  return first
end

-- A template stretched to w x h, made once per size.
Stretched = {}
function Stretch(template, w, h)
  local key = template .. ":" .. w .. "x" .. h
  if not Stretched[key] then
    Stretched[key] = Shell:CreateSpriteFromTemplate(Bank[template], w, h)
  end
  return Stretched[key]
end

-- The size of a bank picture, read from a hidden item made for the purpose.
ID_Measure = 0x7FFF0000
function PictureSize(index)
  local probe = Dialogs:CreateStatic(ID_Measure, 0, 0, 0, 0, index)
  if not probe then return 0, 0 end
  local w, h = probe.W, probe.H
  Dialogs:DeleteItem(ID_Measure)
  return w, h
end

-- The painting for this display: the one of its size, else the smallest
-- that covers it, else the largest. Answers its name and size.
function PaintingFor(prefix)
  local best
  for i = 1, #SCREEN_SIZES do
    local s = SCREEN_SIZES[i]
    if s[1] == ScreenW and s[2] == ScreenH then best = s break end
    if s[1] >= ScreenW and s[2] >= ScreenH and (not best or s[1] * s[2] < best[1] * best[2]) then best = s end
  end
  best = best or SCREEN_SIZES[#SCREEN_SIZES]
  return prefix .. "_" .. best[1] .. "x" .. best[2], best[1], best[2]
end

-- Pictures of a menu button of w x h: plain, hovered, pressed.
function ButtonPictures(w, h)
  return { Stretch("button_p_template", w, h), Stretch("button_a_template", w, h),
    Stretch("button_d_template", w, h) }
end

-- Layout ---------------------------------------------------------------------

PANEL_Height = 192
PANEL_Top = 140       -- height of the panel's upper band
STRIP_W = 300         -- width of the strip under the mode and pause lines
BUTTON_W, BUTTON_H = 280, 42
SMALL_W, SMALL_H = 150, 36
MINIMAP_W, MINIMAP_H = 184, 106

Windows = {
  MainMenu = { 340, 290 },
  GameMenu = { 400, 250 },
  Load = { 460, 456 },
  Options = { 420, 316 },
  Credits = { 540, 330 },
  IngameMenu = { 500, 380 },
  Exit = { 500, 330 },
  Defeat = { 460, 360 },
}

-- Start-up -------------------------------------------------------------------

function Shell_Init()
  Shell = GetShell()
  Dialogs = GetDialogs()
  ScreenW = System.GetScreenWidth()
  ScreenH = System.GetScreenHeigth()

  LoadFonts()
  LoadPictures()
  LoadSounds()

  Dialogs:SetNormalFont(Font.Normal)
  Dialogs:SetSmallFont(Font.Small)
  Dialogs:SetOurTooltipTemplate(Bank[TOOLTIP])
  Dialogs:SetEnemyTooltipTemplate(Bank[TOOLTIP])
  Dialogs:SetPushSound(Sound.Click)
  Dialogs:SetActivateSound(Sound.Hover)

  -- Cursor slot 0 points, slot 1 shows an enemy under the mouse; 2 and 3
  -- (move, wait) are there for whoever asks for them.
  Dialogs:AddCursor(0, Ranges.cursor_arrow[1], Ranges.cursor_arrow[2])
  Dialogs:AddCursor(1, Ranges.cursor_attack[1], Ranges.cursor_attack[2])
  Dialogs:AddCursor(2, Ranges.cursor_move[1], Ranges.cursor_move[2])
  Dialogs:AddCursor(3, Ranges.cursor_wait[1], Ranges.cursor_wait[2])
  Dialogs:SetCursor(1, 0)

  BuildLoadingScreen()
  Dlg_MainMenu()
end

-- The first font loaded is the one the in-game screen writes its mode and
-- pause lines in.
function LoadFonts()
  Font = {}
  Font.Normal = Shell:LoadFont(FONT_FILES.Normal, 1, 18)
  Font.Small = Shell:LoadFont(FONT_FILES.Small, 1, 14)
  Font.Big = Shell:LoadFont(FONT_FILES.Big, 1, 30)
end

TOOLTIP = "tooltip_template"

function LoadPictures()
  -- Bank index 0 stands for no picture wherever the program takes an index,
  -- so the first place holds a picture that nothing names.
  Shell:AddSprite(ART .. "unit_slot.tga", SPR_RleAlpha)
  -- templates, cut in 3 x 3 and stretched
  AddPicture("window_template", SPR_Alpha)
  AddPicture("button_p_template", SPR_Alpha)
  AddPicture("button_a_template", SPR_Alpha)
  AddPicture("button_d_template", SPR_Alpha)
  AddPicture("tooltip_template", SPR_Alpha)
  AddPicture("inset_template", SPR_Alpha)
  AddPicture("panel_template", SPR_Alpha)
  AddPicture("frame_template", SPR_Alpha)
  AddPicture("scroll_bar", SPR_Alpha)
  -- pictures shown as they are
  MenuPainting, MenuW, MenuH = PaintingFor("menu")
  LoadingPainting, LoadingW, LoadingH = PaintingFor("loading")
  AddPicture(MenuPainting, SPR_Plain)
  AddPicture(LoadingPainting, SPR_Plain)
  AddPicture("scroll_marker", SPR_RleAlpha)
  AddPicture("slider_track", SPR_RleAlpha)
  for i = 1, #COMMANDS do
    AddPicture("cmd_" .. COMMANDS[i][1], SPR_RleAlpha)
    AddPicture("cmd_" .. COMMANDS[i][1] .. "_a", SPR_RleAlpha)
  end
  AddPicture("unit_slot", SPR_RleAlpha)
  AddPicture("unit_slot_a", SPR_RleAlpha)
  AddPicture("icon_target", SPR_RleAlpha)
  AddPicture("icon_location", SPR_RleAlpha)
  AddPicture("minimap_frame", SPR_RleAlpha)
  AddRange("progress", "_", 10, true, SPR_RleAlpha)
  AddRange("cursor_arrow", "_", 3, false, SPR_RleAlpha)
  AddRange("cursor_attack", "_", 3, false, SPR_RleAlpha)
  AddRange("cursor_move", "_", 3, false, SPR_RleAlpha)
  AddRange("cursor_wait", "_", 3, false, SPR_RleAlpha)
  AddRange("health_big", "_", 10, true, SPR_RleAlpha)
  AddRange("ammo_big", "_", 10, true, SPR_RleAlpha)
  AddRange("health", "_", 10, true, SPR_RleAlpha)
  AddRange("ammo", "_", 10, true, SPR_RleAlpha)

  Shell:LoadSprites()

  Named.WindowTemplate = Bank.window_template
  Named.ButtonATemplate = Bank.button_a_template
  Named.ButtonPTemplate = Bank.button_p_template
  Named.ScrollBar = Bank.scroll_bar
  Named.ScrollMarker = Bank.scroll_marker
  Named.HealthLineS, Named.HealthLineE = Ranges.health[1], Ranges.health[2]
  Named.AmmoLineS, Named.AmmoLineE = Ranges.ammo[1], Ranges.ammo[2]
  Named.HealthLineBigS, Named.HealthLineBigE = Ranges.health_big[1], Ranges.health_big[2]
  Named.AmmoLineBigS, Named.AmmoLineBigE = Ranges.ammo_big[1], Ranges.ammo_big[2]
end

function LoadSounds()
  Sound = {}
  Sound.Click = Shell:AddSound(SOUND_FILES.Click, 0)
  Sound.Hover = Shell:AddSound(SOUND_FILES.Hover, 0)
  Shell:LoadSounds()
end

-- The program asks for the pictures it needs by name; 0 is none.
function Ext_Name2Spr(name)
  local index = Named[name]
  if index then return index end
  return 0
end

-- Loading screen -------------------------------------------------------------
-- While a level loads the program draws the background at (0, 0) and the
-- progress bar (centred, 90 pixels above the bottom) itself, and shows item
-- 50 with a hint.

function BuildLoadingScreen()
  local back = Bank[LoadingPainting]
  if LoadingW ~= ScreenW or LoadingH ~= ScreenH then
    back = Shell:CreateSpriteFromSprites(Stretch("panel_template", ScreenW, ScreenH), back,
      Div(ScreenW - LoadingW, 2), Div(ScreenH - LoadingH, 2))
  end
  Dialogs:SetProgressBackground(back)
  Dialogs:SetProgress(Ranges.progress[1], Ranges.progress[2])
  -- The hint under the bar, in the painting's dark band.
  Dialogs:CreateText(ID_Hint, 0, Div(ScreenW, 2) - 270, ScreenH - 78, 0, Font.Normal, TXT.FirstHint)
end

-- On a display 600 rows high the in-game screen's lines at (20, 550) fall
-- into the panel, which is drawn after the screen: the panel then leaves a
-- hole there, and a sunken strip made before the screen item fills it.
function HasStrip()
  local top = ScreenH - PANEL_Height
  return top + PANEL_Top <= 550 and 550 + 30 <= ScreenH
end

-- Dialog building blocks -----------------------------------------------------

-- A dialog: a plain item with the window work function (so it draws
-- nothing itself and takes the keys while it is focused) and its window
-- picture as its first child. Centred on the screen, or on the game view
-- for the in-game dialogs. Answers the window's top-left corner and size.
function Window(id, name, flags, work, inGame)
  local w, h = Windows[name][1], Windows[name][2]
  local x, y = Div(ScreenW - w, 2), Div(ScreenH - h, 2)
  if inGame then
    y = Max(8, Div(ScreenH - PANEL_Height - h, 2))
  elseif MenuTop then
    -- the main menu's dialogs stand under the title where they fit
    y = Max(y, MenuTop)
    if y + h > ScreenH - 40 then y = Max(8, ScreenH - 40 - h) end
  end
  local item = Dialogs:CreateItem(id, 0, x, y, flags)
  Dialogs:CreateStatic(id + 1, id, x, y, flags, Stretch("window_template", w, h))
  if work then Work(item, work) end
  return x, y, w, h
end

function Label(id, parent, x, y, flags, font, text)
  return Dialogs:CreateText(id, parent, x, y, flags, font, text)
end

-- A label centred on x (its width is known once it is made).
function CentredLabel(id, parent, x, y, flags, font, text)
  local item = Dialogs:CreateText(id, parent, x, y, flags, font, text)
  item.X = x - Div(item.W, 2)
  return item
end

-- A menu button; the captions of the narrow ones are in the normal font.
function Button(id, parent, x, y, w, h, flags, text, work)
  local pictures = ButtonPictures(w, h)
  local item = Dialogs:CreateExtButton(id, parent, x, y, flags, pictures[1], pictures[2], pictures[3])
  local font = Font.Big
  if w < BUTTON_W then font = Font.Normal end
  item:SetText(font, text, 0, 0)
  if work then Work(item, work) end
  return item
end

-- A column of menu buttons centred on cx from y down; each entry is
-- { text, work function } and gets the id base + its place.
function ButtonColumn(parent, base, cx, y, w, h, gap, flags, entries)
  local items = {}
  for i = 1, #entries do
    items[i] = Button(base + i, parent, cx - Div(w, 2), y + (i - 1) * (h + gap), w, h, flags,
      entries[i][1], entries[i][2])
  end
  return items
end

-- The same in a row centred on cx.
function ButtonRow(parent, base, cx, y, w, h, gap, flags, entries)
  local items = {}
  local left = cx - Div(#entries * w + (#entries - 1) * gap, 2)
  for i = 1, #entries do
    items[i] = Button(base + i, parent, left + (i - 1) * (w + gap), y, w, h, flags, entries[i][1], entries[i][2])
  end
  return items
end

-- The list of saved games with the name field under it; shared by the load
-- and save dialogs of both menus.
function FileBox(parent, x, y, w, flags)
  Label(parent + 10, parent, x, y, flags, Font.Normal, TXT.SavedGames)
  local list = Dialogs:CreateStatic(parent + 11, parent, x, y + 22, flags, Stretch("inset_template", w, 220))
  Work(list, "SYS_FileList")
  Label(parent + 12, parent, x, y + 254, flags, Font.Normal, TXT.FileName)
  Dialogs:CreateStatic(parent + 13, parent, x, y + 276, flags, Stretch("inset_template", w, 30))
  Dialogs:CreateEdit(parent + 14, parent, x + 8, y + 282, w - 16, 20, flags, Font.Normal, 32)
end

-- Three sliders (music, sounds, video) with their labels.
function SliderBox(parent, x, y, flags)
  local sliders = {
    { TXT.Music, "SYS_MusicSlider" },
    { TXT.Sounds, "SYS_FXSlider" },
    { TXT.Video, "SYS_VideoSlider" },
  }
  for i = 1, #sliders do
    local sy = y + (i - 1) * 58
    Label(parent + 10 + i, parent, x, sy, flags, Font.Normal, sliders[i][1])
    local s = Dialogs:CreateStatic(parent + 20 + i, parent, x, sy + 22, flags, Bank.slider_track)
    Work(s, sliders[i][2])
  end
end
-- Main menu ------------------------------------------------------------------

function Dlg_MainMenu()
  -- The backdrop: the painting (with the title in its sky), the line of
  -- keys and the version.
  Dialogs:CreateStatic(ID_Backdrop, 0, Div(ScreenW - MenuW, 2), Div(ScreenH - MenuH, 2), 4, Bank[MenuPainting])
  MenuTop = Div(ScreenH, 5)
  CentredLabel(ID_Backdrop + 2, ID_Backdrop, Div(ScreenW, 2), ScreenH - 30, 4, Font.Normal, TXT.MainKeys)
  local version = Label(ID_Backdrop + 3, ID_Backdrop, ScreenW - 64, ScreenH - 30, 4, Font.Small, TXT.Empty)
  Work(version, "VerString")

  -- 100, the main menu, open; the dialogs it leads to wait hidden.
  local x, y, w, h = Window(ID_MainMenu, "MainMenu", 5, "MM_Main")
  ButtonColumn(ID_MainMenu, ID_MainMenu + 40, x + Div(w, 2), y + 40, BUTTON_W, BUTTON_H, 14, 5, {
    { TXT.Game, "MM_GameBT" },
    { TXT.Options, "MM_OptionsBT" },
    { TXT.Credits, "MM_CreditsBT" },
    { TXT.Exit, "MM_ExitToOSBT" },
  })

  -- 200: new game or load game.
  x, y, w, h = Window(ID_GameMenu, "GameMenu", 0, "MM_Game")
  local buttons = ButtonColumn(ID_GameMenu, ID_GameMenu + 40, x + Div(w, 2), y + 36, BUTTON_W, BUTTON_H, 12, 0, {
    { TXT.NewGame, "MM_NewGameBT" },
    { TXT.LoadGame, "MM_LoadGameBT" },
    { TXT.Back, "MM_BackBT" },
  })
  -- The program leaves the start of the first level to the script: the
  -- button runs this chunk once it has closed the menus.
  buttons[1].LuaWorker = 'StartLevel("' .. FIRST_LEVEL .. '", "")'
  CentredLabel(ID_GameMenu + 2, ID_GameMenu, x + Div(w, 2), y + h - 40, 0, Font.Small, TXT.GameKeys)

  -- 300: load a saved game.
  LoadDialog(ID_MainLoad, "MM_Load", "MM_LoadBT", "MM_BackBT", false)

  -- 400: options.
  OptionsDialog(ID_MainOptions, "MM_Options", "MM_BackBT", false)

  -- 500: credits.
  x, y, w, h = Window(ID_Credits, "Credits", 0, "MM_Credits")
  CentredLabel(ID_Credits + 2, ID_Credits, x + Div(w, 2), y + 24, 0, Font.Big, TXT.Title)
  for i = TXT.CreditsFirst, TXT.CreditsLast do
    CentredLabel(ID_Credits + 10 + i - TXT.CreditsFirst, ID_Credits, x + Div(w, 2),
      y + 72 + (i - TXT.CreditsFirst) * 30, 0, Font.Normal, i)
  end
  ButtonColumn(ID_Credits, ID_Credits + 40, x + Div(w, 2), y + h - 66, SMALL_W, SMALL_H, 0, 0, {
    { TXT.Back, "MM_BackBT" },
  })
end

-- Load, save and options dialogs of both menus.

function LoadDialog(id, work, loadWork, backWork, inGame)
  local x, y, w, h = Window(id, "Load", 0, work, inGame)
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Big, TXT.LoadTitle)
  FileBox(id, x + 30, y + 56, w - 60, 0)
  ButtonRow(id, id + 40, x + Div(w, 2), y + 376, SMALL_W, SMALL_H, 20, 0, {
    { TXT.Load, loadWork },
    { TXT.Back, backWork },
  })
  CentredLabel(id + 3, id, x + Div(w, 2), y + h - 30, 0, Font.Small, TXT.LoadKeys)
end

function SaveDialog(id)
  local x, y, w, h = Window(id, "Load", 0, "GM_Save", true)
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Big, TXT.SaveTitle)
  FileBox(id, x + 30, y + 56, w - 60, 0)
  ButtonRow(id, id + 40, x + Div(w, 2), y + 376, 124, SMALL_H, 10, 0, {
    { TXT.Save, "GM_SaveBT" },
    { TXT.Delete, "GM_DeleteBT" },
    { TXT.Back, "GM_BackBT" },
  })
  CentredLabel(id + 3, id, x + Div(w, 2), y + h - 30, 0, Font.Small, TXT.SaveKeys)
end

function OptionsDialog(id, work, backWork, inGame)
  local x, y, w, h = Window(id, "Options", 0, work, inGame)
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Big, TXT.Options)
  SliderBox(id, x + Div(w - 200, 2), y + 62, 0)
  ButtonColumn(id, id + 40, x + Div(w, 2), y + h - 80, SMALL_W, SMALL_H, 0, 0, {
    { TXT.Back, backWork },
  })
  CentredLabel(id + 3, id, x + Div(w, 2), y + h - 30, 0, Font.Small, TXT.BackKeys)
end

-- In-game screen -------------------------------------------------------------
-- The program has made the game view (701, the whole screen above the panel)
-- before it calls Dlg_Game. Item 700 takes the mouse over the view and the
-- keys; the panel lies over the bottom 192 rows.

function Dlg_Game()
  -- The strip comes after the game view (so the world does not draw over
  -- it) and before the screen (which writes over it); it goes with the
  -- screen's items.
  if HasStrip() then
    Dialogs:CreateStatic(ID_Panel + 20, ID_Screen, 0, ScreenH - PANEL_Height + PANEL_Top, 4,
      Stretch("inset_template", STRIP_W, PANEL_Height - PANEL_Top))
  end
  local screen = Dialogs:CreateItem(ID_Screen, 0, 0, 0, 5)
  screen.W, screen.H = ScreenW, ScreenH - PANEL_Height
  Work(screen, "GameDialog")
  BuildPanel()

  MenuTop = nil
  BuildIngameMenu()
  LoadDialog(ID_Load, "GM_Load", "GM_LoadBT", "GM_BackBT", true)
  SaveDialog(ID_Save)
  OptionsDialog(ID_Options, "GM_Options", "GM_BackBT", true)
  BuildExitDialog()
  BuildDefeatDialog()
end

-- A command button of the panel (plain, hovered and pressed pictures) with
-- its tooltip standing on the panel's top edge.
function PanelButton(id, x, y, flags, k)
  local name = "cmd_" .. COMMANDS[k][1]
  local item = Dialogs:CreateExtButton(id, ID_Screen, x, y, flags, Bank[name], Bank[name .. "_a"], Bank[name .. "_a"])
  Work(item, COMMANDS[k][2])
  item:SetTooltip(x + item.W, ScreenH - PANEL_Height - 4, TXT.CommandTips + k - 1, Font.Normal, Bank[TOOLTIP], 0)
  return item
end

-- The panel, 192 rows at the bottom: the selection's icons at the left, the
-- commands in the middle, the minimap at the right; under them a row with
-- the menu and quick save buttons, the carried items, the building or
-- vehicle picture and the weapon icon.
function BuildPanel()
  local top = ScreenH - PANEL_Height
  local rowY = top + PANEL_Top
  local rowX = 6
  if HasStrip() then
    Dialogs:CreateStatic(ID_Panel, ID_Screen, 0, top, 5, Stretch("panel_template", ScreenW, PANEL_Top))
    Dialogs:CreateStatic(ID_Panel + 1, ID_Screen, STRIP_W, rowY, 5,
      Stretch("panel_template", ScreenW - STRIP_W, PANEL_Height - PANEL_Top))
    rowX = STRIP_W + 6
  else
    Dialogs:CreateStatic(ID_Panel, ID_Screen, 0, top, 5, Stretch("panel_template", ScreenW, PANEL_Height))
  end

  -- The selection: 15 unit icons in two rows over their empty frames; the
  -- health and ammunition bars go under each icon.
  local slotW, slotH = PictureSize(Bank.unit_slot)
  local _, healthH = PictureSize(Ranges.health_big[1])
  local _, ammoH = PictureSize(Ranges.ammo_big[1])
  local stepX, stepY = slotW + 2, slotH + healthH + ammoH + 3
  local iconY = top + Max(4, Div(PANEL_Top - 2 * stepY, 2))
  for i = 0, 14 do
    local x = 6 + (i % 8) * stepX
    local y = iconY + Div(i, 8) * stepY
    Dialogs:CreateStatic(ID_Panel + 100 + i, ID_Panel, x, y, 4, Bank.unit_slot)
    local icon = Dialogs:CreateStatic(ID_UnitIcon + i, ID_Screen, x, y, 0, Bank.unit_slot)
    Work(icon, "GI_ObjectIcon")
  end
  local iconsEnd = 6 + 8 * stepX

  -- The minimap in its frame at the right of the upper band.
  local frameW, frameH = PictureSize(Bank.minimap_frame)
  local mx, my = ScreenW - frameW - 6, top + Max(4, Div(PANEL_Top - frameH, 2))
  Dialogs:CreateStatic(ID_Panel + 2, ID_Panel, mx, my, 4, Bank.minimap_frame)
  local map = Dialogs:CreateStatic(ID_Panel + 3, ID_Screen, mx + 4, my + 4, 5,
    Stretch("frame_template", MINIMAP_W, MINIMAP_H))
  Work(map, "GI_SmallMap")

  -- The commands in four columns between them; cancel takes the place of
  -- move, which it stands for while a target is awaited.
  local cmdW, cmdH = PictureSize(Bank.cmd_move)
  local gridW, gridH = 4 * (cmdW + 2) - 2, 3 * (cmdH + 2) - 2
  local gx = iconsEnd + Max(4, Div(mx - iconsEnd - gridW, 2))
  local gy = top + Max(4, Div(PANEL_Top - gridH, 2))
  for k = 1, 13 do
    local place = k - 1
    if k == 13 then place = 0 end
    PanelButton(ID_Command + k, gx + (place % 4) * (cmdW + 2), gy + Div(place, 4) * (cmdH + 2), 0, k)
  end

  -- The lower row.
  local x, y = rowX, rowY + Max(0, Div(PANEL_Height - PANEL_Top - cmdH, 2))
  PanelButton(ID_MenuButton, x, y, 5, 14)
  PanelButton(ID_QuickSave, x + cmdW + 2, y, 5, 15)
  PanelButton(ID_QuickLoad, x + 2 * (cmdW + 2), y, 5, 16)
  x = x + 3 * (cmdW + 2) + 10
  for j = 0, 3 do
    local item = Dialogs:CreateExtButton(ID_ItemIcon + j, ID_Screen, x + j * (slotW + 2),
      rowY + Max(0, Div(PANEL_Height - PANEL_Top - slotH, 2)), 5, Bank.unit_slot, Bank.unit_slot_a,
      Bank.unit_slot_a)
    Work(item, "GI_ItemIcon")
  end
  x = x + 4 * (slotW + 2) + 10
  local iconW, iconH = PictureSize(Bank.icon_location)
  local iy = rowY + Max(0, Div(PANEL_Height - PANEL_Top - iconH, 2))
  local location = Dialogs:CreateStatic(ID_Location, ID_Screen, x, iy, 0, Bank.icon_location)
  Work(location, "GI_LocationIcon")
  local weapon = Dialogs:CreateStatic(ID_Panel + 4, ID_Screen, x + iconW + 6, iy, 5, Bank.icon_target)
  Work(weapon, "GI_AttackIcon")
  local shield = Dialogs:CreateStatic(ID_Panel + 5, ID_Screen, x + 2 * (iconW + 6), iy, 5, Bank.icon_target)
  Work(shield, "GI_ShieldIcon")

  local version = Label(ID_Panel + 6, ID_Panel, ScreenW - 60, ScreenH - 24, 4, Font.Small, TXT.Empty)
  Work(version, "VerString")
  local fps = Label(ID_Panel + 7, ID_Panel, 8, 8, 4, Font.Small, TXT.Empty)
  Work(fps, "FpsString")
end

-- In-game dialogs ------------------------------------------------------------

function BuildIngameMenu()
  local id = ID_IngameMenu
  local x, y, w, h = Window(id, "IngameMenu", 0, "GM_Main", true)
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Big, TXT.MenuTitle)
  ButtonColumn(id, id + 40, x + Div(w, 2), y + 62, BUTTON_W, BUTTON_H, 10, 0, {
    { TXT.Resume, "GM_BackBT" },
    { TXT.SaveGame, "GM_SaveMenuBT" },
    { TXT.LoadGame, "GM_LoadMenuBT" },
    { TXT.Options, "GM_OptionsMenuBT" },
    { TXT.Quit, "GM_ExitMenuBT" },
  })
  CentredLabel(id + 3, id, x + Div(w, 2), y + h - 30, 0, Font.Small, TXT.MenuKeys)
end

function BuildExitDialog()
  local id = ID_Exit
  local x, y, w, h = Window(id, "Exit", 0, "GM_Exit", true)
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Big, TXT.ExitTitle)
  ButtonColumn(id, id + 40, x + Div(w, 2), y + 62, BUTTON_W, BUTTON_H, 10, 0, {
    { TXT.Restart, "GM_RestartLevelBT" },
    { TXT.ToMainMenu, "GM_ExitToMainMenuBT" },
    { TXT.ExitToOS, "GM_ExitToOSBT" },
    { TXT.Back, "GM_BackBT" },
  })
  CentredLabel(id + 3, id, x + Div(w, 2), y + h - 30, 0, Font.Small, TXT.ExitKeys)
end

-- Opened by the program when the level is lost. Its keys are those of the
-- exit dialog (there is no way back into the lost game).
function BuildDefeatDialog()
  local id = ID_Defeat
  local x, y, w, h = Window(id, "Defeat", 0, "GM_Exit", true)
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Big, TXT.Defeat)
  CentredLabel(id + 3, id, x + Div(w, 2), y + 56, 0, Font.Normal, TXT.DefeatText)
  ButtonColumn(id, id + 40, x + Div(w, 2), y + 92, BUTTON_W, BUTTON_H, 10, 0, {
    { TXT.Restart, "GM_RestartLevelBT" },
    { TXT.LoadGame, "GM_LoadMenuBT" },
    { TXT.ToMainMenu, "GM_ExitToMainMenuBT" },
    { TXT.ExitToOS, "GM_ExitToOSBT" },
  })
end
