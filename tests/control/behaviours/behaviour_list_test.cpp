/*
 * Tests how a unit's behaviour list runs, hands over and drops its behaviours, and how behaviours
 * are stored in records. The list tests call Update on a fake_unit, using scripted behaviours
 * whose step is a lambda and triggers whose countdown holds at once. The record tests write a list
 * with one behaviour of every kind, compare bytes after reading it back, and feed cut, altered and
 * older records to the readers.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "control/behaviours/behaviour.h"
#include "engine/files/record_io.h"
#include "tests/control/behaviours/behaviour_fixtures.h"
#include "tests/control/orders/order_fixtures.h"

using namespace behaviour_fixtures;
using namespace order_fixtures;

namespace {

// A behaviour whose step is given by the test; it counts its steps.
class scripted : public behaviour_kind<scripted, BEHAVIOUR_Trigger> {
public:
  explicit scripted(std::function<bool(behaviour_unit &)> step) : Step(std::move(step)) {}
  int Write(file_stream &) const override { return RES_Fail; }
  int Read(file_stream &) override { return RES_Fail; }
  bool Update(behaviour_unit &unit) override {
    // Counted before the script runs, so a step that ends the behaviour counts as well.
    ++Steps;
    return Step(unit);
  }
  std::function<bool(behaviour_unit &)> Step;
  int Steps = 0;
};

// The list owns the behaviour. The pointer returned is good only until the list erases it, so
// tests look at Steps only of behaviours still listed.
scripted *AppendScripted(behaviour_list &list, std::function<bool(behaviour_unit &)> step) {
  auto b = std::make_unique<scripted>(std::move(step));
  scripted *raw = b.get();
  list.Append(std::move(b));
  return raw;
}

TEST(CreateBehaviour, EveryKindWithItsStartValues) {
  // Relies on the kinds being numbered without gaps from BEHAVIOUR_Guard to BEHAVIOUR_LastKind.
  for (int32_t kind = BEHAVIOUR_Guard; kind <= BEHAVIOUR_LastKind; ++kind) {
    std::unique_ptr<behaviour> b = CreateBehaviour(kind);
    ASSERT_TRUE(b) << kind;
    EXPECT_EQ(b->GetKind(), kind);
    EXPECT_EQ(b->State, 0);
    EXPECT_TRUE(b->Rules.empty());
    EXPECT_EQ(b->Clone()->GetKind(), kind);
  }
  // Numbers that name no kind must give null.
  for (int32_t kind : {0, -1, 20, 255})
    EXPECT_FALSE(CreateBehaviour(kind)) << kind;
  auto roam = CreateBehaviour(BEHAVIOUR_Roam);
  EXPECT_EQ(static_cast<behaviour_roam &>(*roam).Radius, 200);
  auto board = CreateBehaviour(BEHAVIOUR_Board);
  EXPECT_EQ(static_cast<behaviour_board &>(*board).Entrance, BEHAVIOUR_NoSeat);
  auto passenger = CreateBehaviour(BEHAVIOUR_Passenger);
  EXPECT_EQ(static_cast<behaviour_passenger &>(*passenger).Seat, BEHAVIOUR_NoSeat);
  auto patrol = CreateBehaviour(BEHAVIOUR_Patrol);
  EXPECT_EQ(static_cast<behaviour_patrol &>(*patrol).EndMode, PATROL_Restart);
}

TEST(BehaviourList, EmptyListOfALiveUnitGetsAGuardThatRunsAtOnce) {
  fake_unit unit;
  // The dead unit comes first: its list must stay empty, which shows that the guard below is added
  // because the unit lives.
  unit.Dead = true;
  unit.List.Update(unit);
  EXPECT_TRUE(unit.List.Empty());

  unit.Dead = false;
  unit.List.Update(unit);
  ASSERT_EQ(unit.List.Count(), 1);
  EXPECT_EQ(unit.List.Running()->GetKind(), BEHAVIOUR_Guard);
}

TEST(BehaviourList, OnlyTheLastRunsAndWhatEndsIsErasedWithoutRunningTheNext) {
  fake_unit unit;
  unit.Dead = true; // a dead unit still runs its last behaviour
  scripted *below = AppendScripted(unit.List, [](behaviour_unit &) { return false; });
  // A step answering true is done, false goes on. The first Update steps and erases this one,
  // leaving below at 0 steps; the second brings below to 1. After the first Update this pointer
  // must not be followed.
  scripted *top = AppendScripted(unit.List, [](behaviour_unit &) { return true; });
  unit.List.Update(unit);
  EXPECT_EQ(below->Steps, 0);
  ASSERT_EQ(unit.List.Count(), 1);
  EXPECT_EQ(unit.List.Running(), below);
  unit.List.Update(unit);
  EXPECT_EQ(below->Steps, 1);
  (void)top;
}

TEST(BehaviourList, ReplaceAndInterruptHandOvers) {
  fake_unit unit;
  // Replace: the successor goes in before the running one, which is done.
  scripted *first = AppendScripted(unit.List, [](behaviour_unit &u) {
    // During the step the list is move, first; answering true then erases first and leaves the
    // move alone. The list therefore has to cope with an insertion while one of its behaviours is
    // running.
    u.Behaviours().InsertBeforeRunning(std::make_unique<behaviour_move>(fixed(5), fixed(6)));
    return true;
  });
  (void)first;
  unit.List.Update(unit);
  ASSERT_EQ(unit.List.Count(), 1);
  EXPECT_EQ(unit.List.Running()->GetKind(), BEHAVIOUR_Move);

  // Interrupt: the new one goes on top; the interrupted one keeps its
  // state and resumes when the new one ends.
  unit.List.Clear();
  scripted *waiting = AppendScripted(unit.List, [](behaviour_unit &u) {
    // The list becomes waiting, trigger. Answering false keeps waiting in it, below the one that
    // now runs.
    u.Behaviours().Append(CreateBehaviour(BEHAVIOUR_Trigger));
    return false;
  });
  // A marker: finding 7 again at the end shows that the interrupted behaviour was neither replaced
  // nor reset.
  waiting->State = 7;
  unit.List.Update(unit);
  ASSERT_EQ(unit.List.Count(), 2);
  EXPECT_EQ(unit.List.At(0), waiting);
  unit.List.Update(unit); // the trigger without rules runs, not done
  EXPECT_EQ(waiting->Steps, 1);
  // A countdown of 0 holds at the next evaluation, so the trigger ends in the following Update and
  // uncovers waiting.
  unit.List.Running()->Rules.push_back(Countdown(0, {Action(ACT_End)}));
  unit.List.Update(unit);
  ASSERT_EQ(unit.List.Count(), 1);
  EXPECT_EQ(unit.List.Running()->State, 7);
}

// A trigger that drops behaviours of its own unit when its countdown holds.
std::unique_ptr<behaviour> Dropper(int32_t id, int32_t extra) {
  auto b = CreateBehaviour(BEHAVIOUR_Trigger);
  // The id goes through FindUnit, where 0 and the unit's own id both mean the unit itself; extra
  // is how many behaviours beneath the running one go too. The sound action and the second rule
  // come after the drop, so the trigger still holds work when its own list has changed.
  b->Rules.push_back(Countdown(0, {Action(ACT_DropBehaviours, id, extra), Action(ACT_Sound)}));
  b->Rules.push_back(Countdown(0, {Action(ACT_End)}));
  return b;
}

TEST(DropBehaviours, AimedAtItsOwnUnit) {
  // An extra of 0 takes nothing from below, 1 of 2 leaves 1, 5 of 2 leaves none, and the negative
  // -3 counts as none.
  struct {
    int32_t id, extra;
    int below;     // behaviours under the dropper
    int remaining; // of them after the drop
  } cases[] = {{0, 0, 2, 2}, {1, 0, 2, 2}, {0, 1, 2, 1}, {0, 5, 2, 0}, {0, -3, 1, 1}};
  for (auto c : cases) {
    fake_unit unit(1);
    for (int i = 0; i < c.below; ++i)
      AppendScripted(unit.List, [](behaviour_unit &) { return false; });
    unit.List.Append(Dropper(c.id, c.extra));
    unit.List.Update(unit); // the dropper is deleted after its step (asan)
    // The one more is a placeholder on top. With extra 1 and two below, the list is one scripted
    // behaviour and the placeholder, so the count is 2.
    ASSERT_EQ(unit.List.Count(), c.remaining + 1) << c.extra;
    behaviour *placeholder = unit.List.Running();
    EXPECT_EQ(placeholder->GetKind(), BEHAVIOUR_Trigger);
    ASSERT_EQ(placeholder->Rules.size(), 1u);
    // It ends at its first step, and what was beneath runs again.
    unit.List.Update(unit);
    EXPECT_EQ(unit.List.Count(), c.remaining);
    unit.List.Update(unit);
    // Steps of 1 shows that the two earlier Updates did not reach the scripted behaviour. Where
    // nothing remained, the live unit gets a guard, as with any empty list.
    if (c.remaining)
      EXPECT_EQ(static_cast<scripted *>(unit.List.Running())->Steps, 1);
    else
      EXPECT_EQ(unit.List.Running()->GetKind(), BEHAVIOUR_Guard);
  }
}

TEST(DropBehaviours, AimedAtAnotherUnit) {
  fake_unit unit(1), other(2);
  // Only unit 2 is entered, so FindUnit answers null for the id 3 used below.
  unit.Others[2] = &other;
  other.List.Append(CreateBehaviour(BEHAVIOUR_Guard));
  other.List.Append(CreateBehaviour(BEHAVIOUR_Sentry));
  // The last one appended runs first: the dropper for unit 3 takes the first Update and ends, and
  // this one acts in the second. That is why the other list is checked after each.
  unit.List.Append(Dropper(2, 0));
  unit.List.Append(Dropper(3, 0)); // no such unit: nothing
  unit.List.Update(unit);
  EXPECT_EQ(other.List.Count(), 2);
  unit.List.Update(unit);
  // The count alone does not show the drop. The sentry was created without rules and now has one,
  // while the guard beneath it stays because extra is 0.
  ASSERT_EQ(other.List.Count(), 2);
  EXPECT_EQ(other.List.At(0)->GetKind(), BEHAVIOUR_Guard);
  EXPECT_EQ(other.List.Running()->GetKind(), BEHAVIOUR_Sentry);
  EXPECT_EQ(other.List.Running()->Rules.size(), 1u);
  // Both droppers have ended by their second rule, and the Update that empties the list adds no
  // guard yet.
  EXPECT_TRUE(unit.List.Empty());
}

// A list holding one behaviour of every kind, each with fields and a rule
// of its own.
void FillEveryKind(behaviour_list &list) {
  for (int32_t kind = BEHAVIOUR_Guard; kind <= BEHAVIOUR_LastKind; ++kind) {
    std::unique_ptr<behaviour> b = CreateBehaviour(kind);
    // State and rule are derived from the kind, so records that changed places would show: kind 2
    // gets state 6, countdown 2, reload 3 and spawn parameters 2 and -2.
    b->State = kind * 3;
    b->Rules.push_back(Countdown(kind, {Action(ACT_Spawn, kind, -kind)}, kind + 1));
    // Fields that belong to one kind only; the negative coordinate checks that the sign survives.
    if (auto *patrol = dynamic_cast<behaviour_patrol *>(b.get())) {
      patrol->Route = {point2d(fixed(1), fixed(2)), point2d(fixed(-3), fixed(4))};
      patrol->Target = 77;
      patrol->WaitTime = 12;
    }
    if (auto *roam = dynamic_cast<behaviour_roam *>(b.get())) roam->Target = 5;
    if (auto *garrison = dynamic_cast<behaviour_garrison *>(b.get())) garrison->Seat = 2;
    list.Append(std::move(b));
  }
  list.WaitCount = 9;
}

TEST(BehaviourListRecords, EveryKindRoundTripsAndCopies) {
  behaviour_list list;
  FillEveryKind(list);
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { ASSERT_EQ(list.Write(*f), RES_Ok); });
  behaviour_list back;
  ASSERT_EQ(ReadBytes(bytes, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  ASSERT_EQ(back.Count(), BEHAVIOUR_LastKind);
  EXPECT_EQ(back.WaitCount, 9);
  // Kinds start at 1 and list positions at 0, hence the minus one. The countdown was set to the
  // kind, so this also checks the order.
  EXPECT_EQ(back.At(BEHAVIOUR_Patrol - 1)->Rules[0].Params[0], BEHAVIOUR_Patrol);
  // Comparing all bytes of a second writing covers the written fields that are not checked by
  // name.
  EXPECT_EQ(BytesWritten([&](file_stream *f) { back.Write(*f); }), bytes);

  // A copy is deep and keeps its own wait count.
  behaviour_list copy;
  // The assignment must leave this 4 alone. Later it is set to 9, because the wait count is part
  // of the record and the bytes would differ otherwise.
  copy.WaitCount = 4;
  copy = back;
  back.Clear();
  EXPECT_EQ(copy.WaitCount, 4);
  copy.WaitCount = 9;
  EXPECT_EQ(BytesWritten([&](file_stream *f) { copy.Write(*f); }), bytes);
}

TEST(BehaviourListRecords, TruncatedAndSpoiledRecordsAreRefusedAndLeaveTheList) {
  behaviour_list list;
  FillEveryKind(list);
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { list.Write(*f); });
  // Each cut record is read into a new list, so no attempt can build on what another one left.
  ExpectEveryTruncationFails(bytes, [](file_stream &f) { return behaviour_list().Read(f); });

  // The offsets count bytes: the list's version at 0, its count at 4, then the first behaviour's
  // kind at 8, its version at 12 and its base's version at 16. Only a wrong list version answers
  // RES_Version; a wrong version further in makes the whole read fail with RES_Fail.
  struct {
    const char *name;
    std::size_t offset;
    uint32_t value;
    int result;
  } cases[] = {
      {"list version", 0, 2, RES_Version}, {"unknown kind", 8, 20, RES_Fail},
      {"kind 0", 8, 0, RES_Fail},          {"guard version", 12, 2, RES_Fail},
      {"base version", 16, 2, RES_Fail},   {"count beyond the record", 4, 0x7fffffff, RES_Fail},
  };
  for (auto c : cases) {
    behaviour_list kept;
    // The list has contents of its own, so a read that fails halfway would show if it had already
    // replaced them.
    kept.Append(CreateBehaviour(BEHAVIOUR_Hide));
    kept.WaitCount = 3;
    EXPECT_EQ(ReadBytes(WithWord(bytes, c.offset, c.value), [&](file_stream &f) { return kept.Read(f); }),
              c.result)
        << c.name;
    ASSERT_EQ(kept.Count(), 1) << c.name;
    EXPECT_EQ(kept.Running()->GetKind(), BEHAVIOUR_Hide);
    EXPECT_EQ(kept.WaitCount, 3);
  }
}

// One behaviour record of a kind: its version, an empty base, the words.
std::vector<uint8_t> Record(uint32_t version, std::initializer_list<uint32_t> words) {
  // The three leading words take 12 bytes; the words passed in follow them.
  std::vector<uint8_t> v;
  for (uint32_t w : {version, 1u, 0u})
    Put32(v, w);
  for (uint32_t w : words)
    Put32(v, w);
  return v;
}

TEST(BehaviourRecords, OlderVersions) {
  behaviour_guard guard;
  // The words are state 4 and target 55. The same words under version 3 are a valid guard but no
  // attack.
  ASSERT_EQ(ReadBytes(Record(3, {4, 55}), [&](file_stream &f) { return guard.Read(f); }), RES_Ok);
  EXPECT_EQ(guard.Target, 55);
  behaviour_attack attack;
  EXPECT_EQ(ReadBytes(Record(3, {4, 55}), [&](file_stream &f) { return attack.Read(f); }), RES_Version);

  // A version 1 sentry has one word more, dropped: the record ends there.
  behaviour_sentry sentry;
  // State 1, target 8, home at raw 256 and 512, and 99 as the extra word. The stream is kept open
  // after the read to see that 99 was consumed too; otherwise ReadI32 would still find it.
  std::vector<uint8_t> v1 = Record(1, {1, 8, 256, 512, 99});
  file_stream *f = sprite_fixtures::StreamOf(v1);
  ASSERT_EQ(sentry.Read(*f), RES_Ok);
  int32_t beyond;
  EXPECT_FALSE(ReadI32(f, beyond));
  FileClose(f);
  EXPECT_EQ(sentry.Target, 8);
  EXPECT_EQ(sentry.Home.y.Raw, 512);

  behaviour_shuttle shuttle;
  // Values other than zero beforehand, since a version 1 record holds neither field and reading it
  // must reset both.
  shuttle.State = 2;
  shuttle.Timer = 5;
  ASSERT_EQ(ReadBytes(Record(1, {}), [&](file_stream &f) { return shuttle.Read(f); }), RES_Ok);
  EXPECT_EQ(shuttle.State, 0);
  EXPECT_EQ(shuttle.Timer, 0);

  behaviour_roam roam;
  // Set beforehand for the same reason: version 1 ends with the radius, so the target must come
  // back as 0.
  roam.Target = 3;
  ASSERT_EQ(ReadBytes(Record(1, {1, 10, 20, 150}), [&](file_stream &f) { return roam.Read(f); }), RES_Ok);
  EXPECT_EQ(roam.Radius, 150);
  EXPECT_EQ(roam.Target, 0);

  // A patrol of version 1 has no target; a waypoint before the route's
  // first point is the first point.
  behaviour_patrol patrol;
  ASSERT_EQ(ReadBytes(Record(1, {1, uint32_t(-1), 24, 3, 1, 100, 200}),
                      [&](file_stream &f) { return patrol.Read(f); }),
            RES_Ok);
  // The record holds -1, which reading raises to 0. Its last three words are a route of one point
  // at raw 100 and 200.
  EXPECT_EQ(patrol.Waypoint, 0);
  EXPECT_EQ(patrol.EndMode, PATROL_WalkBack);
  ASSERT_EQ(patrol.Route.size(), 1u);
  EXPECT_EQ(patrol.Route[0].y.Raw, 200);
  EXPECT_EQ(ReadBytes(Record(3, {}), [&](file_stream &f) { return patrol.Read(f); }), RES_Version);
}

// Every version of the fighting and shuttling kinds' records, the older
// ones as a level file holds them: read whole, refused when cut anywhere
// or of a version none of them has.
TEST(BehaviourRecords, EveryVersionOfTheFightingKindsReadsAndNoTruncationDoes) {
  struct {
    const char *name;
    int32_t kind;
    std::vector<uint8_t> record;
  } cases[] = {
      {"guard 1", BEHAVIOUR_Guard, Record(1, {2, 41})},
      {"guard 3", BEHAVIOUR_Guard, Record(3, {2, 41})},
      {"attack 1", BEHAVIOUR_Attack, Record(1, {2, 41})},
      {"attack2 1", BEHAVIOUR_Attack2, Record(1, {2, 41})},
      {"roam 1", BEHAVIOUR_Roam, Record(1, {2, 256, 512, 150})},
      {"roam 2", BEHAVIOUR_Roam, Record(2, {2, 256, 512, 150, 41})},
      {"sentry 1", BEHAVIOUR_Sentry, Record(1, {2, 41, 256, 512, 7})},
      {"sentry 2", BEHAVIOUR_Sentry, Record(2, {2, 41, 256, 512})},
      {"shuttle 1", BEHAVIOUR_Shuttle, Record(1, {})},
      {"shuttle 2", BEHAVIOUR_Shuttle, Record(2, {2, 300})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<behaviour> b = CreateBehaviour(c.kind);
    ASSERT_EQ(ReadBytes(c.record, [&](file_stream &f) { return b->Read(f); }), RES_Ok);
    // The version 1 shuttle is just the 12 leading bytes and holds no state; the other records go
    // on with state 2.
    if (c.record.size() > 12) {
      EXPECT_EQ(b->State, 2);
    }
    // Written back it is the newest version, which reads the same.
    std::vector<uint8_t> again = BytesWritten([&](file_stream *f) { ASSERT_EQ(b->Write(*f), RES_Ok); });
    std::unique_ptr<behaviour> back = CreateBehaviour(c.kind);
    ASSERT_EQ(ReadBytes(again, [&](file_stream &f) { return back->Read(f); }), RES_Ok);
    EXPECT_EQ(BytesWritten([&](file_stream *f) { back->Write(*f); }), again);
    // A new behaviour for each cut, so b keeps what it read from the whole record.
    ExpectEveryTruncationFails(c.record, [&](file_stream &f) { return CreateBehaviour(c.kind)->Read(f); });
    // The first word is the version. Read directly, a behaviour answers RES_Version here, while
    // inside a list the same mistake comes out as RES_Fail.
    EXPECT_EQ(ReadBytes(WithWord(c.record, 0, 9), [&](file_stream &f) { return b->Read(f); }), RES_Version);
  }
}

} // namespace
