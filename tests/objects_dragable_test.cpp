// Interactive objects driven by pointer gestures: snapping, turning, sliding, buttons,
// triggers, picking and shards.
#include <cmath>

#include "objects_fixture.hpp"

using namespace objtest;
using DType = DragableSimple::DType;

namespace {

// One row of the snap-angle table: the dial's start angle, its arc, its snap count and the list
// GenSpoints has to produce. Equal arc ends mean a full circle measured from the start angle;
// otherwise the arc runs upward from minA to maxA, through 360 when maxA is the smaller.
struct SnapCase {
  float start;  // local angle about z at initialisation
  float minA, maxA;
  int snap;
  std::vector<float> angles;
};

// Sees, in its update, what the level has been told so far.
struct Probe : BehaviourT<Probe> {
  Rules* rules = nullptr;
  DragableSimple* watched = nullptr;
  // Gains one entry per update, in step with press: how long the level's log was at that moment,
  // next to the button state seen in the same update.
  std::vector<size_t> seen;
  std::vector<bool> press;
  void update() override {
    seen.push_back(rules->log.size());
    press.push_back(watched->press);
  }
};

// A slider at (0, 0, 5) that moves 2 units either way along x, snapping every unit.
class SliderTest : public ObjectsTest {
 protected:
  // Bounds and snap are set before InitThis because initialisation puts the object on a snap
  // point. Four steps over the 4-unit box give x = -2, -1, 0, 1 and 2, so the start at 0 is
  // already a point and the slider stays there.
  DragableSimple* slider() {
    DragableSimple* s = object("slider", {0, 0, 5}, DType::isDragable);
    s->boundsMin = {-2, 0, 5};
    s->boundsMax = {2, 0, 5};
    s->snap = 4;
    s->InitThis();
    return s;
  }
};

}  // namespace

// A list has snap + 1 entries, wrapped at 360: from 20 with four steps of 90 the fifth would be
// 380 and is stored as 20. The arc 300 to 60 spans 120, so two steps of 60 give 300, 0 and 60.
TEST_F(ObjectsTest, SnapAnglesFollowTheArcOrTheFullCircleFromTheStartAngle) {
  const std::vector<SnapCase> cases{
      {20, 0, 0, 4, {20, 110, 200, 290, 20}},  // full circle from the initial angle
      {0, 0, 90, 3, {0, 30, 60, 90}},
      {0, 300, 60, 2, {300, 0, 60}},  // an arc through 360
      {0, 0, 90, 0, {0}},
  };
  for (const SnapCase& c : cases) {
    DragableSimple* d = object("dial", {0, 0, 5}, DType::isRotable);
    d->rotAxis = 2;
    d->minAngle = c.minA;
    d->maxAngle = c.maxA;
    d->snap = c.snap;
    // The turn is set about the axis that rotAxis names (2 is z), and before InitThis, which takes
    // the object's current angle as the start of the full circle.
    d->node()->setLocalEulerAngles({0, 0, c.start});
    d->InitThis();
    d->GenSpoints();
    // Stops the test on a wrong count, since the loop below indexes the generated list by the
    // expected length.
    ASSERT_EQ(d->sPointsR.size(), c.angles.size()) << "start " << c.start << " snap " << c.snap;
    for (size_t i = 0; i < c.angles.size(); ++i)
      EXPECT_NEAR(d->sPointsR[i], c.angles[i], 1e-3) << "entry " << i;
    w.destroyNow(d->node());
  }
}

// InitThis is not called here: the points come from the bounds and snap alone. Calling GenSpoints
// again on the same object replaces the list; if it appended, the count would exceed snap + 1 from
// the second pass on.
TEST_F(ObjectsTest, SnapPositionsKeepTheSinglePrecisionCount) {
  DragableSimple* d = object("slider", {0, 0, 5}, DType::isDragable);
  d->boundsMin = {0, 0, 5};
  d->boundsMax = {1, 0, 5};
  for (int snap : {1, 3, 9}) {
    d->snap = snap;
    d->GenSpoints();
    ASSERT_EQ(d->sPointsD.size(), static_cast<size_t>(snap + 1));
    EXPECT_EQ(d->sPointsD.back(), d->boundsMax);
  }
  d->snap = 10;  // the running fraction passes 1 before the eleventh point
  d->GenSpoints();
  // Adding 0.1 ten times in single precision gives about 1.0000001, so the points end at 0.9: ten
  // of them, from 0 to 0.9, and boundsMax is not among them.
  ASSERT_EQ(d->sPointsD.size(), 10u);
  EXPECT_NEAR(d->sPointsD.back().x, 0.9f, 1e-5);
}

