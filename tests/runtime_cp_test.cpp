// Tracked frame routines and the pointer facade.
#include <gtest/gtest.h>

#include "engine/world.hpp"
#include "runtime/cp.hpp"
#include "runtime/minput.hpp"

using namespace eng;
using namespace game;

namespace {
// Pins down the list of tracked routines behind CP, and how MInput reads the pointer. Tests start
// waits with StartCoroutine2 on an owner, tick the world and watch Count and CheckCoroutines,
// which is true when the list is empty. An entry leaves when its routine ends, its owner is
// destroyed or disabled, or the scene is replaced. The list is shared by all tests, so the fixture
// asserts that it is empty before each one.
struct Owner : BehaviourT<Owner> {};

Routine waitFor(double s) { co_await waitSeconds(s); }

// Starts two tracked waits of 1 s and 2 s and waits only for the first.
Routine startsTwo(Owner* o, bool* firstDone) {
  co_await CP::StartCoroutine2(o, waitFor(1.0));
  *firstDone = true;
  CP::StartCoroutine2(o, waitFor(2.0));  // not waited for; a fresh 2 s from here
}

struct CpTest : ::testing::Test {
  World w;
  Owner* o = nullptr;
  void SetUp() override {
    // With this step tick(0) advances 0.25 s, so a wait of 0.5 s takes 2 ticks.
    w.fixedDeltaTime = 0.25;
    o = w.adopt(Node::create("Owner"))->add<Owner>();
    ASSERT_TRUE(CP::CheckCoroutines()) << "an earlier test left an entry behind";
  }
  // The limit keeps a routine that does not end from hanging the run; the caller then sees 100
  // instead of the expected count.
  int ticksUntilQuiet(int limit = 100) {
    int n = 0;
    while (!CP::CheckCoroutines() && n < limit) {
      w.tick(0);
      ++n;
    }
    return n;
  }
};
}  // namespace

TEST_F(CpTest, BusyFromTheStartingCallUntilTheRoutineEnds) {
  auto h = CP::StartCoroutine2(o, waitFor(0.5));
  EXPECT_FALSE(CP::CheckCoroutines());
  EXPECT_EQ(ticksUntilQuiet(), 2);
  EXPECT_TRUE(h.done());
  // A routine that ends in its first step leaves at once.
  auto quick = CP::StartCoroutine2(o, []() -> Routine { co_return; }());
  EXPECT_TRUE(quick.done());
  EXPECT_TRUE(CP::CheckCoroutines());
}

TEST_F(CpTest, WaitingOnTheHandleResumesAfterTheEntryLeft) {
  double resumedAt = -1;
  // 99 marks "not written yet", so the 0 expected below can only come from the routine.
  size_t entriesAtResume = 99;
  // Everything is passed as a parameter, not captured: the lambda object is gone after this
  // statement, while the parameters live on in the routine's frame.
  o->startRoutine([](Owner* ow, World* wd, double* at, size_t* n) -> Routine {
    co_await CP::StartCoroutine2(ow, waitFor(0.5));
    *at = wd->time();
    *n = CP::Count();
  }(o, &w, &resumedAt, &entriesAtResume));
  double started = w.time();
  for (int i = 0; i < 4; ++i) w.tick(0);
  EXPECT_GE(resumedAt - started, 0.5 - 1e-9);
  EXPECT_EQ(entriesAtResume, 0u);
}

TEST_F(CpTest, NestedTrackingKeepsTheLevelBusyUntilTheLastEnds) {
  bool firstDone = false;
  CP::StartCoroutine2(o, startsTwo(o, &firstDone));
  EXPECT_EQ(CP::Count(), 2u) << "the outer routine and its first wait";
  int n = 0;
  while (!firstDone) {
    w.tick(0);
    ++n;
  }
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(CP::CheckCoroutines()) << "the 2 s wait still runs after the outer one ended";
  // The second wait starts when the first ends, so 2 s at 0.25 s per tick gives 8.
  EXPECT_EQ(ticksUntilQuiet(), 8);
}

TEST_F(CpTest, DestroyedOrDisabledOwnerLeavesTheList) {
  CP::StartCoroutine2(o, waitFor(100));
  CP::StartCoroutine2(o, waitFor(100));
  EXPECT_EQ(CP::Count(), 2u);
  w.destroy(o->node());
  w.tick(0);
  EXPECT_TRUE(CP::CheckCoroutines()) << "a dead owner must not hold up the next level";

  Owner* p = w.adopt(Node::create("Other"))->add<Owner>();
  CP::StartCoroutine2(p, waitFor(100));
  // No tick follows, so disabling the node has to drop the entry at once.
  p->node()->setActive(false);
  EXPECT_TRUE(CP::CheckCoroutines());
  EXPECT_TRUE(CP::StartCoroutine2(p, waitFor(1)).done()) << "an inactive owner runs nothing";
  EXPECT_TRUE(CP::CheckCoroutines());
}

TEST_F(CpTest, SceneLoadClearsTheEntriesOfTheOldScene) {
  w.sceneLoader = [](World& wd, const std::string&) {
    wd.adopt(Node::create("Fresh"));
    return true;
  };
  CP::StartCoroutine2(o, waitFor(100));
  w.loadScene("Next");
  w.tick(0);
  EXPECT_TRUE(CP::CheckCoroutines());
}

TEST(MInput, ButtonZeroIsThePointer) {
  World w;
  // Press and release both arrive before one tick. They are spread over two frames, each with its
  // own position, so a quick click is not lost.
  w.pointer().press({10, 20});
  w.pointer().release({30, 40});
  w.tick(0.016);
  EXPECT_TRUE(MInput::GetMouseButtonDown(w, 0));
  EXPECT_TRUE(MInput::GetMouseButton(w, 0));
  EXPECT_FALSE(MInput::GetMouseButtonDown(w, 1));
  EXPECT_EQ(MInput::mousePosition(w), Vec3(10, 20, 0));
  w.tick(0.016);
  EXPECT_TRUE(MInput::GetMouseButtonUp(w, 0));
  EXPECT_FALSE(MInput::GetMouseButton(w, 0));
  EXPECT_FALSE(MInput::GetMouseButtonUp(w, 1));
  EXPECT_EQ(MInput::mousePosition(w), Vec3(30, 40, 0));
}
