// Motions, angles, snap slots and the filtered ray cast.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"

using namespace eng;
using namespace game;

namespace {
// Checks the level script's motions, its angle and slot helpers and its filtered ray cast. The
// fixture sets up a plain LevelScript in a world that moves 0.25 s per tick and puts the test
// objects under the node registered as Global::Level. Motions write their first pose inside the
// starting call, so many values are read before any tick. Angle tests go through DragableSimple,
// whose Angle may lie outside 0 to 360. Ray filtering is tried on hand-made hits first, then on
// real box colliders.
struct MotionTest : ::testing::Test {
  World w;
  LevelScript* p = nullptr;
  Node* level = nullptr;
  void SetUp() override {
    w.fixedDeltaTime = 0.25;
    p = w.adopt(Node::create("Cam"))->add<LevelScript>();
    level = w.adopt(Node::create("Level"));
    Global::Level = level;
    w.tick(0);  // the start frame of every motion below has a frame time of 0.25
  }
  // Global outlives the fixture's world, so the reference to its node is dropped here.
  void TearDown() override { Global::Level.reset(); }
  // Makes an object that turns about axis 1, which the tests read back as the y Euler angle. The
  // given angle is stored in the field only; the node itself is not turned here.
  DragableSimple* turnable(const std::string& name, float angle) {
    Node* n = level->createChild(name);
    auto* d = n->add<DragableSimple>();
    d->dtype = DragableSimple::DType::isRotable;
    d->rotAxis = 1;
    d->Angle = angle;
    return d;
  }
};
}  // namespace

TEST_F(MotionTest, MoveToWritesFromTheStartFrameAndEndsOneFrameAfterTheLast) {
  Node* t = level->createChild("t");
  std::vector<float> heights;
  auto h = CP::StartCoroutine2(p, p->MoveTo(t, {0, 1, 0}, 1));
  // Read before any tick: the starting call has already covered 0.25 s of the 1 s move.
  heights.push_back(t->localPosition().y);
  for (int i = 0; i < 3; ++i) {
    w.tick(0);
    heights.push_back(t->localPosition().y);
  }
  EXPECT_EQ(heights, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f}));
  // The target is reached, but the routine needs one more frame to end, so code waiting on it
  // resumes a frame after the last pose.
  EXPECT_TRUE(h.running());
  w.tick(0);
  EXPECT_TRUE(h.done());
  EXPECT_EQ(t->localPosition().y, 1.f);

  Node* z = level->createChild("z");
  z->setLocalPosition({1, 2, 3});
  // With zero seconds the routine ends inside the starting call.
  EXPECT_TRUE(CP::StartCoroutine2(p, p->MoveTo(z, {5, 5, 5}, 0)).done());
  EXPECT_EQ(z->localPosition(), Vec3(1, 2, 3)) << "sec 0 writes no pose";
}

TEST_F(MotionTest, WorldMoveAndLiftedTurn) {
  Node* parent = level->createChild("parent");
  parent->setLocalPosition({10, 0, 0});
  Node* t = parent->createChild("t");
  // The goal is in world space. Under a parent at x = 10 it is local (-10, 0, 4), so a local move
  // would end elsewhere.
  CP::StartCoroutine2(p, p->MoveTo3(t, {0, 0, 4}, 0.5f));
  EXPECT_NEAR(t->position().z, 2, 1e-5) << "half way after the start frame";
  w.tick(0);
  // The first tick reaches the goal and the second lets the routine end.
  w.tick(0);
  EXPECT_NEAR(glm::length(t->position() - Vec3(0, 0, 4)), 0, 1e-5);

  Node* lid = level->createChild("lid");
  Quat q = angleAxis(90, {1, 0, 0});
  CP::StartCoroutine2(p, p->RotateTo2Up(lid, q, 0.5f, {0, 0.2f, 0}));
  EXPECT_NEAR(lid->localPosition().y, 0.2f, 1e-6) << "lifted while it turns";
  w.tick(0);
  w.tick(0);
  EXPECT_NEAR(lid->localPosition().y, 0, 1e-6) << "set down when done";
  EXPECT_LT(angleBetween(lid->localRotation(), q), 0.01f);
  Node* flat = level->createChild("flat");
  CP::StartCoroutine2(p, p->RotateTo2Up(flat, q, 0, {0, 1, 0}));
  EXPECT_EQ(flat->localPosition(), Vec3(0)) << "lifts and lowers in the same frame";
  // With zero seconds the turn is not applied either, so the node is left as it was.
  EXPECT_EQ(flat->localRotation(), identityQuat());
}