// Turning takes the last of equally near entries, sliding the first. On the full circle 0, 90,
// 180, 270, 0 an angle of 45 is equally far from the first 0, from 90 and from the closing 0, so
// the closing 0 wins. From 315 the same entry is reached upward, and Angle ends at 360 instead of
// wrapping to 0.
TEST_F(ObjectsTest, SnapTiesGoToTheLaterAngleAndTheEarlierPosition) {
  struct TurnCase {
    float minA, maxA;
    int snap;
    float angle, settled;
  };
  for (const TurnCase& c : std::vector<TurnCase>{{0, 90, 1, 45, 90},
                                                 {0, 0, 4, 45, 0},  // the closing 0 is later
                                                 {0, 0, 4, 315, 360},  // the closing 0
                                                 {0, 0, 4, 100, 90}}) {
    DragableSimple* d = object("dial", {0, 0, 5}, DType::isRotable);
    d->rotAxis = 2;
    d->minAngle = c.minA;
    d->maxAngle = c.maxA;
    d->snap = c.snap;
    d->InitThis();
    // Angle is written after InitThis, which sets it from the node, and tm = 0 then starts the
    // snap without any pointer gesture. tm comes to rest at 10, the value settle() waits for.
    d->Angle = c.angle;
    d->tm = 0;
    settle();
    EXPECT_NEAR(d->Angle, c.settled, 1e-3) << "from " << c.angle;
    EXPECT_EQ(d->tm, 10);
    w.destroyNow(d->node());
  }
  DragableSimple* s = object("slider", {0.5f, 0, 5}, DType::isDragable);
  s->boundsMin = {0, 0, 5};
  s->boundsMax = {2, 0, 5};
  s->snap = 2;
  s->InitThis();  // half-way between 0 and 1
  // No frame has run since InitThis, so the start position is snapped during initialisation
  // itself. The points are 0, 1 and 2.
  EXPECT_NEAR(s->node()->localPosition().x, 0.f, 1e-5);
}

TEST_F(SliderTest, SliderFollowsThePointerInsideItsBoxThenSnapsAndReports) {
  DragableSimple* s = slider();
  // The slider is a unit cube at z 5, so z 4.5 is its near face and the grab distance from the
  // camera is 4.5.
  press({0, 0, 4.5f});
  EXPECT_TRUE(s->drag);
  EXPECT_TRUE(cc->inact && cc->wasdrag) << "a held object stops the camera and any tap";
  move({0.6f, 0, 4.5f});
  // The ray to (0.6, 0, 4.5) is about 4.54 long; cut back to 4.5 it ends near x 0.595 and z 4.46.
  // The x part moves the slider, while the box, which has no depth in z, holds z at 5.
  const float x = s->node()->localPosition().x;
  EXPECT_GT(x, 0.5f);
  EXPECT_LT(x, 0.6f) << "held on the sphere of the grab distance";
  EXPECT_FLOAT_EQ(s->node()->localPosition().z, 5.f) << "kept inside the box";
  EXPECT_NEAR(s->deltaMove.x, x, 1e-5);
  move({9, 0, 4.5f});
  EXPECT_FLOAT_EQ(s->node()->localPosition().x, 2.f);
  // The pointer's point on the sphere goes from about x 4.02 to 3.79, still past the end at 2, yet
  // the slider backs off by that step, to about 1.76.
  move({7, 0, 4.5f});  // steps are relative: back off from the far end
  const float left = s->node()->localPosition().x;
  EXPECT_LT(left, 2.f);
  release({7, 0, 4.5f});
  // release() has already run its frame, so this is the number of the frame in which the slider
  // was let go.
  const uint64_t released = w.frame();
  EXPECT_FALSE(cc->inact);
  EXPECT_TRUE(rules->log.empty());
  settle();
  // The snap points lie on whole numbers one unit apart, so the nearest one is the rounded
  // position.
  EXPECT_FLOAT_EQ(s->node()->localPosition().x, std::round(left));
  ASSERT_EQ(rules->log, std::vector<std::string>{"slider/slider"});
  EXPECT_EQ(rules->frames[0], released + 6) << "a quarter second of snap plus the frame at 1";
}

