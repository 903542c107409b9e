// Moving between points of view: taps on points and floors, allowed moves, close-ups, flights
// and the back button.
#include "camera_fixture.hpp"
#include "objects/dragable_simple.hpp"
#include "origami/origami.hpp"

using namespace camtest;

namespace {
// Offers two ways to move the camera: tapNode and tapFloorAt go through the pointer and so through
// the tap rules, while flyTo starts the controller's Fly directly, with no tap behind it.
struct Navigation : CameraLevel {
  void tapNode(Node* n) { tap(screenOf(n)); }
  void tapFloorAt(Vec3 p) {
    // A point behind the camera has no meaningful screen position, so the tap would land somewhere
    // unrelated. A failed ASSERT returns from this helper alone; the calling test carries on
    // without the tap.
    ASSERT_GT(camera().worldToScreenPoint(p).z, 0.f) << "behind the camera";
    tap(screenOf(p));
  }
  void flyTo(const std::string& name) {
    // The controller owns this coroutine, so switching off a point does not end the flight. Tests
    // that need a flight cut short start it on the point's own POV instead.
    CP::StartCoroutine2(&cc(), cc().Fly(find(name)));
    settle();
  }
  void faceYaw(float deg) { camNode().setLocalEulerAngles({0, deg, 0}); }
  Vec3 pos(const std::string& n) { return find(n)->position(); }
  std::string at() { return cc().target ? cc().target->name : ""; }
  // Each entry is a pair "from-to" of node names, usable in both directions. An empty list leaves
  // the points unrestricted by pairs.
  void moves(std::vector<std::string> p) { Global::Process->Povs = std::move(p); }
};

// With eps 0 the two positions must coincide exactly. The message prints a, so pass the actual
// position first.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(glm::distance(a, b), 0.f, eps) << a.x << "," << a.y << "," << a.z;
}
}  // namespace

TEST_F(Navigation, TapFliesThereInCamSpeedSeconds) {
  Node* a = find("pointA");
  tapNode(a);  // released in this frame: the flight's first step has run
  ASSERT_TRUE(cc().infly);
  EXPECT_TRUE(a->get<POV>()->was);
  EXPECT_FALSE(backButton().interactable) << "no back while flying";
  tick(29);  // 30 steps of 1/60 s: half-way
  // The release tick ran step 1 and these 29 ticks bring it to 30 of 60, so the camera is halfway
  // from z 0 to z 10.
  EXPECT_NEAR(camNode().position().z, 5.f, 1e-3f);
  tick(27);
  EXPECT_TRUE(cc().infly);
  tick(5);  // the sixtieth step may land a frame late, on the goal
  EXPECT_FALSE(cc().infly);
  expectNear(camNode().position(), a->position(), 0.f);
  EXPECT_EQ(at(), "pointA");
  // Arrival switches off the collider of the point the camera stands on and switches the one it
  // left back on, so that one can be tapped again.
  EXPECT_FALSE(a->get<SphereCollider>()->enabled());
  EXPECT_TRUE(find("pointStart")->get<SphereCollider>()->enabled());
  // The history holds the starting point as well: pointStart, then pointA.
  ASSERT_EQ(cc().history.size(), 2u);
  EXPECT_TRUE(backButton().interactable);
  EXPECT_EQ(Global::UI->findChild("Label")->get<Text>()->color, Color(1.f));
}

TEST_F(Navigation, ArrivesLookingAlongTheTravelUnlessAScriptSendsIt) {
  tapNode(find("pointB"));
  settle();
  EXPECT_EQ(at(), "pointB");
  // From (0, 10) relative to pointB's offset of 6 across and 10 ahead, the travel direction is
  // atan2(6, 10), about 31 degrees. Both points are at height 1.5, so the pitch stays 0.
  EXPECT_NEAR(yaw(), std::atan2(6.f, 10.f) * kRad2Deg, 1e-2f);
  EXPECT_NEAR(pitch(), 0.f, 1e-3f);
  // A point never visited, flown to by a script: its own orientation, pitch clamped.
  find("pointC")->setLocalEulerAngles({50, 90, 0});
  flyTo("pointC");
  EXPECT_EQ(at(), "pointC");
  EXPECT_NEAR(yaw(), 90.f, 1e-2f);
  EXPECT_NEAR(pitch(), cc().yMaxLimit, 1e-2f);
}

