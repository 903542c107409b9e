// The autoplayer: aiming through the scene's rays, closed-loop turns, walkthrough files, and a
// level played to its end by its walkthrough.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay_run.hpp"
#include "app/content_setup.hpp"
#include "app/platform.hpp"
#include "autoplay/aim.hpp"
#include "autoplay/autoplayer.hpp"
#include "autoplay/gestures.hpp"
#include "autoplay/walkthrough.hpp"
#include "engine/content.hpp"
#include "engine/physics.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "levels/level_script.hpp"
#include "runtime/process.hpp"
#include "util/utils.hpp"
#include "camera_fixture.hpp"
#include "runtime_fixture.hpp"
#include "temp_dir.hpp"

using namespace eng;
using namespace autoplay;

namespace {

// Gives the name of the first collider under a pixel, or an empty string when the ray hits
// nothing. It checks the aim independently, with one ray through the pixel the aim chose.
std::string firstHit(World& w, const Camera& cam, Vec2 px) {
  RaycastHit h;
  return physics::raycast(w, cam.screenPointToRay(px), h) ? h.node()->name : "";
}

// A camera at the origin looking along +z, and boxes.
struct Scene {
  World w;
  // Not owned: the camera belongs to its node, and the node belongs to `w`. The pointer is taken
  // before adopt() moves the node in and is used afterwards, so it relies on the node keeping its
  // address.
  Camera* cam = nullptr;
  Scene() {
    auto c = Node::create("Main Camera");
    c->tag = "MainCamera";
    cam = c->add<Camera>();
    w.adopt(std::move(c));
  }
  // `pos` is the middle of the box, so a unit box at z = 6 shows its near face at z = 5.5.
  Node* box(const std::string& name, Vec3 pos, Vec3 size = Vec3(1.f)) {
    auto n = Node::create(name);
    n->setLocalPosition(pos);
    n->add<BoxCollider>()->size = size;
    return w.adopt(std::move(n));
  }
  // A screen-space panel of the given pixel rect (reference size = screen size).
  Node* panel(const std::string& name, Vec2 pos, Vec2 size) {
    auto root = Node::create("Canvas");
    root->add<Canvas>();
    root->add<UIRect>();
    Node* p = root->createChild(name);
    auto* r = p->add<UIRect>();
    // With both anchors and the pivot at zero, anchoredPosition is the panel's corner and
    // sizeDelta its full size, so `pos` and `size` read directly as a pixel rect.
    r->setAnchors(Vec2(0), Vec2(0));
    r->pivot = Vec2(0);
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    p->add<Image>();
    // Asked for with each panel, so a test without UI runs without the service and a test with
    // several panels can call this repeatedly.
    w.ensureService<UIEvents>();
    w.adopt(std::move(root));
    return p;
  }
};

// Each TEST_F gets its own Scene, so boxes and panels do not carry over between tests.
struct AimTest : Scene, ::testing::Test {};

// The boat spans x from -0.9 to 0.1 with its near face at z = 3.5. A ray past its right edge has
// x/z = 0.1/3.5, which is about 0.16 at the chest's near face at z = 5.5. The chest ends at x =
// 0.5, so the strip from 0.16 to 0.5 is what shows.
TEST_F(AimTest, FindsTheVisiblePartOfAPartlyHiddenObject) {
  box("Chest", {0, 0, 6});
  box("Boat", {-0.4f, 0, 4});  // hides the left of the chest, its middle included
  // Guards the setup: if the boat did not cover the middle, an aim that just takes the centre
  // would pass too.
  ASSERT_EQ(firstHit(w, *cam, w.screenSize / 2.f), "Boat");
  Aim aim = aimAtNode(w, *cam, *w.find("Chest"), 9);
  ASSERT_TRUE(aim.found()) << aim.why;
  // Every point offered has to hit the chest, not just the best one, since gestures may pick
  // another, as the turn test does with farthestFrom().
  for (const AimPoint& p : aim.points) EXPECT_EQ(firstHit(w, *cam, p.pixel), "Chest") << p.pixel.x;
  AimPoint best = aim.best();
  EXPECT_TRUE(best.interior);
  EXPECT_GT(best.pixel.x, w.screenSize.x / 2) << "the chest shows on the right of the boat";
  EXPECT_NEAR(best.distance, 5.5f, 0.6f);
}

TEST_F(AimTest, AvoidsUICoveringPartOfTheObject) {
  // Two units wide and centred, so the chest reaches into both halves of the screen and just the
  // right half stays free of the bar.
  box("Chest", {0, 0, 6}, {2, 1, 1});
  panel("Bar", {0, 0}, {w.screenSize.x / 2, w.screenSize.y});  // the left half of the screen
  Aim aim = aimAtNode(w, *cam, *w.find("Chest"), 9);
  ASSERT_TRUE(aim.found()) << aim.why;
  for (const AimPoint& p : aim.points) EXPECT_GT(p.pixel.x, w.screenSize.x / 2);
}

TEST_F(AimTest, SaysWhatKeepsAnObjectFromBeingPressed) {
  // `why` serves as both expectations: an empty text means the aim must succeed, any other text
  // that it must fail with exactly that reason. `setUp` may be null when the chest's position
  // alone makes the case.
  struct Case {
    const char* what;
    Vec3 chest;
    std::function<void(Scene&)> setUp;
    float reach;
    const char* why;
  };
  // The chest at z = 20 appears twice, with a reach of 9 and with no limit, so reach is the one
  // difference between failing and passing. Its near face is 19.5 from the camera's position, yet
  // 19.2 is expected, so an aim's distance is not simply measured from that position.
  const std::vector<Case> cases = {
      {"hidden behind another box", {0, 0, 6}, [](Scene& f) { f.box("Boat", {0, 0, 4}, Vec3(3)); },
       9, "the ray through every visible point of 'Chest' hits 'Boat' first"},
      {"too far for a press", {0, 0, 20}, nullptr, 9,
       "'Chest' is 19.2 units from the camera; a press reaches less than 9"},
      {"out of reach is fine for a point of view", {0, 0, 20}, nullptr, kInfinity, ""},
      {"behind the camera", {0, 0, -6}, nullptr, 9, "'Chest' is behind the camera"},
      {"off to the side", {40, 0, 6}, nullptr, 9, "'Chest' is outside the camera's view"},
      {"inactive", {0, 0, 6}, [](Scene& f) { f.w.find("Chest")->setActive(false); }, 9,
       "'Chest' is not active"},
      {"collider off", {0, 0, 6},
       [](Scene& f) { f.w.find("Chest")->get<BoxCollider>()->setEnabled(false); }, 9,
       "'Chest' has no enabled collider to press on"},
      {"under UI", {0, 0, 6}, [](Scene& f) { f.panel("Pause", {0, 0}, f.w.screenSize); }, 9,
       "'Chest' is covered by the UI element 'Pause' wherever it shows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A scene of its own for each case, because the boat, the panel and the switched-off chest
    // would otherwise stay for the cases after it. The fixture's own world is not used here.
    Scene f;
    f.box("Chest", c.chest);
    if (c.setUp) c.setUp(f);
    Aim aim = aimAtNode(f.w, *f.cam, *f.w.find("Chest"), c.reach);
    EXPECT_EQ(aim.found(), std::string(c.why).empty());
    EXPECT_EQ(aim.why, c.why);
  }
}

TEST_F(AimTest, UIButtonsAreAimedThroughTheirRectAndNotUnderOthers) {
  Node* ok = panel("Hint", {100, 100}, {80, 40});
  ok->add<Button>();
  Aim aim = aimAtUI(w, *ok);
  ASSERT_TRUE(aim.found()) << aim.why;
  EXPECT_TRUE((Rect{100, 100, 80, 40}.contains(aim.best().pixel)));

  // Covers x 400 to 480 and y 100 to 140. The dialog spans 300 to 600 and 50 to 250, so no pixel
  // of this panel is left free. It has no Button, so being covered is the reason expected even for
  // a plain image.
  Node* under = panel("Exit", {400, 100}, {80, 40});
  panel("Dialog", {300, 50}, {300, 200});  // a later canvas, drawn on top
  aim = aimAtUI(w, *under);
  EXPECT_FALSE(aim.found());
  EXPECT_EQ(aim.why, "'Exit' is covered by 'Dialog'");

  // This panel was aimed at successfully above, so the flag is the one thing that can cause the
  // refusal.
  ok->get<Button>()->interactable = false;
  EXPECT_EQ(aimAtUI(w, *ok).why, "'Hint' is not interactable");
}

// A turnable that follows the pointer's angle about its pivot: four times that angle between
// frames, at most 10 degrees a frame, limited to an arc when it has one.
struct TestDial : BehaviourT<TestDial> {
  Camera* cam = nullptr;
  Vec3 localAxis{0, 0, 1};
  // The node's rotation at Angle 0. Each update builds the rotation from this and Angle instead of
  // adding to the last rotation, so rounding does not pile up in it.
  Quat rest = identityQuat();
  // Equal limits mean a dial without an arc, which may go on past a full turn.
  float Angle = 0, minAngle = 0, maxAngle = 0;
  float gain = 4, cap = 10;
  bool locked = false, drag = false;
  float dis = 0;
  Vec3 startPoint{0.f};
  // Measurements for the test: `frames` counts the updates spent dragging, `fastest` is the
  // largest change of Angle in one update, rounded up to whole degrees.
  int frames = 0, fastest = 0;

  void update() override {
    Pointer& p = world()->pointer();
    Ray r = cam->screenPointToRay(p.position());
    // The frame of the press only takes hold and notes the point; turning starts with the next
    // held frame. The ray must meet this node first and closer than 9 units, so a press beside or
    // behind something leaves `drag` false.
    if (p.down()) {
      RaycastHit h;
      if (physics::raycast(*world(), r, h) && h.node() == node() && h.distance < 9) {
        drag = true;
        dis = h.distance;
        startPoint = r.at(dis);
      }
    } else if (p.held() && drag) {
      // The pointer's point is taken at the distance of the grab, not by a new raycast, so the
      // drag goes on when the pointer leaves the collider.
      Vec3 point = r.at(dis), n = node()->rotation() * localAxis, c = node()->position();
      Vec3 u = c - startPoint, v = c - point;
      // Taking out the part along the axis leaves both arms in the plane of rotation, so a dial
      // seen at a slant measures the angle about its own axis.
      u -= n * glm::dot(u, n);
      v -= n * glm::dot(v, n);
      // Signed angle from the last arm to the new one about `n`. With a gain of 4, a pointer move
      // of 2 degrees turns the dial by 8, while 3 degrees ask for 12 and are cut to 10 below.
      float a = gain * std::atan2(glm::dot(n, glm::cross(u, v)), glm::dot(u, v)) * kRad2Deg;
      float before = Angle;
      if (!locked) Angle += std::clamp(a, -cap, cap);
      // Keeps the angle just inside the arc: 0 to 90 allows 0.001 to 89.999. std::clamp needs its
      // lower bound below the upper one, so an arc running through zero, such as 300 to 60, cannot
      // be given to this dial.
      if (minAngle != maxAngle) Angle = std::clamp(Angle, minAngle + 0.001f, maxAngle - 0.001f);
      fastest = std::max(fastest, static_cast<int>(std::ceil(std::fabs(Angle - before))));
      node()->setLocalRotation(rest * angleAxis(Angle, localAxis));
      // Moves on even when the step was capped, clamped or locked, so the part that was cut off is
      // lost and not caught up in later frames.
      startPoint = point;
      ++frames;
    }
    if (p.up()) drag = false;
  }
};

// Owns the gesture under test.
struct Runner : BehaviourT<Runner> {};

// Limits left at 0 and 0 give a free dial. `gain` and `cap` come last with defaults, so only the
// steeper case has to name them.
struct TurnCase {
  const char* what;
  Vec3 camPos;
  Vec3 localAxis;
  Vec3 colliderSize;
  float start, target, minAngle, maxAngle;
  float gain = 4, cap = 10;
};

// The turn is steered by reading the dial's real angle back through TurnControl, so the same
// gesture has to work for different gains, views and arcs without being told about them.
TEST(Gestures, ClosedLoopTurnReachesTheAngle) {
  const std::vector<TurnCase> cases = {
      {"dial facing the camera, a long way round", {0, 0, 0}, {0, 0, 1}, {2, 2, 0.2f}, 0, 135, 0, 0},
      {"dial facing the camera, backwards", {0, 0, 0}, {0, 0, 1}, {2, 2, 0.2f}, 30, -60, 0, 0},
      {"wheel seen from above at a slant", {0, 3, 1}, {0, 1, 0}, {2, 0.2f, 2}, 0, 200, 0, 0},
      {"lever with an arc, through its middle", {0, 0, 0}, {0, 0, 1}, {2, 2, 0.2f}, 10, 80, 0, 90},
      {"a steeper follower (eight times the pointer)", {0, 0, 0}, {0, 0, 1}, {2, 2, 0.2f}, 0, 100,
       0, 0, 8, 180},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    auto camNode = Node::create("Main Camera");
    camNode->setLocalPosition(c.camPos);
    Camera* cam = camNode->add<Camera>();
    Node* camN = w.adopt(std::move(camNode));
    camN->lookAt({0, 0, 5});
    auto d = Node::create("Dial");
    d->setLocalPosition({0, 0, 5});
    d->add<BoxCollider>()->size = c.colliderSize;
    auto* dial = d->add<TestDial>();
    dial->cam = cam;
    dial->localAxis = c.localAxis;
    dial->Angle = c.start;
    dial->minAngle = c.minAngle;
    dial->maxAngle = c.maxAngle;
    dial->gain = c.gain;
    dial->cap = c.cap;
    // TestDial writes its rotation only while dragged, so the node has to be put at the starting
    // angle here. Otherwise it would stand at 0 while Angle already says 30, and jump on the first
    // drag.
    d->setLocalRotation(angleAxis(c.start, c.localAxis));
    Node* dn = w.adopt(std::move(d));
    Runner* run = w.adopt(Node::create("Runner"))->add<Runner>();

    Aim aim = aimAtNode(w, *cam, *dn, 9);
    ASSERT_TRUE(aim.found()) << aim.why;
    // Grips far from the pivot as seen on the screen. Close to the pivot the arms in TestDial
    // shrink towards zero, and a pixel of movement would mean a large, unsteady angle.
    AimPoint grip = aim.farthestFrom(Vec2(cam->worldToScreenPoint(dn->position())));
    TurnControl t;
    t.name = "Dial";
    // These callbacks read the live dial, so the gesture sees what its last pointer move really
    // did. They hold plain pointers, which stay good because the world outlives the routine.
    t.angle = [dial] { return dial->Angle; };
    t.pivot = [dn] { return dn->position(); };
    t.axis = [dn, dial] { return dn->rotation() * dial->localAxis; };
    t.held = [dial] { return dial->drag; };
    t.minAngle = c.minAngle;
    t.maxAngle = c.maxAngle;
    // Filled in by the routine through a reference, so it must outlive the ticks below.
    Outcome out;
    RoutineHandle h = run->startRoutine(turnTo(w, Ref<Camera>(cam), grip.pixel, grip.distance, t,
                                               c.target, 1.f, 600, out));
    // Bounded, so a gesture that never finishes fails the checks below instead of hanging the
    // test.
    for (int i = 0; i < 600 && h.running(); ++i) w.tick(1.0 / 60);
    EXPECT_TRUE(h.done());
    EXPECT_FALSE(out.failed) << out.why;
    // Compared through turnRemaining() because a free dial may arrive from the other side: from 0
    // to 200 the short way is -160, and an Angle of -160 is the same position.
    EXPECT_LE(std::fabs(turnRemaining(dial->Angle, c.target, c.minAngle, c.maxAngle)), 1.f)
        << dial->Angle;
    EXPECT_FALSE(w.pointer().held()) << "released at the end";
    // The dial drops whatever exceeds its cap, so a gesture that asked for more would lose track
    // of its own movement. The eightfold dial has a cap of 180 and is left out.
    if (c.cap <= 10) {
      EXPECT_LE(dial->fastest, 9) << "the pointer asks for less than the limit";
    }
    // The frames allowed follow from the way: 135 degrees give 135 / 8 + 30, about 47 frames,
    // where the dial's cap would need at least 14. The 30 leaves room for the start and for
    // settling at the end.
    float way = std::fabs(turnRemaining(c.start, c.target, c.minAngle, c.maxAngle));
    EXPECT_LT(dial->frames, way / 8 + 30) << "turns at close to full speed";
  }
}

TEST(Gestures, TurnFailsWhenTheObjectDoesNotFollow) {
  World w;
  auto camNode = Node::create("Main Camera");
  Camera* cam = camNode->add<Camera>();
  w.adopt(std::move(camNode));
  auto d = Node::create("Dial");
  d->setLocalPosition({0, 0, 5});
  d->add<BoxCollider>()->size = {2, 2, 0.2f};
  auto* dial = d->add<TestDial>();
  dial->cam = cam;
  // The dial still takes hold and reports `drag`, but its angle does not change. That separates
  // this failure from the missed press further down.
  dial->locked = true;
  Node* dn = w.adopt(std::move(d));
  Runner* run = w.adopt(Node::create("Runner"))->add<Runner>();
  TurnControl t{"Dial", [dial] { return dial->Angle; }, [dn] { return dn->position(); },
                [] { return Vec3(0, 0, 1); }, [dial] { return dial->drag; }, 0, 0};
  Outcome out;
  RoutineHandle h = run->startRoutine(
      turnTo(w, Ref<Camera>(cam), Vec2(760, 360), 5, t, 90, 1, 600, out));
  for (int i = 0; i < 600 && h.running(); ++i) w.tick(1.0 / 60);
  EXPECT_EQ(out.why, "'Dial' stays at 0 degrees (target 90)");
  // The budget is 600 frames, so the gesture has to notice the lack of movement itself and not
  // simply run out of time.
  EXPECT_LT(w.frame(), 100u) << "gives up well before the budget";
  EXPECT_FALSE(w.pointer().held());

  // A press beside the dial never takes hold.
  Outcome miss;
  // The pixel lies near a corner of the screen, away from the dial, so its raycast misses and
  // `drag` stays false. Ten ticks are enough only if the hold is checked right after the press.
  h = run->startRoutine(turnTo(w, Ref<Camera>(cam), Vec2(10, 10), 5, t, 90, 1, 600, miss));
  for (int i = 0; i < 10 && h.running(); ++i) w.tick(1.0 / 60);
  EXPECT_EQ(miss.why, "the press on 'Dial' did not take hold of it");
}

// A slider that follows the pointer's point at its grab distance, kept inside its box.
struct TestSlider : BehaviourT<TestSlider> {
  Camera* cam = nullptr;
  Vec3 boxMin{0.f}, boxMax{0.f};
  bool drag = false;
  float dis = 0;
  Vec3 startPoint{0.f};
  void update() override {
    Pointer& p = world()->pointer();
    Ray r = cam->screenPointToRay(p.position());
    if (p.down()) {
      RaycastHit h;
      if (physics::raycast(*world(), r, h) && h.node() == node() && h.distance < 9) {
        drag = true;
        dis = h.distance;
        startPoint = r.at(dis);
      }
    } else if (p.held() && drag) {
      Vec3 point = r.at(dis);
      // Adds a world-space movement to the local position, which is right only while the node has
      // no turned or scaled parent. At the edge of the box startPoint still follows the pointer,
      // so the slider moves back as soon as the pointer turns round.
      node()->setLocalPosition(glm::clamp(node()->localPosition() + point - startPoint, boxMin, boxMax));
      startPoint = point;
    }
    if (p.up()) drag = false;
  }
};

TEST(Gestures, ClosedLoopSlideReachesThePosition) {
  World w;
  auto camNode = Node::create("Main Camera");
  camNode->setLocalPosition({0, 2, 0});
  Camera* cam = camNode->add<Camera>();
  w.adopt(std::move(camNode))->lookAt({0, 0, 5});
  auto s = Node::create("Rail");
  s->setLocalPosition({-1.5f, 0, 5});
  s->add<BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
  auto* slider = s->add<TestSlider>();
  slider->cam = cam;
  slider->boxMin = {-2, 0, 4.5f};
  slider->boxMax = {2, 0, 5.5f};  // a track across the view, slanting away from it
  Node* sn = w.adopt(std::move(s));
  Runner* run = w.adopt(Node::create("Runner"))->add<Runner>();
  // The second goal starts where the first one ended, so the slide is tried in both directions and
  // with depth changing along with x.
  for (Vec3 goal : {Vec3(1.5f, 0, 5.3f), Vec3(-1, 0, 4.6f)}) {
    // Aimed anew for each goal, since the slider has moved away from the pixel used before.
    Aim aim = aimAtNode(w, *cam, *sn, 9);
    ASSERT_TRUE(aim.found()) << aim.why;
    // The last callback drops the vertical part of a movement, as the box allows none: its lower
    // and upper y are both 0.
    SlideControl c{"Rail", [sn] { return sn->position(); }, [slider] { return slider->drag; },
                   [](Vec3 d) { return Vec3(d.x, 0, d.z); }};
    Outcome out;
    // The limit is given from the current frame, because the world has already ticked through the
    // earlier goal.
    RoutineHandle h = run->startRoutine(slideTo(w, Ref<Camera>(cam), aim.best().pixel,
                                                aim.best().distance, c, goal, 0.01f,
                                                w.frame() + 600, out));
    for (int i = 0; i < 600 && h.running(); ++i) w.tick(1.0 / 60);
    EXPECT_FALSE(out.failed) << out.why;
    EXPECT_LE(glm::length(sn->position() - goal), 0.01f);
  }
  // Out of the box: it stops at the edge and the gesture says so.
  Aim aim = aimAtNode(w, *cam, *sn, 9);
  // The goal's x of 4 lies outside the box, which ends at 2, so the closest the slider can get is
  // 2 units short.
  SlideControl c{"Rail", [sn] { return sn->position(); }, [slider] { return slider->drag; }};
  Outcome out;
  RoutineHandle h = run->startRoutine(slideTo(w, Ref<Camera>(cam), aim.best().pixel,
                                              aim.best().distance, c, Vec3(4, 0, 5), 0.01f,
                                              w.frame() + 600, out));
  for (int i = 0; i < 600 && h.running(); ++i) w.tick(1.0 / 60);
  // Searching backwards from position 0 matches just the start of the text, which leaves the
  // digits after the 2 open.
  EXPECT_EQ(out.why.rfind("'Rail' stops 2", 0), 0u) << out.why;
}

TEST(Gestures, TurnRemainingStaysInsideTheArc) {
  // Equal limits mean no arc, so the shorter way round counts, with its sign: 350 up through 360
  // to 10 is 20, and the reverse is -20.
  EXPECT_FLOAT_EQ(turnRemaining(350, 10, 0, 0), 20);
  EXPECT_FLOAT_EQ(turnRemaining(10, 350, 0, 0), -20);
  // Arc 300 up through 0 to 60: from 330 to 30 goes up through 0, from 30 to 320 comes back down.
  EXPECT_FLOAT_EQ(turnRemaining(330, 30, 300, 60), 60);
  // Down from 30 to 0 is 30 degrees and on to 320 another 40, hence -70. The other way, 290
  // degrees up, would cross the gap between 60 and 300.
  EXPECT_FLOAT_EQ(turnRemaining(30, 320, 300, 60), -70);
  // Arc 0 to 90: never the short way through the gap.
  EXPECT_FLOAT_EQ(turnRemaining(80, 10, 0, 90), -70);
}

// --- walkthrough files ---

std::vector<std::string> parseFaults(const std::string& text) {
  std::vector<std::string> out;
  auto w = parseWalkthrough(Json::parse(text), [&](const std::string& p, const std::string& m) {
    out.push_back(p + " " + m);
  });
  if (w && !out.empty()) ADD_FAILURE() << "a walkthrough with faults was returned";
  return out;
}

TEST(Walkthrough, ParseErrorsNameTheStepAndTheField) {
  struct Case {
    const char* json;
    const char* fault;
  };
  // Paths count steps from 0 and messages from 1, so /steps/1 goes with step 2. A path ends in the
  // field when that field is at fault, and at the step when something is missing. A fault of the
  // whole document has an empty path, hence the leading space in the last entry.
  const std::vector<Case> cases = {
      {R"({"steps": [{"tap": "Oar"}, {"turn": "Dial"}]})",
       "/steps/1 step 2 (turn Dial): give either 'index' or 'angle'"},
      {R"({"steps": [{"turn": "Dial", "index": 1, "angle": 30}]})",
       "/steps/0/index step 1 (turn Dial): give either 'index' or 'angle', not both"},
      {R"({"steps": [{"turn": "Dial", "index": -1}]})",
       "/steps/0/index step 1 (turn Dial): 'index' must be a whole number of 0 or more"},
      {R"({"steps": [{"turn": "Dial", "angle": 30, "tolerance": 0}]})",
       "/steps/0/tolerance step 1 (turn Dial to 30 degrees): 'tolerance' must be degrees above 0"},
      {R"({"steps": [{"slide": "Rail", "fraction": 1.5}]})",
       "/steps/0/fraction step 1 (slide Rail to 1.5 of its track): 'fraction' must lie from 0 to 1"},
      {R"({"steps": [{"tapp": "Chest"}]})", "/steps/0 step 1: names no action"},
      {R"({"steps": [{"tapp": "Chest"}]})", "(did you mean 'tap'?)"},
      {R"({"steps": [{"tap": "A", "button": "B"}]})",
       "/steps/0 step 1: names two actions ('tap' and 'button')"},
      {R"({"steps": [{"use": "Key"}]})",
       "/steps/0 step 1 (use Key): 'on' is missing: the trigger to use 'Key' on"},
      {R"({"steps": [{"tap": "A", "frame": 3}]})",
       "/steps/0/frame step 1 (tap A): 'frame' is not a field of a tap step (did you mean 'frames'?)"},
      {R"({"steps": [{"tap": "A", "frames": 0}]})", "/steps/0/frames step 1 (tap A): 'frames' must"},
      {R"({"steps": [{"orbit": [100]}]})", "/steps/0/orbit step 1: 'orbit' must be the pointer"},
      {R"({"steps": [{"wait": -2}]})", "/steps/0/wait step 1: 'wait' must be a number of seconds"},
      {R"({"steps": [{"tap": ""}]})", "/steps/0/tap step 1: 'tap' must name a scene object"},
      {R"({"steps": [{"expectTask": 3}]})", "/steps/0/expectTask step 1: 'expectTask' must name a task"},
      {R"({"steps": [7]})", "/steps/0 step 1: must be an object"},
      {R"({"step": []})", "/step 'step' is not a walkthrough field (did you mean 'steps'?)"},
      {R"({"frames": 10})", " 'steps' must be a list of steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<std::string> faults = parseFaults(c.json);
    ASSERT_FALSE(faults.empty());
    bool found = false;
    // The expected text may be any part of any fault, so the table can hold just the telling
    // piece, and one input may appear twice for two pieces.
    for (auto& f : faults) found = found || f.find(c.fault) != std::string::npos;
    EXPECT_TRUE(found) << faults[0];
  }
}

TEST(Walkthrough, LoadsFromContentWithFileAndLineInFaults) {
  TempDir dir;
  dir.write("Walkthroughs/LevelGood.jsonc", R"({
  // the whole solution
  "frames": 300,
  "steps": [
    {"tap": "pointGate"},
    {"turn": "Dial", "index": 2},
    {"slide": "Rail", "fraction": 0.5},
    {"use": "Key", "on": "Lock", "frames": 90},
    {"orbit": [200, -40]},
    {"wait": 0.5}, {"quiet": true},
    {"expectTask": "open"}, {"expectInactive": "Key"}
  ]
})");
  dir.write("Walkthroughs/LevelBad.jsonc", "{\n  \"steps\": [\n    {\"tap\": \"Oar\"},\n"
                                           "    {\"turn\": \"Dial\", \"index\": \"two\"}\n  ]\n}\n");
  // The second argument is the name used for the folder in messages. The files really lie in a
  // temporary folder, yet the faults below begin with "content/".
  ContentLibrary lib(dir.path, "content");
  ContentErrors errors;
  auto good = loadWalkthrough(lib, "LevelGood", errors);
  ASSERT_TRUE(good) << (errors.empty() ? "" : errors.list()[0].text());
  EXPECT_EQ(good->file, "content/Walkthroughs/LevelGood.jsonc");
  EXPECT_EQ(good->frames, 300);
  std::vector<std::string> shown;
  for (auto& s : good->steps) shown.push_back(s.describe());
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "tap pointGate", "turn Dial to index 2", "slide Rail to 0.5 of its track",
                       "use Key on Lock", "orbit 200 -40", "wait 0.5 s", "quiet",
                       "expectTask open", "expectInactive Key"}));
  EXPECT_EQ(good->steps[1].line, 6);
  // A step's own frame limit, separate from the 300 for the walkthrough as a whole.
  EXPECT_EQ(good->steps[3].frames, 90);

  EXPECT_FALSE(loadWalkthrough(lib, "LevelBad", errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.list().back().text(),
            "content/Walkthroughs/LevelBad.jsonc:4: step 2 (turn Dial): 'index' must be a whole "
            "number of 0 or more");
  // A separate list, so that finding it filled proves this very call reported the absent file.
  ContentErrors missing;
  EXPECT_FALSE(loadWalkthrough(lib, "Level7", missing));
  EXPECT_FALSE(missing.empty());
}