TEST_F(ObjectsTest, AFastTurnMovesAtMostTenDegreesAFrame) {
  DragableSimple* d = object("wheel", {0, 0, 5}, DType::isRotable, {2, 2, 0.2f});
  d->rotAxis = 2;
  d->InitThis();
  std::vector<std::string> drags;
  // DragUpdate calls this hook for the held object; the press frame and the two moves make at
  // least three entries.
  rules->onDrag = [&](Node* t) { drags.push_back(t->name); };
  press({0.8f, 0, 4.9f});
  move({0, 0.8f, 4.9f});  // a quarter turn of the pointer about the pivot in one frame
  EXPECT_NEAR(d->Angle, 10.f, 1e-4) << "the object follows the pointer's turn, capped";
  EXPECT_NEAR(d->deltaAngle, 10.f, 1e-4);
  move({-0.8f, 0, 4.9f});
  EXPECT_NEAR(d->Angle, 20.f, 1e-4);
  // Compared through deltaAngle because an Euler angle may read back a full turn away from Angle.
  EXPECT_NEAR(eng::deltaAngle(d->node()->localEulerAngles().z, 20.f), 0.f, 1e-3);
  EXPECT_GE(drags.size(), 3u) << "every held frame tells the level";
  release({-0.8f, 0, 4.9f});
  settle();
  EXPECT_EQ(rules->log, std::vector<std::string>{"wheel/wheel"}) << "snap 0 still reports";
  // The pointer went through 180 degrees but the object stays at 20: turn above the cap is
  // dropped, not made up in later frames.
  EXPECT_NEAR(d->Angle, 20.f, 1e-4);
}

// A start pose whose angle about the turning axis reads back as a hair below zero: it starts
// at 0, on its first slot, and its first step is an ordinary one.
TEST_F(ObjectsTest, ATurnableStartingAtZeroStartsOnItsFirstSlot) {
  const Vec3 start(0, 13, 1);  // x reads back from a tiny negative component
  DragableSimple* dial = object("dial", {0, 0, 5}, DType::isRotable);
  dial->rotAxis = 0;
  dial->snap = 4;
  dial->node()->setLocalEulerAngles(start);
  dial->InitThis();
  // A tiny negative angle wrapped into 0 to 360 would read as almost 360 and fail here.
  EXPECT_LT(dial->Angle, 1e-3f);
  // The slots are 0, 90, 180, 270 and a closing 0, so the first and last are the same direction;
  // the index has to be that of the first.
  EXPECT_EQ(rules->GetAngleSnap(dial->node()), 0);
  w.destroyNow(dial->node());

  DragableSimple* lever = object("lever", {0, 0, 5}, DType::isRotable, {0.2f, 2, 2});
  lever->rotAxis = 0;
  lever->minAngle = 0;
  lever->maxAngle = 90;
  lever->snap = 3;
  lever->node()->setLocalEulerAngles(start);
  lever->InitThis();
  // With an arc of 0 to 90, a start read as nearly 360 would lie outside the arc before the first
  // step.
  EXPECT_LT(lever->Angle, 1e-3f);
  press({0, 0.3f, 4.9f});
  move({0, 0.4f, 4.9f});
  EXPECT_LE(lever->Angle, 10.001f) << "at most ten degrees a frame";
  release({0, 0.4f, 4.9f});
  settle();
  // Ten degrees or less is nearer to 0 than to 30, the next of the slots 0, 30, 60 and 90.
  EXPECT_EQ(rules->GetAngleSnap(lever->node()), 0);
}

// The limit stops a thousandth of a degree inside each end, so the arc 0 to 30 holds Angle between
// 0.001 and 29.999.
TEST_F(ObjectsTest, ATurnStaysInsideItsArc) {
  DragableSimple* d = object("lever", {0, 0, 5}, DType::isRotable, {2, 2, 0.2f});
  d->rotAxis = 2;
  d->minAngle = 0;
  d->maxAngle = 30;
  d->InitThis();
  press({0, 0.8f, 4.9f});
  move({0.8f, 0, 4.9f});  // clockwise: below the arc
  EXPECT_NEAR(d->Angle, 0.001f, 1e-5);
  // Five quarter turns counterclockwise, each cut to ten degrees: Angle goes from 0.001 to 10.001
  // and 20.001, then stays at 29.999 from the third move on, so pushing on does not carry it
  // through the end.
  for (Vec3 p : {Vec3(0, 0.8f, 4.9f), Vec3(-0.8f, 0, 4.9f), Vec3(0, -0.8f, 4.9f),
                 Vec3(0.8f, 0, 4.9f), Vec3(0, 0.8f, 4.9f)})
    move(p);
  EXPECT_NEAR(d->Angle, 29.999f, 1e-4);
}