TEST_F(Navigation, FlightsToTheCurrentPointOrDuringAFlightAreDropped) {
  // StartCoroutine2 runs the first step at once, so a flight that was accepted would already show
  // in infly here without a tick.
  CP::StartCoroutine2(&cc(), cc().Fly(find("pointStart")));
  EXPECT_FALSE(cc().infly);
  EXPECT_EQ(cc().history.size(), 1u);
  tapNode(find("pointA"));
  tick(5);
  // The second request is dropped, not queued: after settling the camera is at pointA and pointB
  // has not entered the history.
  CP::StartCoroutine2(&cc(), cc().Fly(find("pointB")));
  settle();
  EXPECT_EQ(at(), "pointA");
  EXPECT_EQ(cc().history.size(), 2u);
}

TEST_F(Navigation, AFlightCutOffWithItsOwnerFreesTheCamera) {
  Node* a = find("pointA");
  tapNode(a);  // the flight runs on pointA's behaviour
  tick(10);
  // Deactivating the node ends the coroutines of its behaviours, so Fly stops midway without
  // reaching its own ending. The tick after it gives the controller a frame to clean up.
  a->setActive(false);
  tick();
  EXPECT_FALSE(cc().infly);
  EXPECT_EQ(at(), "pointStart");
  EXPECT_EQ(cc().history.size(), 1u) << "the flight that never arrived is not history";
  tapNode(find("pointB"));
  settle();
  EXPECT_EQ(at(), "pointB");
}

// Cut off on its way to a close-up: the camera is as it was, free to turn and to go back.
TEST_F(Navigation, AFlightToACloseUpCutOffLeavesTheCameraFree) {
  flyTo("pointA");
  POV* close = find("closeNear")->get<POV>();
  // Owned by the close-up's POV, so that disabling this one behaviour is enough to cut the flight.
  // Turning is locked during the approach already, which is why lockrot has to be undone.
  CP::StartCoroutine2(close, cc().Fly(close->node()));
  tick(10);
  ASSERT_TRUE(cc().lockrot);
  close->setEnabled(false);
  tick();
  EXPECT_FALSE(cc().infly);
  EXPECT_FALSE(cc().lockrot);
  EXPECT_EQ(at(), "pointA");
  EXPECT_TRUE(backButton().interactable);
  EXPECT_EQ(Global::UI->findChild("Label")->get<Text>()->color, Color(1.f));
  float y0 = yaw();
  gesture(px({0.4f, 0.5f}), {px({0.5f, 0.5f}), px({0.6f, 0.5f})});
  EXPECT_NE(yaw(), y0) << "drags turn the camera again";
}

// A drag leaves `moved` set; the next press starts afresh even where no orbiting runs.
TEST_F(Navigation, TapsWorkAtACloseUpReachedByBackAfterADrag) {
  flyTo("closeNear");
  flyTo("pointA");
  gesture(px({0.4f, 0.5f}), {px({0.5f, 0.5f}), px({0.6f, 0.5f})});
  ASSERT_TRUE(cc().moved);
  // Lets the turn left over from the drag die away, while `moved` stays set for the steps below.
  tickSeconds(2);
  cc().back = true;
  // Back is a request flag that the controller picks up in a frame. Without ticking first, settle
  // would find the level quiet, run its single closing tick and could return with the flight just
  // begun.
  tick();
  tick();
  settle();
  ASSERT_EQ(at(), "closeNear");
  ASSERT_TRUE(cc().lockrot);
  tapNode(find("pointA"));
  settle();
  EXPECT_EQ(at(), "pointA");
}

// The last tap's answer outlives the level it was cast in: a restart frees every collider, and
// the next tap that meets nothing must not look at the old one.
TEST_F(Navigation, ATapAfterARestartThatMeetsNothingDoesNothing) {
  tapNode(find("pointA"));
  settle();
  ASSERT_EQ(at(), "pointA");
  ASSERT_TRUE(lw.startLevel("CamLevel", 200));
  settle();
  ASSERT_EQ(at(), "pointStart");
  // Aims at (0, 6, 10), well above pointA's sphere of radius 0.5. The ray climbs 0.45 per unit, so
  // at closeFar's z of 30 it is at height 15, clear of that sphere around height 4 too.
  tap(screenOf(camNode().position() + Vec3(0, 4.5f, 10)));  // the sky
  settle();
  EXPECT_EQ(at(), "pointStart");
  tapNode(find("pointA"));
  settle();
  EXPECT_EQ(at(), "pointA");
}