// --- a level played by its walkthrough ---

// Completes the level's task when a tap lands on its node, as the game's own objects do: a ray
// from the main camera through the pointer on release.
struct TapToComplete : BehaviourT<TapToComplete> {
  void update() override {
    World& w = *world();
    // Both globals are checked because this runs on every update, including those when no level is
    // running.
    if (!w.pointer().up() || !game::Global::Camera || !game::Global::Process) return;
    RaycastHit h;
    // Only the first hit counts, so a wall in front of the node keeps the task from being
    // completed.
    if (physics::raycast(w, game::Global::Camera->screenPointToRay(w.pointer().position()), h) &&
        h.node() == node())
      game::Global::Process->CompleteTask("tap box");
  }
};

// One task, "tap box"; the level ends once it is complete.
class AutoplayProbe : public ComponentT<AutoplayProbe, game::LevelScript> {
 public:
  void Init() override { TasksFromArray({"tap box"}); }
  void First() override { startRoutine(finish()); }

 private:
  // Waits for the list of open tasks to run out. It depends on Init() having filled that list
  // first, as an empty one would end the level at once.
  Routine finish() {
    co_await waitUntil([this] { return GetCurTask().empty(); });
    EndLevel();
  }
};
PAPER_REGISTER(AutoplayProbe) { t.base("LevelScript"); }

