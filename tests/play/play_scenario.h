#pragma once
// Steps of play for the end-to-end tests: starting the first level from the
// main menu, finding the level's objects and where they show on the screen,
// and selecting them with the mouse as a player does. The tests look at the
// world only to know where to click; every action goes through the
// scripted mouse and keyboard.
#include <vector>

#include "tests/play/play_fixture.h"

class game_controller;
class world_object;

namespace play {

// Scan codes the scenarios press.
enum : uint8_t {
  SCAN_Esc = 0x01,
  SCAN_Digit1 = 0x02,
  SCAN_Digit2 = 0x03,
  SCAN_Q = 0x10,
  SCAN_E = 0x12,
  SCAN_Enter = 0x1C,
  SCAN_LCtrl = 0x1D,
  SCAN_S = 0x1F,
  SCAN_D = 0x20,
  SCAN_G = 0x22,
  SCAN_L = 0x26,
  SCAN_LShift = 0x2A,
  SCAN_N = 0x31,
  SCAN_M = 0x32,
  SCAN_LAlt = 0x38,
  SCAN_F4 = 0x3E,
  SCAN_F5 = 0x3F,
  SCAN_F6 = 0x40,
  SCAN_F10 = 0x44,
  SCAN_F12 = 0x58,
};

// From the main menu: G, then N (new game), and the level's opening
// messages answered; true once the first level runs with its in-game
// screen.
bool StartFirstLevel(headless_game &game);
// Enter on every message box shown (the level's briefings and notices),
// at most that many; answers how many were closed.
int DismissMessages(headless_game &game, int most = 8);
// The world's live objects of the class (CLASS_...) on the side (-1: any).
std::vector<world_object *> Objects(const headless_game &game, unsigned objectClass, int side);
std::vector<world_object *> OwnSoldiers(const headless_game &game);
std::vector<world_object *> Enemies(const headless_game &game);
// A screen point over the object where the game view picks it; false when
// it is not on the screen.
bool Spot(const headless_game &game, const world_object &obj, int &x, int &y);
// Centres the view on the object (its next frames draw it mid-view).
void LookAt(headless_game &game, const world_object &obj);
// The in-game screen's controller, or null.
game_controller *Controller(const headless_game &game);
// Drags a rectangle around every own soldier shown (the view centred on the
// first one first).
void SelectSquad(headless_game &game);
// Types the text into the focused edit field, letter by letter (a-z, 0-9).
void Type(headless_game &game, const char *text);

} // namespace play