TEST_F(MotionTest, RotateToTakesTheShortWayWithoutWrapping) {
  DragableSimple* d = turnable("dial", 45);
  auto h = CP::StartCoroutine2(p, p->RotateTo(d->node(), 315, 1));
  // From 45 the short way to 315 is -90 degrees. The starting call covers a quarter of it: 45 -
  // 22.5 = 22.5.
  EXPECT_FLOAT_EQ(d->Angle, 22.5f);
  while (h.running()) w.tick(0);
  // The end value stays -45 and is not rewritten to 315. GetAngle wraps it into 0 to 359,
  // RealAngle does not.
  EXPECT_FLOAT_EQ(d->Angle, -45);
  EXPECT_EQ(p->GetAngle(d->node()), 315);
  EXPECT_EQ(p->RealAngle(d->node()), -45);
  EXPECT_NEAR(d->node()->localEulerAngles().y, 315, 1e-3);

  d->Angle = 350;
  h = CP::StartCoroutine2(p, p->RotateTo(d->node(), 10, 1));
  // From 350 to 10 is +20 degrees, so the first quarter gives 355 and the end is 370, past the
  // full circle.
  EXPECT_FLOAT_EQ(d->Angle, 355);
  while (h.running()) w.tick(0);
  EXPECT_FLOAT_EQ(d->Angle, 370);
  EXPECT_EQ(p->GetAngle("dial"), 10);
}

TEST_F(MotionTest, AnglesRoundHalfToEvenIntoZeroTo359) {
  DragableSimple* d = turnable("dial", 0);
  struct Case {
    float angle;
    int get, real;
  };
  // Rounding has to come before wrapping: 359.6 becomes 360 and then 0, whereas wrapping first
  // would leave 360, outside the range. The pair 44.5 and 45.5 shows halves going to the even
  // neighbour.
  for (const Case& c : std::vector<Case>{{359.6f, 0, 360},
                                         {-90, 270, -90},
                                         {44.5f, 44, 44},
                                         {45.5f, 46, 46},
                                         {720, 0, 720},
                                         {-360, 0, -360},
                                         {-0.4f, 0, 0}}) {
    SCOPED_TRACE(c.angle);
    p->SetAngle(d->node(), c.angle);
    EXPECT_EQ(p->GetAngle(d->node()), c.get);
    EXPECT_EQ(p->RealAngle(d->node()), c.real);
  }
  // A result of 0 therefore does not prove that the object exists or can turn.
  EXPECT_EQ(p->GetAngle(level->createChild("plain")), 0) << "no interactive object";
  EXPECT_EQ(p->GetAngle("missing"), 0);
}

TEST_F(MotionTest, AngleSnapSlots) {
  DragableSimple* d = turnable("lever", 0);
  d->minAngle = 0;
  d->maxAngle = 90;
  // snap counts the intervals, not the points: 3 over 0 to 90 gives four slots, 30 degrees apart.
  d->snap = 3;
  struct Case {
    float angle;
    int slot;
  };
  // 60.2 is close enough to 60. 420 and -270 are first brought back by a full turn, to 60 and 90.
  // 45 lies between two slots and gives -1.
  for (const Case& c : std::vector<Case>{{60.2f, 2}, {420, 2}, {-270, 3}, {45, -1}, {0, 0}}) {
    SCOPED_TRACE(c.angle);
    d->Angle = c.angle;
    EXPECT_EQ(p->GetAngleSnap(d->node()), c.slot);
  }
  // The test did not build this list; reading the slot filled it.
  EXPECT_EQ(d->sPointsR, (std::vector<float>{0, 30, 60, 90}));
  p->SetAngleSnap(d->node(), 1);
  EXPECT_FLOAT_EQ(d->Angle, 30);
  EXPECT_NEAR(d->node()->localEulerAngles().y, 30, 1e-3);
  // This call starts and tracks the routine itself, so its handle is not passed to
  // StartCoroutine2.
  auto h = p->SetAngleSnapSlow(d->node(), 3, 0.5f);
  EXPECT_FALSE(CP::CheckCoroutines());
  while (h.running()) w.tick(0);
  EXPECT_EQ(p->GetAngleSnap("lever"), 3);

  // Full circle from the initial angle: 10, 100, 190, 280, 10.
  DragableSimple* wheel = turnable("wheel", 0);
  wheel->snap = 4;
  wheel->snapstart = 10;
  wheel->Angle = -80;
  // -80 is the same direction as 280, which is slot 3.
  EXPECT_EQ(p->GetAngleSnap(wheel->node()), 3);
  // The fifth entry closes the circle: 10 + 4 * 90 = 370, stored as 10.
  EXPECT_EQ(wheel->sPointsR, (std::vector<float>{10, 100, 190, 280, 10}));
}