// The menu clears the end-of-level mark as soon as it has read it.
struct MenuTakesTheMark : BehaviourT<MenuTakesTheMark> {
  // Makes sure the autoplayer has noticed the level's end by some other moment than after the menu
  // has started, when the mark is already gone.
  void start() override { game::Global::gotolevel = false; }
};

struct Played {
  // Copies, because the autoplayer is started in a world that is destroyed when play() returns.
  Autoplayer::Result result;
  std::string line;
  std::vector<std::string> log;
};

Played play(const std::string& steps, bool wall = false) {
  testlevel::LevelWorld lw;
  // The fixture's loader is kept and wrapped, and captured by value since the member is replaced
  // on the next line. The wrapper adds parts by node name, so it does the right thing for the
  // level and for the menu loaded after it.
  auto build = lw.w.sceneLoader;
  lw.w.sceneLoader = [build, wall](World& w, const std::string& name) {
    if (!build(w, name)) return false;
    if (Node* menu = w.find("Menu")) menu->add<MenuTakesTheMark>();
    if (Node* b = w.find("Box")) {
      b->add<BoxCollider>();
      b->add<TapToComplete>();
      if (wall) {
        Node* wallNode = w.find("Level")->createChild("Wall");
        // Stands between the camera and the box and is large enough to hide it completely, so each
        // ray towards the box meets the wall first.
        wallNode->setLocalPosition({0, 1, -2});
        wallNode->add<BoxCollider>()->size = {6, 6, 0.1f};
      }
    }
    return true;
  };
  std::vector<std::string> failures;
  auto wt = parseWalkthrough(Json::parse(steps),
                             [&](const std::string&, const std::string& m) { failures.push_back(m); });
  // Not an ASSERT, which gtest allows only in functions returning void.
  EXPECT_TRUE(wt) << (failures.empty() ? "" : failures[0]);
  Played p;
  auto old = setLogSink([&](LogLevel, const std::string& l) { p.log.push_back(l); });
  EXPECT_TRUE(lw.w.loadSceneNow("AutoplayProbe"));
  Autoplayer* ap = Autoplayer::Start(lw.w, wt);
  for (int i = 0; i < 2000 && ap->running(); ++i) lw.w.tick(0);
  // The sink writes into the local `p`, so the old one has to be back before this function
  // returns.
  setLogSink(old);
  p.result = ap->result();
  p.line = ap->finalLine();
  return p;
}

