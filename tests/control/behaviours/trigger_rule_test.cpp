/*
 * Checks how rules are tested, chained and stored, without a world: a fake unit and a recording
 * front-end stand in for it. A countdown rule changes its own counter when it is tested, which
 * gives the chain tests both a controllable outcome and a trace of what was evaluated. The record
 * tests write rules to bytes, alter these and read them back.
 */
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "control/behaviours/behaviour.h"
#include "tests/control/behaviours/behaviour_fixtures.h"
#include "tests/control/orders/order_fixtures.h"

using namespace behaviour_fixtures;
using namespace order_fixtures;

namespace {

// Starting counters: 0 holds at its first test and is then reloaded, 5 fails and drops to 4.
// Either way the counter changes, which marks the rule as evaluated.
constexpr int32_t RULE_Holds = 0, RULE_Fails = 5;

struct chain_case {
  const char *name;
  // Each rule: its countdown (RULE_Holds or RULE_Fails) and whether it ends the
  // behaviour (1), does nothing (0), or is a precondition (-1).
  std::vector<std::pair<int32_t, int>> rules;
  // False once an action has ended the behaviour.
  bool result;
  // Which rules' tests were evaluated.
  std::vector<bool> evaluated;
};

// A rule without actions is a precondition. When one fails, testing skips past the next rule that
// has actions and resumes behind it: in the case of the first precondition failing, rule 0 fails,
// 1 and 2 are skipped and 3 is tested. A failed rule with actions skips nothing but its own
// actions.
TEST(RunRules, ChainsOfPreconditionsAndRules) {
  const chain_case cases[] = {
      {"no rules", {}, true, {}},
      {"first precondition fails",
       {{RULE_Fails, -1}, {RULE_Holds, -1}, {RULE_Holds, 0}, {RULE_Holds, 0}},
       true,
       {1, 0, 0, 1}},
      {"second precondition fails",
       {{RULE_Holds, -1}, {RULE_Fails, -1}, {RULE_Holds, 0}, {RULE_Holds, 0}},
       true,
       {1, 1, 0, 1}},
      {"chain holds",
       {{RULE_Holds, -1}, {RULE_Holds, -1}, {RULE_Holds, 1}, {RULE_Holds, 0}},
       false,
       {1, 1, 1, 0}},
      {"failed precondition guards the rule that ends",
       {{RULE_Fails, -1}, {RULE_Holds, 1}, {RULE_Holds, 0}},
       true,
       {1, 0, 1}},
      {"precondition last", {{RULE_Holds, 0}, {RULE_Fails, -1}}, true, {1, 1}},
      {"only preconditions after the failure",
       {{RULE_Fails, -1}, {RULE_Holds, -1}, {RULE_Holds, -1}},
       true,
       {1, 0, 0}},
      {"failed rule with actions guards nothing", {{RULE_Fails, 1}, {RULE_Holds, 0}}, true, {1, 1}},
      {"an ending action stops the rules",
       {{RULE_Holds, 1}, {RULE_Holds, 0}, {RULE_Holds, 1}},
       false,
       {1, 0, 0}},
  };
  for (const chain_case &c : cases) {
    behaviour_trigger b;
    for (auto [counter, role] : c.rules) {
      // The sound leaves the rules running but makes the action list non-empty, so the rule is no
      // precondition.
      if (role < 0)
        b.Rules.push_back(Countdown(counter));
      else
        b.Rules.push_back(Countdown(counter, {role ? Action(ACT_End) : Action(ACT_Sound, 9999)}));
    }
    fake_unit unit;
    EXPECT_EQ(b.RunRules(unit), c.result) << c.name;
    for (std::size_t i = 0; i < c.rules.size(); ++i)
      EXPECT_EQ(b.Rules[i].Params[0] != c.rules[i].first, bool(c.evaluated[i])) << c.name << ", rule " << i;
  }
}

TEST(RunRules, ActionsAfterTheEndAreNotRun) {
  // The drop would empty a list that stands beneath.
  fake_unit unit;
  unit.List.Append(CreateBehaviour(BEHAVIOUR_Guard));
  behaviour_trigger b;
  // The sound lets the list go on and the end stops it, so the drop is not reached.
  b.Rules.push_back(Countdown(RULE_Holds, {Action(ACT_Sound), Action(ACT_End), Action(ACT_DropBehaviours)}));
  EXPECT_FALSE(b.RunRules(unit));
  EXPECT_EQ(unit.List.Count(), 1);
}

TEST(FrontEndActions, ReachTheFrontEndInTheirOrder) {
  recording_front front;
  fake_unit unit;
  unit.FrontEnd = &front;
  trigger_action victory = Action(ACT_Victory);
  victory.SetText("level03");
  behaviour_trigger b;
  // The actions after victory and defeat still run; the message then ends
  // the rules before the camera moves.
  b.Rules.push_back(Countdown(RULE_Holds, {Action(ACT_Defeat), victory, Action(ACT_Message, 12)}));
  b.Rules.push_back(Countdown(RULE_Holds, {Action(ACT_Camera, 2560, -512), Action(ACT_Message, 4),
                                           Action(ACT_End), Action(ACT_Camera, 1, 1)}));
  // The camera move to 1 1 is missing from the calls because it stands behind the end.
  EXPECT_FALSE(b.RunRules(unit));
  EXPECT_EQ(front.Calls, (std::vector<std::string>{"state 4", "state 3", "next level03", "message 12",
                                                   "camera 2560 -512", "message 4"}));

  // Without a front-end they do nothing and go on.
  unit.FrontEnd = nullptr;
  for (int32_t kind : {int32_t(ACT_Victory), int32_t(ACT_Defeat), int32_t(ACT_Message), int32_t(ACT_Camera)})
    EXPECT_TRUE(Action(kind).Run(unit)) << kind;
}

// With reload 2 the counter runs 0 (holds), 2, 1, 0 (holds), a period of three; with reload 0 it
// stays at 0 and holds at each later test.
TEST(Countdown, HoldsEveryReloadPlusOneEvaluations) {
  trigger_rule r = Countdown(0, {}, 2);
  fake_unit unit;
  std::vector<bool> seen;
  for (int i = 0; i < 7; ++i)
    seen.push_back(r.Test(unit));
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true, false, false, true}));

  trigger_rule late = Countdown(3, {}, 0);
  seen.clear();
  for (int i = 0; i < 6; ++i)
    seen.push_back(late.Test(unit));
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, true, true}));
}