TEST_F(ObjectsTest, AButtonReportsAfterTheEndOfItsPressFrameWithTheNewState) {
  DragableSimple* b = object("btn", {0, 0, 5}, DType::isButton, {1, 1, 0.4f});
  b->InitThis();
  EXPECT_FALSE(b->press);
  auto* probe = w.adopt(Node::create("probe"))->add<Probe>();
  probe->rules = rules;
  probe->watched = b;
  // One frame lets the probe start and run; its records are then cleared so that the press frame
  // is the only one left in them.
  frames();
  probe->seen.clear();
  probe->press.clear();
  press({0, 0, 4.8f});
  const uint64_t pressed = w.frame();
  // The probe's update falls between the handling of the press and the report: it sees the new
  // button state but an empty log, and by the end of the same tick the log has its entry.
  EXPECT_EQ(probe->seen, std::vector<size_t>{0}) << "nothing reaches the level during updates";
  EXPECT_EQ(probe->press, std::vector<bool>{true}) << "the press state is already the new one";
  ASSERT_EQ(rules->log, std::vector<std::string>{"btn/btn"});
  EXPECT_EQ(rules->frames[0], pressed);
  EXPECT_TRUE(rules->pressed[0]);
  EXPECT_FALSE(b->drag);
  EXPECT_FALSE(cc->inact) << "a button does not hold the camera";
  EXPECT_NEAR(b->node()->localPosition().x, 0.2f, 1e-5) << "pushed by half its thinnest side";
  // While pressed, the x scale is negative as well; the shift checked above is half of the 0.4
  // depth.
  EXPECT_EQ(b->node()->localScale().x, -1.f);
  // The button changes on presses, not on releases: this release leaves it in, and the press of
  // the following tap brings it back and makes the second report.
  release({0, 0, 4.8f});
  tap({0, 0, 4.8f});
  EXPECT_FALSE(b->press);
  EXPECT_NEAR(b->node()->localPosition().x, 0.f, 1e-5);
  EXPECT_EQ(rules->log.size(), 2u);
}

TEST_F(ObjectsTest, PressesFarAwayHiddenOrWhileBusyAreIgnored) {
  DragableSimple* far = object("far", {0, 0, 10}, DType::isButton);
  far->InitThis();
  // A unit cube at z 10 has its near face at 9.5, past the limit. The face of the button used
  // below is about 6.3 away, so distance does not rule that one out.
  tap({0, 0, 9.5f});
  EXPECT_FALSE(far->press) << "9 units or more";

  DragableSimple* hidden = object("hidden", {3, 0, 6}, DType::isButton);
  hidden->InitThis();
  Node* wall = level->createChild("wall");
  // This is 0.6 times the tapped point (3, 0, 5.5), so the ray meets the wall first. The wall has
  // a collider but no interactive behaviour, and it still blocks.
  wall->setPosition({1.8f, 0, 3.3f});  // on the line of sight
  wall->add<BoxCollider>();
  tap({3, 0, 5.5f});
  EXPECT_FALSE(hidden->press) << "behind another collider";

  w.destroyNow(wall);
  ui->freeze = true;
  tap({3, 0, 5.5f});
  EXPECT_FALSE(hidden->press) << "the level is busy";
  ui->freeze = false;
  // The same tap works now, which shows that the wall and the freeze were what stopped the two
  // before it.
  tap({3, 0, 5.5f});
  EXPECT_TRUE(hidden->press);
}

// freeze stops new presses but must not swallow a release; otherwise drag would stay set and the
// camera would stay inactive after the pointer was lifted.
TEST_F(SliderTest, AReleaseWhileBusyStillLetsGoOfTheHeldObject) {
  DragableSimple* s = slider();
  press({0, 0, 4.5f});
  move({0.6f, 0, 4.5f});
  ui->freeze = true;
  release({0.6f, 0, 4.5f});
  EXPECT_FALSE(s->drag);
  EXPECT_FALSE(cc->inact);
  ui->freeze = false;
  // A later press elsewhere must not drag it along.
  press({-3, 1, 4.5f});
  move({-2, 1, 4.5f});
  release({-2, 1, 4.5f});
  settle();
  // Let go near 0.595, the slider has 1 as its nearest point, whatever the second gesture does.
  EXPECT_FLOAT_EQ(s->node()->localPosition().x, 1.f) << "it snapped from where it was let go";
}