TEST_F(Navigation, DragsAndPressesOnHeldObjectsNeverTap) {
  Vec2 a = screenOf(find("pointA"));
  // The release comes 6% of the screen width away from the press. The start pixel was taken
  // beforehand because the drag itself turns the camera.
  gesture(a, {a + px({0.03f, 0.f}), a + px({0.06f, 0.f})});
  settle();
  EXPECT_EQ(at(), "pointStart") << "left the tap circle";
  tickSeconds(3);  // the turn dies away
  // Undoes what the drag turned, so that pointA is straight ahead for the taps that follow.
  faceYaw(0);

  // An object that takes every press, joining the world after the points: it updates after
  // them, and the taps still see its hold.
  Node* lever = find("Level")->createChild("Lever");
  struct TakesAll : BehaviourT<TakesAll> {
    void update() override {
      if (world()->pointer().down()) Global::CC->inact = true;
      if (world()->pointer().up()) Global::CC->inact = false;
    }
  };
  lever->add<TakesAll>();
  tick();
  tap(screenOf(find("pointA")));
  // The release has already cleared inact by now; wasdrag is what still tells that an object held
  // this press.
  EXPECT_TRUE(cc().wasdrag);
  tapFloorAt({0, 0, 8});
  settle();
  EXPECT_EQ(at(), "pointStart");
  // The same tap now flies, which shows that the earlier ones were aimed correctly and were
  // refused because of the hold.
  lever->get<TakesAll>()->setEnabled(false);
  tap(screenOf(find("pointA")));
  settle();
  EXPECT_EQ(at(), "pointA");
}

TEST_F(Navigation, AllowedMoves) {
  // A point named in some pair can be reached from its partners alone, so pointB is open from
  // pointA but closed from pointStart and pointC. pointC is in no pair and stays open from
  // everywhere tried here. Close-ups go by distance: closeNear is about 4.5 units from pointStart,
  // closeFar about 30.
  moves({"pointStart-pointA", "pointA-pointB"});
  struct Case {
    const char *from, *to;
    bool restricted;
  } cases[] = {
      {"pointStart", "pointA", false}, {"pointStart", "pointB", true},
      {"pointA", "pointB", false},     {"pointB", "pointA", false},
      {"pointB", "pointStart", true},  {"pointA", "pointStart", false},
      {"pointStart", "pointC", false}, {"pointB", "pointC", false},
      {"pointC", "pointB", true},      {"pointStart", "closeNear", false},
      {"pointStart", "closeFar", true},
  };
  Ref<Node> home = cc().target;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Restrict judges the move from the controller's target, so setting it tests each origin
    // without flying there. The real target is put back before the taps below.
    cc().target = find(c.from);
    EXPECT_EQ(find(c.to)->get<POV>()->Restrict(), c.restricted);
  }
  // Off the walkable set only distance counts; "unrestrict" beats everything.
  cc().target = find("closeNear");
  EXPECT_FALSE(find("pointB")->get<POV>()->Restrict());
  cc().target = home;
  // The rule is read from the node's name, so renaming a node changes how it may be reached.
  find("closeFar")->name = "closeFar_unrestrict";
  EXPECT_FALSE(find("closeFar_unrestrict")->get<POV>()->Restrict());
  find("pointB")->name = "pointB_unrestrict";
  EXPECT_FALSE(find("pointB_unrestrict")->get<POV>()->Restrict());

  // Pairs match by name as well; with its old name back, pointB is again refused from pointStart.
  find("pointB_unrestrict")->name = "pointB";
  tapNode(find("pointB"));
  settle();
  EXPECT_EQ(at(), "pointStart") << "a tap on a restricted point does nothing";
  EXPECT_FALSE(find("pointB")->get<POV>()->was);
  tapNode(find("closeFar_unrestrict"));
  settle();
  EXPECT_EQ(at(), "closeFar_unrestrict");
}

