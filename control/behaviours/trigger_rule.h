#pragma once
// Trigger rules, the mission logic of a level: each pairs a test of the
// world, seen from the unit whose behaviour owns the rule, with a list of
// actions. A rule without actions is a precondition of the next rule with
// actions (see behaviour::RunRules).
//
// Records (little-endian): an action is i32 version 1, i32 Kind, 32 bytes
// of parameters (eight i32, or the text of a victory); a rule is i32
// version 2, i32 action count n, n actions, i32 Kind, six i32 parameters,
// u8 Negate. Version 1 rules have no Negate byte (it reads as 0).
#include <cstdint>
#include <string>
#include <vector>

class behaviour_unit;
class world_object;
struct file_stream;

// The test kinds of a rule.
enum : int32_t {
  TEST_ObjectDead = 1,
  TEST_ObjectInSight = 2,
  TEST_Never3 = 3,
  TEST_Countdown = 4,
  TEST_ObjectAlive = 5,
  TEST_TypeInSight = 6,
  TEST_EnemiesInBox = 7,
  TEST_EnemiesNear = 8,
  TEST_EnemiesInSight = 9,
  TEST_VariantInBox = 10,
  TEST_VariantNear = 11,
  TEST_VariantInSight = 12,
  TEST_SeenBySide = 13,
  TEST_Carries = 14,
  TEST_Lacks = 15,
  TEST_Never16 = 16,
  TEST_Never17 = 17,
  TEST_SideInBox = 18,
  TEST_SideNear = 19,
  TEST_SideInSight = 20,
  TEST_TypeInBox = 21,
  TEST_TypeNear = 22,
  TEST_InfantryTypeInSight = 23,
  TEST_ObjectInBox = 24,
  TEST_ObjectNear = 25,
  TEST_InfantryObjectInSight = 26,
  TEST_Occupants = 27,
  TEST_Hostile = 28,
};

// The action kinds of a rule.
enum : int32_t {
  ACT_End = 1,
  ACT_Victory = 2,
  ACT_Message = 3,
  ACT_Camera = 4,
  ACT_Reveal = 5,
  ACT_Hide = 6,
  ACT_Show = 7,
  ACT_SetSide = 8,
  ACT_Kill = 9,
  ACT_Remove = 10,
  ACT_Spawn = 11,
  ACT_DropBehaviours = 12,
  ACT_Sound = 13,
  ACT_GiveItem = 14,
  ACT_TakeItem = 15,
  ACT_Defeat = 16,
  ACT_Unload = 17,
};

constexpr int TRIGGER_ActionParams = 8;
constexpr int TRIGGER_RuleParams = 6;
// The bytes of a victory's level name, its NUL included.
constexpr int TRIGGER_TextBytes = 32;

class trigger_action {
public:
  // Performs the action for the unit of the rule: false only for ACT_End,
  // which ends the behaviour; every other kind, one of no action included,
  // answers true.
  bool Run(behaviour_unit &unit) const;

  // Kind and parameters of another action.
  void Assign(const trigger_action &other) { *this = other; }
  // The parameter bytes as a victory's level name: the characters before
  // the first NUL, at most 32.
  std::string Text() const;
  // Stores a name (cut to 31 characters) into the parameter bytes.
  void SetText(const std::string &text);

  // RES_Ok, or RES_Fail at the first failing write.
  int Write(file_stream &f) const;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record.
  int Read(file_stream &f);

  int32_t Kind = 0;
  int32_t Params[TRIGGER_ActionParams] = {};
};

class trigger_rule {
public:
  // The rule's test for the unit, inverted when Negate is set (a kind
  // outside the list fails before the inversion). A countdown changes its
  // counter. What each kind asks is listed with the kinds' code
  // (trigger_tests.cpp); the tests that need the world fail for a unit in
  // none.
  bool Test(behaviour_unit &unit);

  // RES_Ok, or RES_Fail at the first failing write; always version 2.
  int Write(file_stream &f) const;
  // Reads into a rule built apart and takes it whole: RES_Ok; RES_Version for a
  // version other than 1 and 2; RES_Fail for a short record or an action that
  // does not read (the rule is unchanged then).
  int Read(file_stream &f);

  int32_t Kind = 0;
  uint8_t Negate = 0;
  std::vector<trigger_action> Actions;
  int32_t Params[TRIGGER_RuleParams] = {};
};

// The object an action or a test names: the unit for id 0, else the
// object of the id in the unit's world; null when there is none.
world_object *NamedObject(behaviour_unit &unit, int32_t id);

// One evaluation of a countdown counter: true when it stood at 0, which
// reloads it from reload; otherwise it is counted down (never below the
// smallest int).
bool CountDown(int32_t &counter, int32_t reload);
