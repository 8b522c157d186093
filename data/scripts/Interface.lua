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

ART = "interface\\"
FONT_FILES = {
  Large = "fonts\\Large.tga",
  Normal = "fonts\\Normal.tga",
  Small = "fonts\\Small.tga",
}
SOUND_FILES = {
  Click = "sounds\\Click.wav",
  Select = "sounds\\Select.wav",
}
FIRST_LEVEL = "Level1.lvl"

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

-- The two digits of n (0..99).
function TwoDigits(n)
  if n < 10 then return "0" .. n end
  return "" .. n
end

-- Sprite bank ----------------------------------------------------------------

SPR_Plain = 0
SPR_Alpha = 10 -- colour key and alpha

Bank = {}   -- name -> bank index of the pictures loaded from files
Ranges = {} -- name -> { first, last }
Named = {}  -- the names the program asks for through Ext_Name2Spr

function AddPicture(name, flags)
  Bank[name] = Shell:AddSprite(ART .. name .. ".tga", flags)
  return Bank[name]
end

-- Pictures name00 .. name<last> in consecutive bank places.
function AddRange(name, last, flags)
  local first = AddPicture(name .. "00", flags)
  for i = 1, last do
    AddPicture(name .. TwoDigits(i), flags)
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

-- A full-screen picture: the painting centred on the screen over a dark
-- base and cut to it, so one painting serves every size from 800 x 600 to
-- 1920 x 1080. Made once per painting.
FullScreens = {}
function FullScreen(painting)
  if not FullScreens[painting] then
    local pw, ph = PictureSize(Bank[painting])
    local base = Stretch("Back", ScreenW, ScreenH)
    FullScreens[painting] = Shell:CreateSpriteFromSprites(base, Bank[painting], Div(ScreenW - pw, 2),
      Div(ScreenH - ph, 2))
  end
  return FullScreens[painting]
end

-- Pictures of a menu button of w x h: plain, hovered, pressed.
function ButtonPictures(w, h)
  return { Stretch("ButtonP", w, h), Stretch("ButtonA", w, h), Stretch("ButtonD", w, h) }
end

-- Layout ---------------------------------------------------------------------

PANEL_Height = 192
BUTTON_W, BUTTON_H = 280, 42
SMALL_W, SMALL_H = 150, 36
CMD_Size, CMD_Step = 36, 38
ICON_Step_X, ICON_Step_Y = 44, 62
MINIMAP_W, MINIMAP_H = 208, 128