TEST_F(Navigation, MalformedMovesAreSkipped) {
  // The first entry has no partner and is ignored, so it does not make pointStart a listed point.
  // The valid pair after it still counts and closes pointB from here.
  moves({"pointStart", "pointA-pointB"});
  EXPECT_FALSE(find("pointStart")->get<POV>()->Restrict());
  EXPECT_TRUE(find("pointB")->get<POV>()->Restrict());
}

TEST_F(Navigation, InterpovReportsInsteadOfFlying) {
  find("pointC")->name = "pointC_interpov";
  tapNode(find("pointC_interpov"));
  settle();
  // One tap gives one report, with the tapped node passed as both arguments.
  EXPECT_EQ(CamLevel::log(), std::vector<std::string>{"pointC_interpov,pointC_interpov"});
  EXPECT_EQ(at(), "pointStart");
  expectNear(camNode().position(), pos("pointStart"));

  // The log is static and outlives the step before, so it has to be emptied for the check below to
  // mean anything.
  CamLevel::log().clear();
  moves({"pointA-pointC_interpov"});
  tapNode(find("pointC_interpov"));
  settle();
  EXPECT_TRUE(CamLevel::log().empty()) << "still subject to the allowed moves";
}

TEST_F(Navigation, FromBovUnrestrictOnlyNearPoints) {
  // Here the name of the point the camera stands on matters, not the name of the one tapped. OnUp
  // is called directly, so no ray or view direction plays a part.
  find("pointStart")->name = "bov_unrestrict";
  find("pointSide")->get<POV>()->OnUp();  // 30 units away
  tick();
  EXPECT_FALSE(cc().infly);
  find("pointA")->get<POV>()->OnUp();  // 10 units
  EXPECT_TRUE(cc().infly);
  settle();
  EXPECT_EQ(at(), "pointA");
}

