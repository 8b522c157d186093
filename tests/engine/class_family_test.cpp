#include "engine/class_family.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

enum : int32_t {
  SHAPE_Plain = 1,
  SHAPE_Round = 2,
  SHAPE_Ball = 3,
};

// A small family: a root, a class that another derives from, and a
// stand-in that answers the ball's kind without being a ball.
class shape {
public:
  shape() = default;
  virtual ~shape() = default;
  shape &operator=(const shape &) = delete;

  virtual int32_t GetKind() const { return SHAPE_Plain; }
  virtual std::unique_ptr<shape> Clone() const {
    return std::unique_ptr<shape>(new (std::nothrow) shape(*this));
  }
  static bool HoldsKind(int32_t) { return true; }

  int32_t Size = 0;
  // What only the original owns.
  not_copied<int *> Handle;
  not_copied<int32_t, -1> Channel;

protected:
  shape(const shape &) = default;
};

class round_shape : public family_kind<round_shape, SHAPE_Round, shape> {
public:
  static bool HoldsKind(int32_t kind) { return kind == SHAPE_Round || kind == SHAPE_Ball; }
  clone_ptr<shape> Inner;
};

class ball : public family_kind<ball, SHAPE_Ball, round_shape> {
public:
  int32_t Bounce = 0;
};

class fake_ball : public family_kind<fake_ball, SHAPE_Ball, shape> {};

using shape_table = kind_table<shape, made_as<SHAPE_Plain, shape>, made_as<SHAPE_Round, round_shape>,
                               made_as<SHAPE_Ball, ball>>;

TEST(ClassFamily, CloneCopiesTheClassAndItsFieldsButNotWhatTheOriginalOwns) {
  int resource = 0;
  ball b;
  b.Size = 7;
  b.Bounce = 3;
  b.Handle = &resource;
  b.Channel = 12;
  auto inner = std::make_unique<round_shape>();
  inner->Size = 5;
  round_shape *innerWas = inner.get();
  b.Inner = std::move(inner);

  std::unique_ptr<shape> copy = b.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetKind(), SHAPE_Ball);
  ball *c = As<ball>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Size, 7);
  EXPECT_EQ(c->Bounce, 3);
  EXPECT_EQ(static_cast<int *>(c->Handle), nullptr);
  EXPECT_EQ(static_cast<int32_t>(c->Channel), -1);
  // The inner shape is a copy of its own, of its own class.
  ASSERT_TRUE(c->Inner);
  EXPECT_NE(c->Inner.get(), innerWas);
  EXPECT_EQ(c->Inner->GetKind(), SHAPE_Round);
  EXPECT_EQ(c->Inner->Size, 5);
  // The original keeps what it owns.
  EXPECT_EQ(static_cast<int *>(b.Handle), &resource);
  EXPECT_EQ(static_cast<int32_t>(b.Channel), 12);
  EXPECT_EQ(b.Inner.get(), innerWas);
}

TEST(ClassFamily, AsAnswersOnlyObjectsOfTheClassThatAnswerItsKinds) {
  shape plain;
  round_shape round;
  ball b;
  fake_ball fake;
  struct row {
    shape *Object;
    bool Round, Ball;
  } rows[] = {
      {&plain, false, false},  {&round, true, false},
      {&b, true, true},        {&fake, false, false}, // answers the ball's kind, is no ball
      {nullptr, false, false},
  };
  for (const row &r : rows) {
    const int at = int(&r - rows);
    EXPECT_EQ(As<round_shape>(r.Object) != nullptr, r.Round) << at;
    EXPECT_EQ(As<ball>(r.Object) != nullptr, r.Ball) << at;
    const shape *constant = r.Object;
    EXPECT_EQ(As<ball>(constant) != nullptr, r.Ball) << at;
    if (r.Ball) EXPECT_EQ(As<ball>(r.Object), r.Object);
  }
}

TEST(ClassFamily, TheTableMakesTheClassOfEachKindAndNothingForOthers) {
  for (int32_t kind : {SHAPE_Plain, SHAPE_Round, SHAPE_Ball}) {
    std::unique_ptr<shape> made = shape_table::Make(kind);
    ASSERT_NE(made, nullptr) << kind;
    EXPECT_EQ(made->GetKind(), kind);
  }
  for (int32_t kind : {0, -1, 4, 0x7FFFFFFF})
    EXPECT_EQ(shape_table::Make(kind), nullptr) << kind;
}

} // namespace