Windows = {
  MainMenu = { 340, 290 },
  GameMenu = { 400, 250 },
  Load = { 460, 456 },
  Options = { 420, 316 },
  Credits = { 540, 330 },
  IngameMenu = { 460, 380 },
  Exit = { 460, 330 },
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
  Dialogs:SetOurTooltipTemplate(Bank.Tooltip)
  Dialogs:SetEnemyTooltipTemplate(Bank.Tooltip)
  Dialogs:SetPushSound(Sound.Click)
  Dialogs:SetActivateSound(Sound.Select)

  -- Cursor slot 0 points, slot 1 shows an enemy under the mouse.
  Dialogs:AddCursor(0, Ranges.Cursor[1], Ranges.Cursor[2])
  Dialogs:AddCursor(1, Ranges.Target[1], Ranges.Target[2])
  Dialogs:SetCursor(1, 0)

  BuildLoadingScreen()
  Dlg_MainMenu()
end

-- The first font loaded is the one the in-game screen writes its mode and
-- pause lines in.
function LoadFonts()
  Font = {}
  Font.Large = Shell:LoadFont(FONT_FILES.Large, 1, 24)
  Font.Normal = Shell:LoadFont(FONT_FILES.Normal, 1, 17)
  Font.Small = Shell:LoadFont(FONT_FILES.Small, 1, 13)
end

COMMANDS = {
  -- panel button ids 2001.. in the order of the units' capability bits
  { "Move", "GI_MoveButton" },
  { "Attack", "GI_AttackButton" },
  { "Guard", "GI_GuardButton" },
  { "DownUp", "GI_DownUpButton" },
  { "Leave", "GI_LeaveButton" },
  { "Attack2", "GI_Attack2Button" },
  { "Treat", "GI_TreatButton" },
  { "Repair", "GI_RepairButton" },
  { "SpyGlass", "GI_SpyGlassButton" },
  { "Agitation", "GI_AgitationButton" },
  { "Mining", "GI_MiningButton" },
  { "Remining", "GI_ReminingButton" },
  { "Cancel", "GI_CancelButton" },
  { "Menu", "GI_GameMenuButton" },
  { "QuickSave", "GI_QuickSaveButton" },
  { "QuickLoad", "GI_QuickLoadButton" },
}

function LoadPictures()
  -- Bank index 0 stands for no picture wherever the program takes an index,
  -- so the first place holds a picture that nothing names.
  Shell:AddSprite(ART .. "Slot.tga", SPR_Alpha)
  -- templates, cut in 3 x 3 and stretched
  AddPicture("Window", SPR_Alpha)
  AddPicture("ButtonP", SPR_Alpha)
  AddPicture("ButtonA", SPR_Alpha)
  AddPicture("ButtonD", SPR_Alpha)
  AddPicture("Tooltip", SPR_Alpha)
  AddPicture("Panel", SPR_Plain)
  AddPicture("Back", SPR_Plain)
  AddPicture("Inset", SPR_Alpha)
  AddPicture("ScrollBar", SPR_Alpha)
  -- pictures shown as they are
  AddPicture("MenuBack", SPR_Plain)
  AddPicture("Logo", SPR_Alpha)
  AddPicture("LoadingBack", SPR_Plain)
  AddPicture("ScrollMarker", SPR_Alpha)
  AddPicture("Slider", SPR_Alpha)
  AddPicture("CmdN", SPR_Alpha)
  AddPicture("CmdA", SPR_Alpha)
  AddPicture("CmdP", SPR_Alpha)
  for i = 1, #COMMANDS do
    AddPicture("Icon" .. COMMANDS[i][1], SPR_Alpha)
  end
  AddPicture("Slot", SPR_Alpha)
  AddPicture("Location", SPR_Alpha)
  AddPicture("Weapon", SPR_Alpha)
  AddPicture("Shield", SPR_Alpha)
  AddPicture("MiniFrame", SPR_Alpha)
  AddRange("Progress", 10, SPR_Alpha)
  AddRange("Cursor", 3, SPR_Alpha)
  AddRange("Target", 3, SPR_Alpha)
  AddRange("HealthBig", 10, SPR_Alpha)
  AddRange("AmmoBig", 10, SPR_Alpha)
  AddRange("Health", 10, SPR_Alpha)
  AddRange("Ammo", 10, SPR_Alpha)

  Shell:LoadSprites()

  Named.WindowTemplate = Bank.Window
  Named.ButtonATemplate = Bank.ButtonA
  Named.ButtonPTemplate = Bank.ButtonP
  Named.ScrollBar = Bank.ScrollBar
  Named.ScrollMarker = Bank.ScrollMarker
  Named.HealthLineS, Named.HealthLineE = Ranges.Health[1], Ranges.Health[2]
  Named.AmmoLineS, Named.AmmoLineE = Ranges.Ammo[1], Ranges.Ammo[2]
  Named.HealthLineBigS, Named.HealthLineBigE = Ranges.HealthBig[1], Ranges.HealthBig[2]
  Named.AmmoLineBigS, Named.AmmoLineBigE = Ranges.AmmoBig[1], Ranges.AmmoBig[2]

  -- The command buttons: each glyph drawn into the three frames.
  CommandPictures = {}
  for i = 1, #COMMANDS do
    local glyph = Bank["Icon" .. COMMANDS[i][1]]
    CommandPictures[i] = {
      Shell:CreateSpriteFromSprites(Bank.CmdN, glyph, 2, 2),
      Shell:CreateSpriteFromSprites(Bank.CmdA, glyph, 2, 2),
      Shell:CreateSpriteFromSprites(Bank.CmdP, glyph, 3, 3),
    }
  end
end

function LoadSounds()
  Sound = {}
  Sound.Click = Shell:AddSound(SOUND_FILES.Click, 0)
  Sound.Select = Shell:AddSound(SOUND_FILES.Select, 0)
  Shell:LoadSounds()
end

-- The program answers the pictures it needs by name; 0 is none.
function Ext_Name2Spr(name)
  local index = Named[name]
  if index then return index end
  return 0
end

-- Loading screen -------------------------------------------------------------
-- While a level loads the program draws the background and the progress bar
-- itself (the bar centred, 90 pixels above the bottom) and shows item 50
-- with a hint.

function BuildLoadingScreen()
  local back = FullScreen("LoadingBack")
  -- a window under the hint line
  local hw, hh = Max(640, Div(ScreenW * 2, 3)), 64
  local hx, hy = Div(ScreenW - hw, 2), ScreenH - 114 - 24 - hh
  back = Shell:CreateSpriteFromSprites(back, Stretch("Window", hw, hh), hx, hy)
  Dialogs:SetProgressBackground(back)
  Dialogs:SetProgress(Ranges.Progress[1], Ranges.Progress[2])
  Dialogs:CreateText(ID_Hint, 0, hx + 24, hy + 22, 0, Font.Normal, TXT.FirstHint)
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
  Dialogs:CreateStatic(id + 1, id, x, y, flags, Stretch("Window", w, h))
  if work then item:SetWorkFunction(WorkFunction[work]()) end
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

function Button(id, parent, x, y, w, h, flags, text, work)
  local pictures = ButtonPictures(w, h)
  local item = Dialogs:CreateExtButton(id, parent, x, y, flags, pictures[1], pictures[2], pictures[3])
  item:SetText(Font.Large, text, 0, 0)
  if work then item:SetWorkFunction(WorkFunction[work]()) end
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
  local list = Dialogs:CreateStatic(parent + 11, parent, x, y + 22, flags, Stretch("Inset", w, 220))
  list:SetWorkFunction(WorkFunction.SYS_FileList())
  Label(parent + 12, parent, x, y + 254, flags, Font.Normal, TXT.FileName)
  Dialogs:CreateStatic(parent + 13, parent, x, y + 276, flags, Stretch("Inset", w, 30))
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
    local s = Dialogs:CreateStatic(parent + 20 + i, parent, x, sy + 24, flags, Bank.Slider)
    s:SetWorkFunction(WorkFunction[sliders[i][2]]())
  end
end


-- Main menu ------------------------------------------------------------------

function Dlg_MainMenu()
  -- The backdrop: the painting, the title and the line of keys.
  Dialogs:CreateStatic(ID_Backdrop, 0, 0, 0, 4, FullScreen("MenuBack"))
  local logo = Dialogs:CreateStatic(ID_Backdrop + 1, ID_Backdrop, 0, Div(ScreenH, 14), 4, Bank.Logo)
  logo.X = Div(ScreenW - logo.W, 2)
  MenuTop = logo.Y + logo.H + 16
  CentredLabel(ID_Backdrop + 2, ID_Backdrop, Div(ScreenW, 2), ScreenH - 30, 4, Font.Normal, TXT.MainKeys)
  -- The version, as the game screen shows it.
  local version = Label(ID_Backdrop + 3, ID_Backdrop, ScreenW - 64, ScreenH - 30, 4, Font.Small, TXT.Empty)
  version:SetWorkFunction(WorkFunction.VerString())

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
  CentredLabel(ID_Credits + 2, ID_Credits, x + Div(w, 2), y + 24, 0, Font.Large, TXT.Title)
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
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Large, TXT.LoadTitle)
  FileBox(id, x + 30, y + 56, w - 60, 0)
  ButtonRow(id, id + 40, x + Div(w, 2), y + 376, SMALL_W, SMALL_H, 20, 0, {
    { TXT.Load, loadWork },
    { TXT.Back, backWork },
  })
  CentredLabel(id + 3, id, x + Div(w, 2), y + h - 30, 0, Font.Small, TXT.LoadKeys)
