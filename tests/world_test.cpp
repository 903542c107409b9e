// Scene graph, lifecycle, frame order and routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/types.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {
// Shared by all Probes so that calls from different nodes appear in one order. Tests that check it
// clear it first, since it outlives each World.
std::vector<std::string> g_log;

// Each hook logs the id held at the moment of the call, so the id has to be set before adoption if
// awake and enable are to carry it.
struct Probe : BehaviourT<Probe> {
  std::string id;
  Ref<Node> target;
  void awake() override { g_log.push_back(id + ".awake"); }
  void onEnable() override { g_log.push_back(id + ".enable"); }
  void start() override { g_log.push_back(id + ".start"); }
  void update() override { g_log.push_back(id + ".update"); }
  void lateUpdate() override { g_log.push_back(id + ".late"); }
  void onDisable() override { g_log.push_back(id + ".disable"); }
  void onDestroy() override { g_log.push_back(id + ".destroy"); }
};

// Registering the fields lets instantiate carry id over to a copy and redirect target when it
// points inside the copied tree.
PAPER_REGISTER(Probe) { t.field("id", &Probe::id).field("target", &Probe::target); }

// Its destructor writes the mark when the coroutine frame holding it is destroyed. The string must
// outlive that frame.
struct Guard {
  std::string* out;
  ~Guard() { *out += "cleaned"; }
};

// Never ends by itself and counts before its first wait, so the count equals the number of steps
// run.
Routine counting(int* n) {
  for (;;) {
    ++*n;
    co_await nextFrame();
  }
}

// No test gets near 100 seconds, so the mark can only come from the routine being destroyed while
// it waits.
Routine guarded(std::string* out) {
  Guard g{out};
  co_await waitSeconds(100);
}

Routine child(std::vector<std::string>* log, World* w) {
  log->push_back("child " + std::to_string(w->frame()));
  co_await nextFrame();
  log->push_back("child end " + std::to_string(w->frame()));
}

Routine parent(std::vector<std::string>* log, World* w) {
  log->push_back("parent " + std::to_string(w->frame()));
  // The child starts at once in the same frame, and the parent goes on only after the child has
  // ended.
  co_await child(log, w);
  log->push_back("parent after " + std::to_string(w->frame()));
}

Routine eof(std::vector<std::string>* log) {
  co_await endOfFrame();
  log->push_back("eof");
}
}  // namespace

TEST(World, LifecycleOrderAndDeferredDestroy) {
  g_log.clear();
  World w;
  auto root = Node::create("A");
  root->add<Probe>()->id = "a";
  Node* bNode = root->createChild("B");
  bNode->add<Probe>()->id = "b";
  EXPECT_TRUE(g_log.empty()) << "nothing runs on a detached tree";
  Node* a = w.adopt(std::move(root));
  // Awake and enable run as a pair for each node, parent first; the next check shows that start,
  // update and late each finish for all nodes before the following phase begins.
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
  g_log.clear();
  w.tick(0.016);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update", "a.late",
                                             "b.late"}));
  g_log.clear();
  Node* b = a->findChild("B");
  b->setActive(false);
  EXPECT_EQ(g_log, (std::vector<std::string>{"b.disable"}));
  EXPECT_EQ(w.find("B"), b) << "inactive nodes are found by name";
  g_log.clear();
  w.destroy(a);
  EXPECT_NE(w.find("A"), nullptr) << "destruction waits for the end of the frame";
  // A Ref turns false once its node is destroyed, so it can be tested after the tick, when the raw
  // pointer a must no longer be followed.
  Ref<Node> ref(a);
  w.tick(0.016);
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.find("A"), nullptr);
  // A still gets its full last frame. Teardown goes from child to parent, and B has no disable
  // entry here because it was already switched off.
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.update", "a.late", "b.destroy", "a.disable",
                                             "a.destroy"}));
}

// A behaviour taken off a node that stays, deferred or at once: it gets its last calls and no
// frame after reaches it (the node's other behaviours keep running).
TEST(World, SingleBehaviourTeardownLeavesTheFrameLoop) {
  for (bool deferred : {true, false}) {
    SCOPED_TRACE(deferred ? "destroy(Component*)" : "removeComponentNow");
    g_log.clear();
    World w;
    Node* n = w.adopt(Node::create("N"));
    auto* gone = n->add<Probe>();
    gone->id = "gone";
    n->add<Probe>()->id = "kept";
    int ticks = 0;
    gone->startRoutine(counting(&ticks));
    w.tick(0.016);
    // Drops the entries from setup and the first frame, so that only the teardown calls remain to
    // be compared.
    g_log.clear();
    if (deferred) {
      w.destroy(gone);
      w.tick(0.016);
    } else {
      n->removeComponentNow(gone);
    }
    // get returns a matching behaviour from the node, and the removed one was added first, so
    // finding "kept" shows that it has left the node.
    EXPECT_EQ(n->get<Probe>()->id, "kept");
    std::erase_if(g_log, [](const std::string& s) { return s.starts_with("kept"); });
    // Deferred removal lets the behaviour finish the current frame before its disable and destroy;
    // immediate removal makes those two calls with no frame in between.
    if (deferred)
      EXPECT_EQ(g_log, (std::vector<std::string>{"gone.update", "gone.late", "gone.disable",
                                                 "gone.destroy"}));
    else
      EXPECT_EQ(g_log, (std::vector<std::string>{"gone.disable", "gone.destroy"}));
    g_log.clear();
    // Taken after the teardown because the deferred case has run one more tick than the immediate
    // one.
    int before = ticks;
    w.tick(0.016);
    w.tick(0.016);
    EXPECT_EQ(g_log, (std::vector<std::string>{"kept.update", "kept.late", "kept.update",
                                               "kept.late"}));
    EXPECT_EQ(ticks, before) << "its routines went with it";
  }
}