// Nearness is measured from the tapped spot, and the angle then rules points out. Turned to 90
// with a tap at (8, 0, 1), pointB is nearer than pointSide, but it lies at yaw 31, 59 degrees off,
// so pointSide wins. Turned to 270, pointC is 59 degrees off as well and nothing is left. The pair
// "pointA-pointB" closes both of its points from pointStart, which leaves pointC.
TEST_F(Navigation, FloorTapsPickTheNearestPointWithin45Degrees) {
  struct Case {
    const char* what;
    float yaw;
    Vec3 tapAt;
    std::vector<std::string> moves;
    const char* expect;
  } cases[] = {
      {"ahead", 0, {0, 0, 8}, {}, "pointA"},
      {"ahead, right", 0, {5, 0, 9}, {}, "pointB"},
      {"nearest one restricted; tie, first wins", 0, {0, 0, 8}, {"pointA-pointB"}, "pointC"},
      {"turned right", 90, {8, 0, 1}, {}, "pointSide"},
      {"nothing within 45 degrees", 270, {-8, 0, 0}, {}, "pointStart"},
      {"behind", 180, {0, 0, -6}, {}, "pointBehind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    moves(c.moves);
    faceYaw(c.yaw);
    tapFloorAt(c.tapAt);
    settle();
    EXPECT_EQ(at(), c.expect);
    if (at() != "pointStart") {
      moves({});
      // Each case turns the camera and taps from pointStart, so the camera must be back there
      // before the next one.
      flyTo("pointStart");
    }
  }
}

TEST_F(Navigation, FloorTapsOnlyFromWalkablePoints) {
  flyTo("closeNear");
  EXPECT_TRUE(cc().lockrot);
  // Handed to the floor directly, since the close-up need not have this spot in view. From
  // pointStart the same spot leads to pointA.
  find("Level")->findChild("Floor")->get<Ground>()->OnUp({0, 0, 8});
  settle();
  EXPECT_EQ(at(), "closeNear");
}

TEST_F(Navigation, CloseUpFramesTheObjectAndLocksTurning) {
  Node* box = find("closeNear");
  tapNode(box);
  settle();
  EXPECT_EQ(at(), "closeNear");
  EXPECT_TRUE(cc().lockrot);
  // 1 x 0.5 box seen from -z on a 16:9 view: its width decides, at s / (2 tan 30deg).
  float s = 1.f / camera().aspect();
  float dist = s / (2.f * std::tan(30.f * kDeg2Rad));
  expectNear(camNode().position(), box->position() - Vec3(0, 0, dist));
  EXPECT_NEAR(yaw(), 0.f, 1e-3f);
  float y0 = yaw();
  gesture(px({0.2f, 0.5f}), {px({0.4f, 0.5f}), px({0.6f, 0.5f})});
  tick(10);
  EXPECT_FLOAT_EQ(yaw(), y0) << "no turning at a close-up";

  // Changes the far plane on purpose, so the check below proves that the flight sets it back to
  // 500.
  camera().farClip = 10;
  flyTo("pointA");
  EXPECT_FALSE(cc().lockrot);
  EXPECT_FALSE(camera().orthographic);
  EXPECT_EQ(camera().farClip, 500.f);
  EXPECT_FLOAT_EQ(camera().nearClip, 0.1f);
  // The offset is (-2, -0.5, -6), a yaw of about -161.6 degrees. Euler angles read back as 0 to
  // 360, hence the added 360, giving 198.4.
  Vec3 look = box->position() - pos("pointA");
  EXPECT_NEAR(yaw(), std::atan2(look.x, look.z) * kRad2Deg + 360.f, 1e-2f)
      << "leaving a close-up faces what was looked at";
}

TEST_F(Navigation, OrthogPointsSwitchToOrthographic) {
  find("closeNear")->name = "closeNear_orthog";
  flyTo("closeNear_orthog");
  EXPECT_TRUE(camera().orthographic);
  EXPECT_FLOAT_EQ(camera().orthographicSize, 0.25f);
  flyTo("pointA");
  EXPECT_FALSE(camera().orthographic);
}

TEST_F(Navigation, BackFromTheStartDoesNothing) {
  cc().back = true;
  tick();
  // With nowhere to go back to, the request is used up and not kept pending.
  EXPECT_FALSE(cc().back);
  EXPECT_FALSE(cc().infly);
  EXPECT_EQ(cc().history.size(), 1u);
  EXPECT_FALSE(backButton().interactable);
}

TEST_F(Navigation, BackRetracesAndSkipsSwitchedOffPoints) {
  flyTo("pointA");
  flyTo("pointB");
  flyTo("pointC");
  ASSERT_EQ(cc().history.size(), 4u);
  // Back passes over history entries whose collider is off. The history start, A, B, C therefore
  // shrinks to start, A in one step.
  find("pointB")->get<SphereCollider>()->setEnabled(false);  // a level script closed it
  cc().back = true;
  find("pointA")->get<POV>()->was = true;  // as if tapped
  tick();
  EXPECT_TRUE(cc().infly);
  settle();
  EXPECT_EQ(at(), "pointA");
  EXPECT_FALSE(cc().inback);
  // pointC lies 6 units to the left of pointA at the same z, so the camera faces -90 degrees, read
  // back as 270.
  EXPECT_NEAR(yaw(), std::atan2(-6.f, 0.f) * kRad2Deg + 360.f, 1e-2f)
      << "coming back faces the point left";
  ASSERT_EQ(cc().history.size(), 2u);
  EXPECT_TRUE(backButton().interactable);
  cc().back = true;
  tick();
  settle();
  EXPECT_EQ(at(), "pointStart");
  EXPECT_EQ(cc().history.size(), 1u);
  EXPECT_FALSE(backButton().interactable);
}

TEST_F(Navigation, BackWaitsWhileAnObjectIsHeldOrSnapping) {
  flyTo("pointA");
  cc().inact = true;
  cc().back = true;
  tick(3);
  EXPECT_TRUE(cc().back) << "pending";
  EXPECT_EQ(at(), "pointA");
  cc().inact = false;
  // No frame runs between releasing inact and adding the slider, so the pending request cannot
  // slip through in between.
  auto* d = find("Level")->createChild("Slider")->add<DragableSimple>();
  d->tm = 0.5f;
  EXPECT_FALSE(cc().CheckDragables());
  tick(3);
  EXPECT_TRUE(cc().back);
  d->tm = 10;
  // The drag flag by itself does not hold the camera: with tm at 10 the check passes and the
  // waiting request goes through.
  d->drag = true;
  EXPECT_TRUE(cc().CheckDragablesDrag());
  tick();
  settle();
  EXPECT_EQ(at(), "pointStart");
}

TEST_F(Navigation, HistoryLastKeepsTheTwoMostRecent) {
  flyTo("pointA");
  flyTo("pointB");
  flyTo("pointC");
  cc().HistoryLast();
  ASSERT_EQ(cc().history.size(), 2u);
  EXPECT_EQ(cc().history[0].get(), find("pointB"));
  EXPECT_EQ(cc().history[1].get(), find("pointC"));
}

TEST_F(Navigation, PressesOnTheUINeitherTurnNorTap) {
  auto root = Node::create("Overlay");
  root->add<Canvas>();
  root->add<UIRect>();
  Node* panel = root->createChild("LeftPanel");
  auto* r = panel->add<UIRect>();
  // With centred anchors on a 1280 wide screen, the panel's middle is at 640 - 480 = 160 and it
  // covers x from 0 to 320. The drag further down ends at 0.2 of the width, 256, still on the
  // panel.
  r->anchoredPosition = {-480, 0};
  r->sizeDelta = {320, 720};
  panel->add<Image>();
  w.adopt(std::move(root));
  tick();
  Vec2 c = screenOf(find("pointC"));
  ASSERT_LT(c.x, 320.f) << "pointC lies under the panel";
  tap(c);
  settle();
  EXPECT_EQ(at(), "pointStart");
  float y0 = yaw();
  gesture(px({0.05f, 0.5f}), {px({0.15f, 0.5f}), px({0.2f, 0.5f})});
  tick(10);
  EXPECT_FLOAT_EQ(yaw(), y0);
  // The same tap with the panel gone.
  find("LeftPanel")->setActive(false);
  tap(c);
  settle();
  EXPECT_EQ(at(), "pointC");
}

TEST_F(Navigation, BoardCloseUpsGoOrthographicWhileTheFigureTakesTaps) {
  Node* board = find("Level")->createChild("Board1");
  board->setLocalPosition({3, 1, 5});
  Node* figure = board->createChild("Figure");
  figure->add<Origami>();
  auto* figureCollider = figure->add<BoxCollider>();
  Node* spot = board->createChild("BoardView");
  spot->add<BoxCollider>()->size = {2, 1, 0.1f};
  POV* pov = spot->add<POV>();
  pov->orbit = true;
  pov->tarlook = {0, 0, -1};
  flyTo("BoardView");
  // 2 x 1 framed on 16:9: the width decides, with a margin on boards.
  float s = 2.f / camera().aspect() * 1.1f;
  EXPECT_TRUE(camera().orthographic);
  EXPECT_NEAR(camera().orthographicSize, s * 0.5f, 1e-4f);
  EXPECT_EQ(camera().farClip, 10.f);
  EXPECT_EQ(figure->localScale(), Vec3(1.f));

  CP::StartCoroutine2(&cc(), cc().Fly(find("pointStart")));
  // Checked without a tick: the stretch is applied in the flight's first step, which
  // StartCoroutine2 runs at once.
  EXPECT_EQ(figure->localScale(), Vec3(1, 2, 1)) << "stretched while the camera leaves";
  settle();
  EXPECT_FALSE(camera().orthographic);
  // The enabled collider is what made the view orthographic; the figure itself is still there.
  figureCollider->setEnabled(false);
  flyTo("BoardView");
  EXPECT_FALSE(camera().orthographic) << "a figure that takes no taps is seen in perspective";
}

// A flight off a board that is cut short leaves the camera at the board: its figure keeps the
// size it has there (a snapshot taken then would otherwise restore another figure).
TEST_F(Navigation, AFlightOffABoardCutShortLeavesItsFigureAsItWas) {
  Node* board = find("Level")->createChild("Board1");
  Node* figure = board->createChild("Figure");
  figure->add<Origami>();
  Node* spot = board->createChild("BoardView");
  spot->add<BoxCollider>()->size = {2, 1, 0.1f};
  spot->add<POV>();
  flyTo("BoardView");
  Node* a = find("pointA");
  // Runs on pointA's POV, so that deactivating pointA below ends the flight while the figure is
  // stretched.
  CP::StartCoroutine2(a->get<POV>(), cc().Fly(a));
  tick(10);
  ASSERT_EQ(figure->localScale(), Vec3(1, 2, 1));
  a->setActive(false);
  tick();
  EXPECT_FALSE(cc().infly);
  EXPECT_EQ(at(), "BoardView");
  EXPECT_EQ(figure->localScale(), Vec3(1.f));
}