end

function SaveDialog(id)
  local x, y, w, h = Window(id, "Load", 0, "GM_Save", true)
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Large, TXT.SaveTitle)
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
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Large, TXT.Options)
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
  local screen = Dialogs:CreateItem(ID_Screen, 0, 0, 0, 5)
  screen.W, screen.H = ScreenW, ScreenH - PANEL_Height
  screen:SetWorkFunction(WorkFunction.GameDialog())
  BuildPanel()

  MenuTop = nil
  BuildIngameMenu()
  LoadDialog(ID_Load, "GM_Load", "GM_LoadBT", "GM_BackBT", true)
  SaveDialog(ID_Save)
  OptionsDialog(ID_Options, "GM_Options", "GM_BackBT", true)
  BuildExitDialog()
  BuildDefeatDialog()
end

-- A panel button of the in-game screen with its tooltip over the panel.
function PanelButton(id, x, y, flags, pictures, work, tip)
  local item = Dialogs:CreateExtButton(id, ID_Screen, x, y, flags, pictures[1], pictures[2], pictures[3])
  item:SetWorkFunction(WorkFunction[work]())
  item:SetTooltip(x + CMD_Size, ScreenH - PANEL_Height - 6, tip, Font.Normal, Bank.Tooltip, 0)
  return item
end