// Starting at -1, three calls reach -4. At INT_MIN the counter must stay put, since one more
// decrement would overflow, which is undefined for a signed int.
TEST(Countdown, NegativeCountersNeverHoldAndStopAtTheSmallestInt) {
  for (int32_t start : {-1, INT_MIN + 1, INT_MIN}) {
    int32_t counter = start;
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(CountDown(counter, 7)) << start;
    EXPECT_EQ(counter, start == -1 ? -4 : INT_MIN) << start;
  }
}

TEST(RuleTest, NegateInvertsEveryKind) {
  fake_unit unit;
  for (int32_t kind : {int32_t(TEST_Never3), int32_t(TEST_Never16), int32_t(TEST_Never17), 0, 29, -4}) {
    trigger_rule r;
    r.Kind = kind;
    EXPECT_FALSE(r.Test(unit)) << kind;
    r.Negate = 1;
    EXPECT_TRUE(r.Test(unit)) << kind;
  }
  // Negate turns the result only; the counter still reloads and counts as usual.
  trigger_rule held = Countdown(0);
  held.Negate = 1;
  EXPECT_FALSE(held.Test(unit));
  EXPECT_TRUE(held.Test(unit)); // counted down to 99: fails, inverted
}

TEST(RuleRecords, RoundTripAndOldVersion) {
  trigger_rule r = Countdown(3, {Action(ACT_Spawn, 7, -9), Action(ACT_End)}, 11);
  r.Params[5] = -123;
  r.Negate = 1;
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { ASSERT_EQ(r.Write(*f), RES_Ok); });
  // Version, action count, two actions of 40 bytes, kind, six parameters and the Negate byte: 117
  // in all.
  ASSERT_EQ(bytes.size(), 4u + 4 + 2 * 40 + 4 + 24 + 1);
  EXPECT_EQ(bytes[0], 2);
  trigger_rule back;
  ASSERT_EQ(ReadBytes(bytes, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  EXPECT_EQ(BytesWritten([&](file_stream *f) { back.Write(*f); }), bytes);
  ExpectEveryTruncationFails(bytes, [](file_stream &f) { return trigger_rule().Read(f); });

  // Version 1 has no Negate byte.
  std::vector<uint8_t> old(bytes.begin(), bytes.end() - 1);
  old[0] = 1;
  trigger_rule oldRule;
  // Set beforehand to show that reading an old record clears it.
  oldRule.Negate = 1;
  ASSERT_EQ(ReadBytes(old, [&](file_stream &f) { return oldRule.Read(f); }), RES_Ok);
  EXPECT_EQ(oldRule.Negate, 0);
  EXPECT_EQ(oldRule.Params[1], 11);
  ASSERT_EQ(oldRule.Actions.size(), 2u);
  EXPECT_EQ(oldRule.Actions[0].Params[1], -9);
}

TEST(RuleRecords, SpoiledVersionsAreRefusedAndLeaveTheRule) {
  trigger_rule r = Countdown(1, {Action(ACT_Kill, 4)});
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { r.Write(*f); });
  struct {
    std::size_t offset;
    uint32_t value;
    int result;
  } cases[] = {
      {0, 3, RES_Version},       // the rule's version
      {0, 0, RES_Version},       //
      {8, 2, RES_Fail},          // the action's version
      {4, 0x7fffffff, RES_Fail}, // an action count beyond the record
  };
  for (auto c : cases) {
    // A refused read must leave the counter of 42 and the empty action list as they were, so
    // nothing may be stored in the rule before the whole record is accepted.
    trigger_rule kept = Countdown(42);
    EXPECT_EQ(ReadBytes(WithWord(bytes, c.offset, c.value), [&](file_stream &f) { return kept.Read(f); }),
              c.result)
        << c.offset;
    EXPECT_EQ(kept.Params[0], 42);
    EXPECT_TRUE(kept.Actions.empty());
  }
}

TEST(ActionText, KeepsThirtyOneCharactersAndStopsAtTheNul) {
  trigger_action a;
  a.SetText("level02");
  EXPECT_EQ(a.Text(), "level02");
  // Params is 32 bytes: SetText keeps 31 and leaves one for the NUL, while Text stops at 32 when
  // there is none.
  a.SetText(std::string(40, 'x'));
  EXPECT_EQ(a.Text(), std::string(31, 'x'));
  for (int32_t &p : a.Params)
    p = 0x41414141; // no NUL at all
  EXPECT_EQ(a.Text(), std::string(32, 'A'));
}

} // namespace