TEST_F(ObjectsTest, ATriggerReportsOnlyWhenReleasedWithoutCameraMovement) {
  DragableSimple* t = object("lock", {0, 0, 5}, DType::isTrigger);
  t->InitThis();
  tap({0, 0, 4.5f});
  // Gives the report a frame to reach the log. Its first name is the bar's, because Selected()
  // returns the bar node when no item is selected.
  frames();
  EXPECT_EQ(rules->log, std::vector<std::string>{"Inventory/lock"}) << "nothing selected";
  EXPECT_FALSE(cc->inact) << "a trigger does not hold the camera";

  press({0, 0, 4.5f});
  // Set between press and release because the trigger is decided at the release.
  cc->moved = true;  // the camera controller saw the pointer travel
  release({0, 0, 4.5f});
  frames();
  EXPECT_EQ(rules->log.size(), 1u);
  cc->moved = false;

  Node* slot = inv->node()->child(0);
  Node* key = slot->createChild("key");
  key->add<DragableSimple>();
  // The selected item takes the bar's place as the first name of the report, giving "key/lock".
  inv->SelectSlot(slot);
  tap({0, 0, 4.5f});
  frames();
  EXPECT_EQ(rules->log.back(), "key/lock");
}

TEST_F(ObjectsTest, APickedObjectBecomesASmallIconInTheFirstFreeSlot) {
  // A slot holding an item counts as taken, so the cup has to skip child 0.
  inv->node()->child(0)->createChild("held")->add<DragableSimple>();
  DragableSimple* cup = object("cup", {0, 0, 5}, DType::isPickable);
  cup->InitThis();
  tap({0, 0, 4.5f});
  Node* n = cup->node();
  // Parent, collider and layer have changed by the end of the tap, while the flight to the slot is
  // still to come.
  EXPECT_EQ(n->parent(), inv->node()->child(1));
  EXPECT_FALSE(n->get<Collider>()->enabled());
  EXPECT_EQ(n->layer, layerByName("UI"));
  // It flies in from where it was seen and settles in its slot in under half a second.
  Vec3 slotAt = inv->node()->child(1)->position();
  EXPECT_GT(glm::length(n->position() - slotAt), 50.f) << "it starts where it lay";
  frames(static_cast<int>(0.5 / kDt) + 1);
  // The scale is 0.5 divided by half the box's side times the square root of 2; for a side of 1
  // that is about 0.707.
  EXPECT_NEAR(n->localScale().x, 0.5f / (0.5f * 1.4142135f), 1e-5);
  EXPECT_LT(glm::length(n->localPosition() - Vec3(0, 0, -25)), 1e-4);
  EXPECT_LT(angleBetween(n->localRotation(), eulerToQuat({45, 45, 90})), 0.01f);
  EXPECT_FALSE(cup->drag);
}

// An item whose look is a part of it (a model's mesh in a child) goes into its slot whole: every
// part where the slot's camera draws, sized by its look; put to use, it leaves the slot whole.
TEST_F(ObjectsTest, AnItemMadeOfPartsIsShownWholeInItsSlotAndLeavesItWhole) {
  DragableSimple* lamp = object("lamp", {0, 0, 5}, DType::isPickable);
  Node* n = lamp->node();
  // With the root's own mesh gone the only look is the child's, while the root keeps the collider
  // that the tap hits.
  n->removeComponentNow(n->get<MeshFilter>());
  Node* look = n->createChild("lampLook");
  look->setLocalPosition({0, 0.5f, 0});
  look->add<MeshFilter>()->mesh = Mesh::box(Vec3(1.f, 2.f, 1.f));
  lamp->InitThis();
  tap({0, 0, 4.5f});
  frames(static_cast<int>(0.5 / kDt) + 1);
  ASSERT_EQ(n->parent(), inv->node()->child(0));
  EXPECT_EQ(look->layer, layerByName("UI"));
  // Its look is 2 tall: half a slot across its diagonal, its middle at the slot's middle.
  EXPECT_NEAR(n->localScale().x, 0.5f / (1.f * 1.4142135f), 1e-5);
  // Carries the look's centre, (0, 0.5, 0) in the item's space, through its scale and rotation. It
  // is this centre that sits at the slot's middle, so the item's own origin lies about 0.18 away
  // from it (0.5 times 0.354).
  Vec3 mid = n->localPosition() + n->localRotation() * (n->localScale() * Vec3(0, 0.5f, 0));
  EXPECT_LT(glm::length(mid - Vec3(0, 0, -25)), 1e-4);

  Node* place = level->createChild("stand");
  rules->SetObjFromInv(n, place);
  EXPECT_EQ(n->layer, layerByName("Default"));
  EXPECT_EQ(look->layer, layerByName("Default"));
}