function BuildPanel()
  local top = ScreenH - PANEL_Height
  Dialogs:CreateStatic(ID_Panel, ID_Screen, 0, top, 5, Stretch("Panel", ScreenW, PANEL_Height))

  -- Left: the building or vehicle panel (shown by the program when one is
  -- selected), the weapon and shield icons.
  local location = Dialogs:CreateStatic(ID_Location, ID_Screen, 8, top + 10, 0, Bank.Location)
  location:SetWorkFunction(WorkFunction.GI_LocationIcon())
  local weapon = Dialogs:CreateStatic(ID_Panel + 10, ID_Screen, 9, top + 72, 5, Bank.Weapon)
  weapon:SetWorkFunction(WorkFunction.GI_AttackIcon())
  local shield = Dialogs:CreateStatic(ID_Panel + 11, ID_Screen, 9, top + 118, 5, Bank.Shield)
  shield:SetWorkFunction(WorkFunction.GI_ShieldIcon())

  -- The selection: 15 unit icons in two rows over their empty frames.
  for i = 0, 14 do
    local x = 58 + (i % 8) * ICON_Step_X
    local y = top + 10 + Div(i, 8) * ICON_Step_Y
    Dialogs:CreateStatic(ID_Panel + 100 + i, ID_Panel, x, y, 4, Bank.Slot)
    local icon = Dialogs:CreateStatic(ID_UnitIcon + i, ID_Screen, x, y, 0, Bank.Slot)
    icon:SetWorkFunction(WorkFunction.GI_ObjectIcon())
  end

  -- On a screen 600 rows high the mode and pause lines (drawn at 20, 550)
  -- fall into the panel: a sunken strip holds them.
  if top + 136 <= 550 and 580 <= ScreenH - 6 then
    Dialogs:CreateStatic(ID_Panel + 12, ID_Panel, 8, top + 136, 4, Stretch("Inset", 396, 48))
  end

  -- Middle: the commands in three columns (cancel takes the place of move,
  -- which it replaces while a target is awaited), then menu, quick save and
  -- quick load.
  local gridW = 3 * CMD_Step + 6 + CMD_Size
  local cx = Max(412, Div(ScreenW - gridW, 2))
  for k = 1, 13 do
    local place = k - 1
    if k == 13 then place = 0 end
    local x = cx + (place % 3) * CMD_Step
    local y = top + 12 + Div(place, 3) * CMD_Step
    PanelButton(ID_Command + k, x, y, 0, CommandPictures[k], COMMANDS[k][2], TXT.CommandTips + k - 1)
  end
  local sx = cx + 3 * CMD_Step + 6
  PanelButton(ID_MenuButton, sx, top + 12, 5, CommandPictures[14], COMMANDS[14][2], TXT.CommandTips + 13)
  PanelButton(ID_QuickSave, sx, top + 12 + CMD_Step, 5, CommandPictures[15], COMMANDS[15][2], TXT.CommandTips + 14)
  PanelButton(ID_QuickLoad, sx, top + 12 + 2 * CMD_Step, 5, CommandPictures[16], COMMANDS[16][2],
    TXT.CommandTips + 15)

  -- Right: the carried items over the minimap.
  local mx, my = ScreenW - (MINIMAP_W + 8) - 6, top + 52
  for j = 0, 3 do
    local item = Dialogs:CreateExtButton(ID_ItemIcon + j, ID_Screen, mx + j * CMD_Step, top + 10, 5,
      Bank.CmdN, Bank.CmdA, Bank.CmdP)
    item:SetWorkFunction(WorkFunction.GI_ItemIcon())
  end
  Dialogs:CreateStatic(ID_Panel + 13, ID_Panel, mx, my, 4, Bank.MiniFrame)
  local map = Dialogs:CreateStatic(ID_Panel + 14, ID_Screen, mx + 4, my + 4, 5, Stretch("Back", MINIMAP_W, MINIMAP_H))
  map:SetWorkFunction(WorkFunction.GI_SmallMap())

  local version = Label(ID_Panel + 15, ID_Panel, ScreenW - 60, top + 22, 4, Font.Small, TXT.Empty)
  version:SetWorkFunction(WorkFunction.VerString())
  local fps = Label(ID_Panel + 16, ID_Panel, 8, 8, 4, Font.Small, TXT.Empty)
  fps:SetWorkFunction(WorkFunction.FpsString())
end

-- In-game dialogs ------------------------------------------------------------

function BuildIngameMenu()
  local id = ID_IngameMenu
  local x, y, w, h = Window(id, "IngameMenu", 0, "GM_Main", true)
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Large, TXT.MenuTitle)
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
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Large, TXT.ExitTitle)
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
  CentredLabel(id + 2, id, x + Div(w, 2), y + 18, 0, Font.Large, TXT.Defeat)
  CentredLabel(id + 3, id, x + Div(w, 2), y + 56, 0, Font.Normal, TXT.DefeatText)
  ButtonColumn(id, id + 40, x + Div(w, 2), y + 92, BUTTON_W, BUTTON_H, 10, 0, {
    { TXT.Restart, "GM_RestartLevelBT" },
    { TXT.LoadGame, "GM_LoadMenuBT" },
    { TXT.ToMainMenu, "GM_ExitToMainMenuBT" },
    { TXT.ExitToOS, "GM_ExitToOSBT" },
  })
end