TEST(Autoplay, PlaysALevelToItsEnd) {
  Played p = play(R"({"steps": [{"wait": 0.5}, {"tap": "Box"}, {"expectTask": "tap box"}]})");
  EXPECT_EQ(p.result, Autoplayer::Result::LevelEnded);
  EXPECT_EQ(p.line, "autoplay: level ended");
  std::vector<std::string> steps;
  // Keeps just the lines announcing a step; the closing "autoplay: level ended" does not have this
  // beginning and is checked on its own above.
  for (auto& l : p.log)
    if (l.rfind("autoplay: step", 0) == 0) steps.push_back(l);
  EXPECT_EQ(steps, (std::vector<std::string>{"autoplay: step 1/3 wait 0.5 s",
                                             "autoplay: step 2/3 tap Box",
                                             "autoplay: step 3/3 expectTask tap box"}));
  EXPECT_EQ(game::Global::Process.get(), nullptr) << "the menu scene replaced the level";
}

TEST(Autoplay, NamesTheStepThatFails) {
  struct Case {
    const char* steps;
    const char* line;
    bool wall = false;
  };
  // The double tap fails at its second step because the first tap completes the only task and so
  // ends the level. In the last case nothing completes the task, so the steps pass and the wait
  // for the end runs out after 30 frames.
  const std::vector<Case> cases = {
      {R"({"steps": [{"tap": "Boxx"}]})",
       "autoplay: failed at step 1 (tap Boxx): there is no scene object 'Boxx' (did you mean "
       "'Box'?)"},
      {R"({"steps": [{"quiet": true}, {"tap": "Box"}]})",
       "autoplay: failed at step 2 (tap Box): the ray through every visible point of 'Box' hits "
       "'Wall' first",
       true},
      {R"({"steps": [{"expectTask": "tap bx"}]})",
       "autoplay: failed at step 1 (expectTask tap bx): the level has no task 'tap bx' (did you "
       "mean 'tap box'?)"},
      {R"({"steps": [{"expectTrigger": "Opened", "frames": 5}]})",
       "autoplay: failed at step 1 (expectTrigger Opened): trigger 'Opened' is not set"},
      {R"({"steps": [{"turn": "Box", "index": 1}]})",
       "autoplay: failed at step 1 (turn Box to index 1): 'Box' is not a turnable object"},
      {R"({"steps": [{"use": "Key", "on": "Box"}]})",
       "autoplay: failed at step 1 (use Key on Box): 'Key' is not in the inventory"},
      {R"({"steps": [{"orbit": [10, 0]}]})",
       "autoplay: failed at step 1 (orbit 10 0): a drag of 10, 0 pixels is a tap, not a camera "
       "turn; drag at least 44 pixels"},
      {R"({"steps": [{"tap": "Box"}, {"tap": "Box"}]})",
       "autoplay: failed at step 2 (tap Box): the level ended before this step"},
      {R"({"frames": 30, "steps": [{"wait": 0}]})",
       "autoplay: failed after the last step: the level did not end within 30 frames (the level "
       "is idle)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    Played p = play(c.steps, c.wall);
    EXPECT_EQ(p.result, Autoplayer::Result::Failed);
    EXPECT_EQ(p.line, c.line);
  }
}

// The camera level of the navigation tests, walked through by the autoplayer.
struct AutoplayCamera : camtest::CameraLevel {
  Autoplayer* run(const std::string& steps) {
    auto wt = parseWalkthrough(Json::parse(steps), [](const std::string&, const std::string& m) {
      ADD_FAILURE() << m;
    });
    Autoplayer* ap = Autoplayer::Start(w, wt);
    // With the end out of reach, a run whose steps all pass still fails, with a text starting
    // "after the last step". The tests below take that beginning as success; one frame keeps the
    // useless wait short.
    ap->endFrames = 1;  // this level never ends
    for (int i = 0; i < 3000 && ap->running(); ++i) tick();
    return ap;
  }
};

TEST_F(AutoplayCamera, WalksToAPointAndLooksAround) {
  float yaw0 = yaw();
  Autoplayer* ap = run(R"({"steps": [{"tap": "pointA"}, {"orbit": [-300, 0]}, {"quiet": true}]})");
  EXPECT_EQ(ap->failure().rfind("after the last step", 0), 0u) << ap->failure();
  EXPECT_EQ(cc().target.get(), find("pointA"));
  // 300 of 1280 pixels at 100 degrees a view's width, without gliding on after the release.
  float turned = deltaAngle(yaw0, yaw());
  // 300 / 1280 of 100 degrees is 23.4. The tolerance is small enough to catch a camera that keeps
  // gliding after the release.
  EXPECT_NEAR(turned, 23.4f, 1.5f);
  EXPECT_NEAR(cc().axisX, 0.f, 1e-4f) << "the last step waited for the camera to come to rest";
}

TEST_F(AutoplayCamera, SaysWhyAPointCannotBeTapped) {
  Autoplayer* ap = run(R"({"steps": [{"tap": "pointA"}, {"tap": "pointBehind"}]})");
  EXPECT_EQ(ap->finalLine(),
            "autoplay: failed at step 2 (tap pointBehind): 'pointBehind' is behind the camera");
  // The second run goes on in the same world, where the first has already moved the camera to
  // pointA.
  ap = run(R"({"steps": [{"tap": "pointA"}]})");
  EXPECT_EQ(ap->finalLine(), "autoplay: failed at step 1 (tap pointA): 'pointA' has no enabled "
                             "collider to press on")
      << "the camera stands on it";
}

// Deactivates its node after some frames: a panel on its way out.
struct HideAfter : BehaviourT<HideAfter> {
  int frames = 0;
  void update() override {
    // Decrements before testing, so a value of 40 hides the node on its 40th update, and the
    // default of 0 on the first.
    if (--frames <= 0) node()->setActive(false);
  }
};

TEST_F(AutoplayCamera, WaitsForWhatCoversItsTargetToGo) {
  auto ui = Node::create("Curtain");
  // The high sorting order puts the curtain above other canvases, so the tap has no free pixel
  // until it goes.
  ui->add<Canvas>()->sortingOrder = 50;
  ui->add<UIRect>();
  ui->add<Image>();
  ui->add<HideAfter>()->frames = 40;
  w.adopt(std::move(ui));
  Autoplayer* ap = run(R"({"steps": [{"tap": "pointA"}]})");
  EXPECT_EQ(ap->failure().rfind("after the last step", 0), 0u) << ap->failure();
  // The walkthrough has no "quiet" step, so the player may finish while the camera is still on its
  // way.
  settle();
  EXPECT_EQ(cc().target.get(), find("pointA"));
}

// --- the fixture level from content, through the application's --autoplay ---

struct SandboxRun {
  // Stays -1 when the scene fails to load, which neither the expected 0 nor the expected 1
  // matches.
  int code = -1;
  std::string last;
};

// Plays LevelSandbox headless with its walkthrough, edited by `from` -> `to` when given.
SandboxRun playSandbox(const std::string& from = "", const std::string& to = "") {
  // Game state lives in globals and outlasts the World, so it is cleared before each run.
  game::ResetRunState();
  // A run that failed half-way has saved its finished tasks; every run starts the level afresh.
  Utils::DeleteSaved("LevelSandbox");
  World w;
  auto lib = std::make_shared<ContentLibrary>(std::filesystem::path(PAPER_SOURCE_DIR) / "content",
                                              "content");
  if (!from.empty()) {
    const std::string file = "Walkthroughs/LevelSandbox.jsonc";
    std::string text = lib->text(file).value_or("");
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // replace() throws when the position is npos, so an edit that finds no match is reported above
    // and skipped here.
    if (at != std::string::npos) lib->setFile(file, text.replace(at, from.size(), to));
  }
  app::installGameContent(w, lib);
  SandboxRun r;
  // Every log line overwrites the one before, which leaves the run's final line in `last`.
  auto old = setLogSink([&](LogLevel, const std::string& l) { r.last = l; });
  app::Options o;
  o.headless = true;
  w.fixedDeltaTime = 1.0 / 60;
  // The platform is a temporary that lives until the end of this whole statement, and so for the
  // full length of the run.
  if (w.loadSceneNow("LevelSandbox")) r.code = app::runAutoplay(o, w, *app::makeNullPlatform());
  setLogSink(old);
  // The loader is reached through a static call and is not part of `w`, so it has to be cleared by
  // hand before the world and the library go away.
  game::Templates::SetLoader(nullptr);
  return r;
}

TEST(Sandbox, ItsWalkthroughPlaysItToTheEnd) {
  SandboxRun r = playSandbox();
  EXPECT_EQ(r.last, "autoplay: level ended");
  EXPECT_EQ(r.code, 0);
}

TEST(Sandbox, ABrokenWalkthroughNamesTheFailingStep) {
  struct Case {
    const char* from;
    const char* to;
    const char* last;
  };
  // A wrong dial index is a valid turn, so it shows up only at the later expectTask. The second
  // edit removes the comma along with the step, which keeps the list valid and moves the later
  // steps down by one, so the "use" is reported as step 3.
  const std::vector<Case> cases = {
      {R"({"turn": "Dial", "index": 2})", R"({"turn": "Dial", "index": 1})",
       "autoplay: failed at step 15 (expectTask dial): task 'dial' is not complete"},
      {R"({"tap": "Key"},)", "",
       "autoplay: failed at step 3 (use Key on Lock): 'Key' is not in the inventory"},
      {R"({"slide": "Slider", "index": 2})", R"({"slide": "Slider", "index": 3})",
       "autoplay: failed at step 6 (slide Slider to index 3): 'Slider' has snap positions 0 to 2, "
       "not 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    SandboxRun r = playSandbox(c.from, c.to);
    EXPECT_EQ(r.last, c.last);
    EXPECT_EQ(r.code, 1);
  }
}

}  // namespace