// "Locked" reads differently from "not interactive": a short shake that ends exactly where it
// began, with the level busy meanwhile so nothing saves it askew.
TEST_F(ObjectsTest, ALockedObjectShakesWhenPressedAndComesBackExactly) {
  DragableSimple* chest = object("chest", {0, 0, 5}, DType::isNone);
  chest->InitThis();
  const Quat before = chest->node()->localRotation();
  tap({0, 0, 4.5f});
  // A few frames of the shake: each turned visibly, about the object's own up axis only.
  for (int i = 0; i < 3; ++i) {
    const Quat q = chest->node()->localRotation();
    EXPECT_GT(angleBetween(q, before), 1.f) << "frame " << i;
    // A turn about the object's own up axis leaves that axis where it was, so a changed direction
    // here would mean a tilt.
    EXPECT_LT(glm::length(q * Vec3(0, 1, 0) - before * Vec3(0, 1, 0)), 1e-5f) << "frame " << i;
    frames();
  }
  EXPECT_FALSE(CP::CheckCoroutines()) << "busy while it shakes";
  // A shake started now could take the turned pose for its rest pose and end there.
  tap({0, 0, 4.5f});  // a second press does not start a second shake on top
  frames(static_cast<int>(0.3 / kDt) + 1);
  // Exact equality, with no tolerance: the starting rotation has to be put back as it was, since
  // undoing the turns step by step could leave rounding errors.
  EXPECT_EQ(chest->node()->localRotation(), before);
  EXPECT_TRUE(CP::CheckCoroutines());

  Node* plain = level->createChild("rock");  // no interactive behaviour: nothing happens
  plain->setPosition({0, 0, 5});
  // The rock shares the chest's place, so the chest is switched off to let the ray reach the rock.
  chest->node()->setActive(false);
  plain->add<BoxCollider>();
  tap({0, 0, 4.5f});
  EXPECT_TRUE(CP::CheckCoroutines());
}

TEST_F(ObjectsTest, AFullInventoryLeavesThePickInTheSceneAndFlashesRedThreeTimes) {
  Node* bar = inv->node();
  const Color orig = inv->orig;
  // Five items already make the bar full, although it has six slots; the sixth stays empty and is
  // the one checked for not flashing.
  for (int i = 0; i < 5; ++i) bar->child(i)->createChild("item" + std::to_string(i))
      ->add<DragableSimple>();
  // Gives slot 2 a resting colour unlike the others, so the flash has to return it to yellow and
  // not to orig.
  inv->SelectSlot(bar->child(2));
  DragableSimple* cup = object("cup", {0, 0, 5}, DType::isPickable);
  cup->InitThis();
  tap({0, 0, 4.5f});  // the press ran in the frame before the release
  EXPECT_EQ(cup->node()->parent(), level);
  EXPECT_TRUE(cup->node()->get<Collider>()->enabled());
  auto color = [&](int i) { return inv->SlotColor(bar->child(i)); };
  EXPECT_EQ(color(0), Inventory::kRed);
  EXPECT_EQ(color(5), orig) << "an empty slot does not flash";
  EXPECT_FALSE(CP::CheckCoroutines()) << "the flash is tracked";
  frames(10);  // 0.5 s
  EXPECT_EQ(color(0), orig);
  EXPECT_EQ(color(2), Inventory::kYellow) << "the selected item's slot";
  // Starts at 1 for the red already seen above. After that only a change into red counts, so a red
  // lasting several frames is counted once.
  int reds = 1;
  Color last = color(0);
  for (int i = 0; i < 50 && !CP::CheckCoroutines(); ++i) {
    frames();
    if (color(0) != last && color(0) == Inventory::kRed) ++reds;
    last = color(0);
  }
  EXPECT_EQ(reds, 3);
  EXPECT_EQ(color(0), orig);
  EXPECT_TRUE(CP::CheckCoroutines());
}