TEST_F(MotionTest, UndoAndCoupledTurns) {
  DragableSimple* a = turnable("a", 40);
  DragableSimple* b = turnable("b", 100);
  a->deltaAngle = 5;
  p->UnRotate(a->node());
  // Takes back the last step held in deltaAngle: 40 - 5.
  EXPECT_FLOAT_EQ(a->Angle, 35);
  p->UnRotateShift(a->node(), 2);
  // The step is multiplied by 2 here: 35 - 2 * 5.
  EXPECT_FLOAT_EQ(a->Angle, 25);
  b->tm = 10;
  p->AlsoRotate(a->node(), "b", -1);
  // b turns by a's step times the factor: 100 + 5 * -1. The call also sets costyl and zeroes tm on
  // b, not on a.
  EXPECT_FLOAT_EQ(b->Angle, 95);
  EXPECT_TRUE(b->costyl);
  EXPECT_EQ(b->tm, 0);
  a->node()->setLocalPosition({3, 0, 0});
  a->opos = {1, 0, 0};
  p->UnMove(a->node());
  EXPECT_EQ(a->node()->localPosition(), Vec3(1, 0, 0));
}

TEST_F(MotionTest, GetPosToleranceIsInclusivePerAxis) {
  Node* n = level->createChild("slider");
  auto* d = n->add<DragableSimple>();
  d->sPointsD = {{0, 0, 0}, {0.5f, 0, 0}};
  struct Case {
    Vec3 pos;
    int slot;
  };
  // Each axis may be off by 0.01 on its own. The second case is off by that much on all three,
  // about 0.017 in distance, and still counts. The list's order gives the slot number.
  for (const Case& c : std::vector<Case>{{{0.51f, 0, 0}, 1},
                                         {{0.49f, 0.01f, -0.01f}, 1},
                                         {{0.511f, 0, 0}, -1},
                                         {{0.5f, 0, 0.011f}, -1},
                                         {{0.004f, 0, 0}, 0}}) {
    n->setLocalPosition(c.pos);
    EXPECT_EQ(p->GetPos(n), c.slot) << c.pos.x << "," << c.pos.y << "," << c.pos.z;
  }
  // Here a plain node gives -1, unlike GetAngle, because 0 is a real slot.
  EXPECT_EQ(p->GetPos(level->createChild("plain")), -1);
}

TEST_F(MotionTest, SetPosEndsOnTheSlotOfATurnedSlider) {
  Node* n = level->createChild("slider");
  n->setLocalRotation(angleAxis(90, {0, 1, 0}));
  auto* d = n->add<DragableSimple>();
  d->dtype = DragableSimple::DType::isDragable;
  d->boundsMax = {2, 0, 0};
  d->snap = 2;
  d->GenSpoints();
  // Two intervals give three slots, numbered 0 to 2.
  ASSERT_EQ(d->sPointsD.size(), 3u);
  auto h = p->SetPos(n, 2, 1);
  while (h.running()) w.tick(0);
  EXPECT_EQ(p->GetPos(n), 2);
  // Slots lie along the slider's own turned axes, so the far end (2, 0, 0) is rotated before it is
  // compared with the position.
  EXPECT_NEAR(glm::length(n->localPosition() - n->localRotation() * Vec3(2, 0, 0)), 0, 1e-5);
  p->SetPosNow(n, 1);
  // SetPosNow moves the node in the same call, with no tick between.
  EXPECT_EQ(p->GetPos(n), 1);
}