TEST(World, TransformsFollowParents) {
  World w;
  Node* p = w.adopt(Node::create("P"));
  Node* c = p->createChild("C");
  p->setPosition({1, 2, 3});
  p->setEulerAngles({0, 90, 0});
  // The parent's 90 degree turn about y maps local +z to world +x, so the child stands at (1, 2,
  // 3) + (1, 0, 0).
  c->setLocalPosition({0, 0, 1});
  Vec3 cp = c->position();
  EXPECT_NEAR(cp.x, 2, 1e-5);
  EXPECT_NEAR(cp.z, 3, 1e-5);
  // The second argument keeps the world placement: position and the 90 degrees inherited from the
  // parent become the child's own.
  c->setParent(nullptr, true);
  EXPECT_NEAR(c->position().x, 2, 1e-5);
  EXPECT_NEAR(c->eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(c->parent(), nullptr);
}

// Every whole-degree orientation reads back in [0, 360) on each axis and turns back into itself.
TEST(World, EulerAnglesReadBackBelow360) {
  // Pitch stops at 89 either way, because at 90 degrees yaw and roll describe the same turn and
  // cannot be told apart.
  for (int x = -89; x <= 89; ++x)
    for (int y = 0; y < 360; ++y) {
      Quat q = eulerToQuat(Vec3(float(x), float(y), 0));
      Vec3 e = quatToEuler(q);
      for (int k = 0; k < 3; ++k) {
        ASSERT_GE(e[k], 0.f) << x << " " << y;
        // The bound is strict because a tiny negative angle plus 360 rounds to exactly 360 in
        // float.
        ASSERT_LT(e[k], 360.f) << x << " " << y << " axis " << k;
      }
      // A quaternion and its negative are the same rotation, so only the size of the dot product
      // matters.
      ASSERT_GT(std::abs(glm::dot(eulerToQuat(e), q)), 0.99999f) << x << " " << y;
    }
}

TEST(World, InstantiateCopiesComponentsAndRemapsInternalRefs) {
  g_log.clear();
  World w;
  auto t = Node::create("T");
  auto* pr = t->add<Probe>();
  pr->id = "t";
  Node* inner = t->createChild("Inner");
  pr->target = inner;
  Node* outside = w.adopt(Node::create("Out"));
  Node* src = w.adopt(std::move(t));
  Node* copy = w.instantiate(*src);
  auto* cp = copy->get<Probe>();
  ASSERT_NE(cp, nullptr);
  // The source points to its own Inner, so the copy must point to the copy's Inner; otherwise it
  // would act on the original.
  EXPECT_EQ(cp->target.get(), copy->findChild("Inner"));
  EXPECT_NE(cp->target.get(), inner);
  src->get<Probe>()->target = outside;
  Node* copy2 = w.instantiate(*src);
  EXPECT_EQ(copy2->get<Probe>()->target.get(), outside) << "outside refs stay as they were";
}

TEST(Routines, FirstStepAtOnceThenOncePerFrame) {
  World w;
  auto* p = w.adopt(Node::create("R"))->add<Probe>();
  int n = 0;
  p->startRoutine(counting(&n));
  EXPECT_EQ(n, 1);
  w.tick(0.1);
  w.tick(0.1);
  EXPECT_EQ(n, 3);
  p->node()->setActive(false);
  w.tick(0.1);
  EXPECT_EQ(n, 3) << "disabling the owner stops its routines";
  // The routine is removed, not paused, so nothing is left that could resume when the node is
  // enabled again.
  EXPECT_EQ(w.routineCount(), 0u);
}

TEST(Routines, StoppingDestroysTheFrame) {
  World w;
  Node* n = w.adopt(Node::create("R"));
  auto* p = n->add<Probe>();
  std::string out;
  auto h = p->startRoutine(guarded(&out));
  EXPECT_TRUE(h.running());
  // The routine is never stopped directly: destroying its owner must unwind it at the end of the
  // tick. The handle h stays usable afterwards and reports done.
  w.destroy(n);
  w.tick(0.1);
  EXPECT_EQ(out, "cleaned");
  EXPECT_TRUE(h.done());
}

TEST(Routines, NestedRoutineResumesParentInItsLastFrame) {
  World w;
  auto* p = w.adopt(Node::create("R"))->add<Probe>();
  std::vector<std::string> log;
  p->startRoutine(parent(&log, &w));
  w.tick(0.1);
  // The child ends in frame 1 and the parent resumes in that same frame, so awaiting a routine
  // costs no extra frame.
  EXPECT_EQ(log, (std::vector<std::string>{"parent 0", "child 0", "child end 1", "parent after 1"}));
}

TEST(Routines, SecondsEndOfFrameAndTimeScale) {
  World w;
  w.fixedDeltaTime = 0.25;
  auto* p = w.adopt(Node::create("R"))->add<Probe>();
  bool done = false;
  // The flag is passed as a parameter and not captured: a coroutine copies its parameters into its
  // frame, whereas captures belong to the lambda object, which is gone after this statement.
  p->startRoutine([](bool* d) -> Routine {
    co_await waitSeconds(1.0);
    *d = true;
  }(&done));
  for (int i = 0; i < 3; ++i) w.tick(0);
  EXPECT_FALSE(done);
  w.tick(0);
  EXPECT_TRUE(done) << "one second is four frames of 0.25";
  std::vector<std::string> log;
  // Started between frames, it has to wait for the end of the next tick, so the log is still empty
  // right after the start.
  p->startRoutine(eof(&log));
  EXPECT_TRUE(log.empty());
  w.tick(0);
  EXPECT_EQ(log.size(), 1u);
  w.timeScale = 0;
  w.tick(0);
  EXPECT_EQ(w.deltaTime(), 0.f);
}

TEST(World, SceneLoadAtEndOfFrameKeepsPersistentNodes) {
  World w;
  int loads = 0;
  // Returning false reports an unknown scene, which the world then exposes through sceneError. The
  // counter is raised only after that check, so the failed load leaves it at 2.
  w.sceneLoader = [&](World& wd, const std::string& name) {
    if (name == "Missing") return false;
    ++loads;
    wd.adopt(Node::create("FromScene" + name));
    return true;
  };
  ASSERT_TRUE(w.loadSceneNow("One"));
  Node* kept = w.adopt(Node::create("Kept"));
  w.keepAcrossLoads(kept);
  // Only requests the change: the old scene stays until the end of the next tick, unlike
  // loadSceneNow, which has finished when it returns.
  w.loadScene("Two");
  EXPECT_NE(w.find("FromSceneOne"), nullptr);
  w.tick(0.1);
  EXPECT_EQ(w.find("FromSceneOne"), nullptr);
  EXPECT_NE(w.find("FromSceneTwo"), nullptr);
  EXPECT_EQ(w.find("Kept"), kept);
  w.loadScene("Missing");
  w.tick(0.1);
  EXPECT_FALSE(w.sceneError().empty());
  EXPECT_EQ(loads, 2);
}

// Press and release both arrive before a frame runs. The release is held back one frame, so the
// first shows down and held, the second up, and the third nothing; otherwise a quick tap would be
// missed.
TEST(Pointer, TapBetweenFramesIsSeenOverTwoFrames) {
  World w;
  w.pointer().press({10, 10});
  w.pointer().release({10, 10});
  w.tick(0.1);
  EXPECT_TRUE(w.pointer().down());
  EXPECT_TRUE(w.pointer().held());
  w.tick(0.1);
  EXPECT_TRUE(w.pointer().up());
  EXPECT_FALSE(w.pointer().held());
  w.tick(0.1);
  EXPECT_FALSE(w.pointer().up());
}

TEST(World, FindPathTellsSameNamedNodesApartByTheirParents) {
  auto root = Node::create("UI");
  Node* restart = root->createChild("ConfirmRestart");
  Node* yes1 = restart->createChild("Window")->createChild("YesButton");
  Node* exitMenu = root->createChild("ConfirmExitMenu");
  Node* yes2 = exitMenu->createChild("Window")->createChild("YesButton");
  // A bare name gives the first match in tree order, which is why the second dialog's button needs
  // its parent in the path.
  EXPECT_EQ(root->findPath("YesButton"), yes1);
  // Levels may be left out: Window lies between the two names and is skipped.
  EXPECT_EQ(root->findPath("ConfirmExitMenu/YesButton"), yes2);
  EXPECT_EQ(root->findPath("ConfirmRestart/Window/YesButton"), yes1);
  EXPECT_EQ(root->findPath("ConfirmExitMenu/NoButton"), nullptr);
  // An empty part between two slashes matches no node; it is not ignored.
  EXPECT_EQ(root->findPath("ConfirmExitMenu//YesButton"), nullptr);
}