TEST_F(ObjectsTest, AShardIsCollectedOnceWithItsPreferenceKey) {
  DragableSimple* s = object("shard2", {0, 0, 5}, DType::isPickable);
  s->InitThis();
  tap({0, 0, 4.5f});
  // The key is the scene name, a dot and the shard's node name.
  EXPECT_EQ(prefs().getInt("Level3.shard2"), 1);
  // A second Prefs object reads the file afresh, so the value has to be on disk and not just in
  // memory.
  EXPECT_EQ(Prefs(prefs().filePath()).getInt("Level3.shard2"), 1) << "saved at once";
  EXPECT_FALSE(s->node()->activeSelf());
  EXPECT_EQ(s->node()->parent(), level) << "shards never enter the inventory";
  // The fixture's template node is named "FlashTemplate", so a node named "Flash" is the copy
  // placed at the shard.
  Node* flash = w.find("Flash");
  ASSERT_NE(flash, nullptr);
  EXPECT_LT(glm::length(flash->position() - Vec3(0, 0, 5)), 1e-5);
  tap({0, 0, 4.5f});
  int flashes = 0;
  for (Node* r : w.roots()) r->visit([&](Node& n) { flashes += n.name == "Flash"; });
  EXPECT_EQ(flashes, 1);
}

TEST_F(ObjectsTest, APartnerTurnedAlongSuppressesExactlyOneReport) {
  DragableSimple* a = object("A", {0, 0, 5}, DType::isRotable, {2, 2, 0.2f});
  DragableSimple* b = object("B", {4, 0, 6}, DType::isRotable, {2, 2, 0.2f});
  for (DragableSimple* d : {a, b}) {
    d->rotAxis = 2;
    d->snap = 4;
    d->InitThis();
  }
  // In each held frame B is turned by A's step times -1, so +10 for A gives -10 for B.
  rules->onDrag = [&](Node* t) {
    if (t->name == "A") rules->AlsoRotate(t, "B", -1);
  };
  press({0.8f, 0, 4.9f});
  move({0, 0.8f, 4.9f});
  EXPECT_NEAR(b->Angle, -10.f, 1e-4);
  // costyl is set on a partner turned along and silences its next snap report; it is cleared again
  // by the time that snap has ended.
  EXPECT_TRUE(b->costyl);
  release({0, 0.8f, 4.9f});
  settle();
  EXPECT_EQ(rules->log, std::vector<std::string>{"A/A"});
  EXPECT_FALSE(b->costyl);
  // B still snaps, from -10 to 0, the nearest of its slots 90 degrees apart; just the report is
  // left out.
  EXPECT_NEAR(b->Angle, 0.f, 1e-3);
  rules->onDrag = nullptr;
  // A press and release without movement is enough for B to snap in place and report.
  tap({4, 0, 5.9f});
  settle();
  EXPECT_EQ(rules->log.back(), "B/B") << "only the one snap was silent";
}

TEST_F(ObjectsTest, InitialisationTakesTheBoundsChildAndStartsOnASnap) {
  DragableSimple* s = object("drawer", {0.3f, 0, 5}, DType::isDragable);
  s->snap = 1;
  Node* box = s->node()->createChild("box");
  box->setLocalPosition({1, 0, 0});
  box->add<MeshFilter>()->mesh = Mesh::box({2, 0.5f, 0.5f});
  // This type marks the child as the range of movement: InitThis keeps it in bo, hides it and
  // turns its mesh into boundsMin and boundsMax.
  box->add<DragableSimple>()->dtype = DType::isBounds;
  s->InitThis();
  EXPECT_EQ(s->bo.get(), box);
  EXPECT_FALSE(box->activeSelf());
  // q + c - e + L .. q + c + e + L with q the start position 0.3.
  EXPECT_LT(glm::length(s->boundsMin - Vec3(0.3f, -0.25f, 4.75f)), 1e-5);
  // For x, with half-size 1 and offset 1, the limits are 0.3 - 1 + 1 = 0.3 and 0.3 + 1 + 1 = 2.3.
  EXPECT_LT(glm::length(s->boundsMax - Vec3(2.3f, 0.25f, 5.25f)), 1e-5);
  // Snap 1 leaves two points, the opposite corners of the box; the start (0.3, 0, 5) is about 0.35
  // from boundsMin and about 2 from boundsMax.
  EXPECT_LT(glm::length(s->node()->localPosition() - s->boundsMin), 1e-5)
      << "starts on the nearer end of the diagonal";
  EXPECT_NEAR(s->size, 1.f, 1e-6);
}