TEST_F(MotionTest, SetViewPlacesTheViewNode) {
  Node* from = level->createChild("from");
  from->setPosition({1, 2, 3});
  from->setRotation(angleAxis(30, {0, 1, 0}));
  p->SetView(from, {0, 1, 0});  // no view node: nothing happens
  p->VV = w.adopt(Node::create("View"));
  p->SetView(from, {0, 1, 0});
  // The offset is added to the source position: (1, 2, 3) + (0, 1, 0).
  EXPECT_NEAR(glm::length(p->VV->position() - Vec3(1, 3, 3)), 0, 1e-5);
  EXPECT_LT(angleBetween(p->VV->rotation(), from->rotation()), 0.1f);
}

namespace {
// Its ray test reports no hit, which is enough here: PickHit gets a ready list and needs the
// collider only to reach its node.
struct FakeCollider : ComponentT<FakeCollider, Collider> {
  bool raycast(const Ray&, float, RaycastHit&) const override { return false; }
  Bounds localBounds() const override { return {}; }
};
}  // namespace

TEST(CastRay, KeepsTheNearestHitThatPassesEveryFilter) {
  auto root = Node::create("root");
  Node* caster = root->createChild("Stick");
  std::vector<RaycastHit> hits;
  // Adds a node under root with a collider and, if asked, a renderer, and appends a matching hit.
  // The hits only point at these components, so root must stay alive while they are used.
  auto hitOn = [&](const std::string& name, float dist, bool renderer = true,
                   bool rendererOn = true) {
    Node* n = root->createChild(name);
    auto* c = n->add<FakeCollider>();
    if (renderer) n->add<MeshRenderer>()->setEnabled(rendererOn);
    RaycastHit h;
    h.collider = c;
    h.distance = dist;
    hits.push_back(h);
    return n;
  };
  // The caster itself, whose collider is on its own node.
  caster->add<FakeCollider>();
  caster->add<MeshRenderer>();
  RaycastHit self;
  self.collider = caster->get<FakeCollider>();
  self.distance = 0.5f;
  hits.push_back(self);
  hitOn("Hand", 1)->createChild("Stick");  // holds a node named like the caster
  hitOn("Ghost", 1.5f, false);             // no renderer
  hitOn("Hidden", 2, true, false);         // renderer switched off
  Node* wall = hitOn("Wall", 3);
  Node* door = hitOn("lockDoor", 5);
  hitOn("lockFar", 10000);                 // not nearer than the limit

  // Four hits are nearer than the wall, and each fails a different filter: the caster, a holder of
  // its namesake, no renderer, and a disabled renderer.
  EXPECT_EQ(LevelScript::PickHit(hits, caster, "").collider->node(), wall);
  EXPECT_EQ(LevelScript::PickHit(hits, caster, "lock").collider->node(), door);
  // With nothing left the result is an empty hit, so callers must test collider before using it.
  EXPECT_EQ(LevelScript::PickHit(hits, caster, "none").collider, nullptr);
  std::reverse(hits.begin(), hits.end());
  EXPECT_EQ(LevelScript::PickHit(hits, caster, "").collider->node(), wall) << "order does not matter";
}

TEST_F(MotionTest, CastRayThroughTheScene) {
  auto box = [&](const std::string& name, float z) {
    Node* n = level->createChild(name);
    n->setLocalPosition({0, 0, z});
    n->add<BoxCollider>();
    n->add<MeshRenderer>();
    return n;
  };
  Node* stick = box("Stick", 0);
  Node* wall = box("Wall", 3);
  Node* door = box("lockDoor", 6);
  box("lockFar", 20000);  // beyond the ray's 10000 units
  RaycastHit h = p->CastRay(stick, {0, 0, -2}, {0, 0, 5}, "");
  ASSERT_NE(h.collider, nullptr);
  EXPECT_EQ(h.collider->node(), wall) << "the caster itself does not count";
  // The hit is on the near face, at 3 - 0.5 = 2.5, and the origin is at -2. The direction has
  // length 5, so 4.5 also shows that distance is in world units.
  EXPECT_NEAR(h.distance, 4.5f, 1e-4);
  // The wall does not stop the ray when a name is asked for; the cast looks past it.
  EXPECT_EQ(p->CastRay(stick, {0, 0, -2}, {0, 0, 1}, "lock").collider->node(), door);
  EXPECT_EQ(p->CastRay(stick, {0, 0, -2}, {0, 0, -1}, "").collider, nullptr);
  EXPECT_EQ(p->CastRay(stick, {0, 0, -2}, {0, 0, 0}, "").collider, nullptr) << "no direction";
}