TEST_F(ObjectsTest, TheSavedStateGoesBackWithoutMovingTheObject) {
  DragableSimple* d = object("dial", {0, 0, 5}, DType::isRotable);
  d->rotAxis = 1;
  d->snap = 4;
  d->InitThis();
  DragableSimple::DS ds;
  d->CopyToDS(ds);
  ds.Angle = 90;
  ds.press = true;
  ds.dtype = static_cast<int>(DType::isNone);
  const Quat before = d->node()->localRotation();
  d->CopyFromDS(ds);
  EXPECT_EQ(d->Angle, 90);
  EXPECT_TRUE(d->press);
  EXPECT_EQ(d->dtype, DType::isNone);
  // CopyFromDS restores fields and leaves the node's rotation alone; a separate Rotate() is what
  // makes the node match Angle.
  EXPECT_EQ(d->node()->localRotation(), before);
  d->Rotate();
  EXPECT_NEAR(d->node()->localEulerAngles().y, 90.f, 1e-3);
}

TEST_F(ObjectsTest, OnePressReachesOnlyTheFrontObjectEvenWhenItGoesAway) {
  // The cup leaves for the inventory in the press frame, before the button behind it updates;
  // the button must not take the same press.
  DragableSimple* cup = object("cup", {0, 0, 4}, DType::isPickable, Vec3(0.5f));
  DragableSimple* button = object("btn", {0, 0, 6}, DType::isButton);
  button->InitThis();
  cup->InitThis();
  // The near face of the half-unit cup is at z 3.75, and the same ray goes on to the button at z
  // 6.
  tap({0, 0, 3.75f});
  EXPECT_EQ(cup->node()->parent(), inv->node()->child(0));
  EXPECT_FALSE(button->press);
  // One more frame, so that a button report arriving late would still be caught.
  frames();
  EXPECT_TRUE(rules->log.empty());
}

TEST_F(ObjectsTest, AnOrigamiPieceFollowsThePointerFromThePressPoint) {
  DragableSimple* piece = object("flap", {0, 0, 5}, DType::isRotable, {2, 2, 0.2f});
  piece->rotAxis = 2;
  piece->isOrigami = true;
  piece->InitThis();
  const float r = 0.8f;
  // A point on a circle of radius 0.8 about the pivot, on the near face of the plate, at the given
  // angle.
  auto at = [&](float deg) {
    return Vec3(r * std::cos(deg * kDeg2Rad), r * std::sin(deg * kDeg2Rad), 4.9f);
  };
  press(at(0));
  EXPECT_NEAR(piece->dis, 2.5f, 1e-5) << "half the camera's distance";
  move(at(0.1f));
  EXPECT_TRUE(piece->orFail) << "not turned far enough to count";
  move(at(5));
  EXPECT_FALSE(piece->orFail);
  // Angle goes from under 1 to 40 degrees in a single frame, so the ten-degree cap of ordinary
  // turns does not apply to an origami piece.
  EXPECT_NEAR(piece->Angle, 40.f, 0.05f) << "eight times the pointer's turn";
  frames();  // the pointer rests: the angle is measured from the press point, not the last frame
  EXPECT_NEAR(piece->Angle, 40.f, 0.05f);
  release(at(5));
  settle();
  EXPECT_EQ(rules->log, std::vector<std::string>{"flap/flap"});

  press(at(0));
  move(at(0.1f));
  release(at(0.1f));
  settle();
  // tm is still at its resting value, so no snap was started, and the log keeps the one report of
  // the first gesture.
  EXPECT_EQ(piece->tm, 10) << "a press that never turned it does not snap";
  EXPECT_EQ(rules->log.size(), 1u);
}

TEST(DragableContent, AuthoredFieldsReadByName) {
  const TypeInfo* t = TypeRegistry::instance().find("DragableSimple");
  ASSERT_NE(t, nullptr);
  // The object belongs to no node or world: read() writes straight into its fields, taking the
  // enum by its name.
  DragableSimple d;
  t->field("dtype")->read(d, "isTrigger", nullptr);
  EXPECT_EQ(d.dtype, DType::isTrigger);
  for (const char* f : {"rotAxis", "snap"}) t->field(f)->read(d, 2, nullptr);
  t->field("minAngle")->read(d, 15.5, nullptr);
  t->field("isOrigami")->read(d, true, nullptr);
  EXPECT_EQ(d.rotAxis, 2);
  EXPECT_EQ(d.snap, 2);
  EXPECT_EQ(d.minAngle, 15.5f);
  EXPECT_TRUE(d.isOrigami);
  // An unknown enum name has to raise an error; otherwise a misspelt type in the content would go
  // unnoticed.
  EXPECT_THROW(t->field("dtype")->read(d, "isSpinner", nullptr), FieldError);
}
