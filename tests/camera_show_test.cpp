// Scripted camera shows, saving and restoring the camera, and the letterbox viewport.
#include "camera_fixture.hpp"

using namespace camtest;

namespace {
// Sets up a viewpoint and something to look at so that the two ways of aiming differ: the thing
// lies 10 units along +z from the view, while the view itself is turned 45 degrees. A camera that
// ignored the target would therefore be off by 45 degrees.
struct Shows : CameraLevel {
  Node* view = nullptr;
  Node* thing = nullptr;
  void SetUp() override {
    // The base set-up has to run first, because the lines below look up nodes of the level it
    // builds.
    CameraLevel::SetUp();
    view = find("Level")->createChild("View");
    view->setLocalPosition({5, 3, 2});
    view->setLocalEulerAngles({0, 45, 0});
    thing = find("Level")->createChild("Thing");
    thing->setLocalPosition({5, 3, 12});
    // A pose the show must come back to exactly: turned, pitched, off the point.
    camNode().setLocalEulerAngles({12.5f, 33.3f, 0});
  }
  // Runs the show under Process, not under the camera controller. The owner matters: a routine
  // ends when its owner is destroyed, which a later test relies on.
  RoutineHandle show(Node* from, Node* to, float sec, float pan, bool bck) {
    return CP::StartCoroutine2(Global::Process.get(), cc().Show(from, to, sec, pan, bck));
  }
};

// Compares without tolerance, since a saved pose is to be put back as it was and not recomputed
// from angles.
void expectSamePose(Node& n, const Vec3& p, const Quat& q) {
  EXPECT_EQ(n.position(), p);
  EXPECT_EQ(n.rotation(), q);
}
}  // namespace

TEST_F(Shows, HoldsThenReturnsExactlyToThePoseBefore) {
  Vec3 p0 = camNode().position();
  Quat q0 = camNode().rotation();
  // Some spin is planted so that the test can tell whether the show clears it; otherwise the
  // camera would drift away from the restored pose.
  cc().axisX = 0.3f;
  RoutineHandle h = show(view, thing, 1.f, 0.f, true);
  // No frame has passed yet: starting the routine runs it up to its first wait, so the flags and
  // the new pose are in place at once.
  EXPECT_TRUE(cc().infly);
  EXPECT_TRUE(cc().inshow);
  EXPECT_EQ(camNode().position(), view->position());
  EXPECT_NEAR(glm::dot(camNode().forward(), Vec3(0, 0, 1)), 1.f, 1e-5f) << "looks at the thing";
  tick();
  EXPECT_TRUE(Global::LevelUI->freeze) << "the level is busy during a show";
  // At 60 frames a second, this makes 55 frames or 0.92 seconds, just short of the one-second
  // show. The 12 frames below bring it to 1.12 seconds, past the end.
  tickSeconds(0.9f);
  EXPECT_TRUE(cc().inshow);
  EXPECT_EQ(camNode().position(), view->position());
  tickSeconds(0.2f);
  EXPECT_TRUE(h.done());
  EXPECT_FALSE(cc().inshow);
  EXPECT_FALSE(cc().infly);
  expectSamePose(camNode(), p0, q0);
  EXPECT_EQ(cc().axisX, 0.f) << "no leftover spin";
  // Normal camera updates run again here, and they may change the restored pose by no more than
  // rounding.
  tick(5);
  EXPECT_NEAR(glm::distance(camNode().position(), p0), 0.f, 1e-6f);
  EXPECT_NEAR(angleBetween(camNode().rotation(), q0), 0.f, 1e-2f);
}

// Without a node to look at, the camera takes the view's orientation and moves along its forward
// axis, covering the pan distance evenly over the duration.
TEST_F(Shows, PansForwardOverTheTime) {
  Vec3 p0 = camNode().position();
  Quat q0 = camNode().rotation();
  show(view, nullptr, 2.f, 4.f, true);
  Vec3 f = view->forward();
  EXPECT_NEAR(glm::dot(camNode().forward(), f), 1.f, 1e-5f) << "the view's own orientation";
  // Starting the routine already made the first step, so 59 frames give 60 of 120 steps, or 2 of
  // the 4 units.
  tick(59);  // 60 steps of 1/60 s: half the pan
  EXPECT_NEAR(glm::distance(camNode().position(), view->position() + f * 2.f), 0.f, 1e-3f);
  // Now at 118 of 120 steps, which is 3.93 units; the tolerance of 0.1 below covers the missing
  // 0.07.
  tick(58);
  EXPECT_TRUE(cc().inshow);
  EXPECT_NEAR(glm::distance(camNode().position(), view->position() + f * 4.f), 0.f, 0.1f);
  tick(5);
  EXPECT_FALSE(cc().inshow);
  expectSamePose(camNode(), p0, q0);
}

// With bck false the show never ends by itself: both flags stay set past its half second, and a
// flight is turned down without touching position or target until Reset clears the state.
TEST_F(Shows, WithoutBackTheCameraStaysAndFlightsAreRefused) {
  show(view, thing, 0.5f, 0.f, false);
  tickSeconds(1);
  EXPECT_TRUE(cc().inshow);
  EXPECT_TRUE(cc().infly);
  EXPECT_EQ(camNode().position(), view->position());
  CP::StartCoroutine2(&cc(), cc().Fly(find("pointA")));
  tick();
  EXPECT_EQ(camNode().position(), view->position());
  EXPECT_EQ(cc().target.get(), find("pointStart"));
  cc().Reset();
  EXPECT_FALSE(cc().inshow || cc().infly);
  EXPECT_TRUE(cc().first);
}

// A show asked for during a flight runs after it, and counts as a show from the start: who
// waits for `inshow` to clear waits for its end.
TEST_F(Shows, AShowWaitsForAFlightUnderWayAndCountsAsAShowMeanwhile) {
  // The fixture's pose is turned and pitched; the camera looks straight ahead again before pointA
  // is projected to the screen and tapped.
  camNode().setLocalEulerAngles({0, 0, 0});
  tap(screenOf(find("pointA")));
  ASSERT_TRUE(cc().infly);
  RoutineHandle h = show(view, thing, 0.5f, 0.f, true);
  EXPECT_TRUE(cc().inshow);
  // The show lasts only part of the loop, so seeing the view's position once is remembered. The
  // limit of 600 frames stops a show that never ends from hanging the test.
  bool shown = false;
  for (int i = 0; i < 600 && cc().inshow; ++i) {
    tick();
    shown = shown || camNode().position() == view->position();
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(h.done());
  // The pose to come back to is taken when the show really begins, after landing, and not when it
  // was asked for; otherwise the camera would return to a spot in mid-flight.
  EXPECT_EQ(cc().target.get(), find("pointA"));
  EXPECT_EQ(camNode().position(), find("pointA")->position()) << "the show came back to it";

  // A waiting show cut off with its owner leaves nothing behind; the flight goes on.
  Node* owner = w.adopt(Node::create("Owner"));
  auto* b = owner->add<Grabber>();
  CP::StartCoroutine2(&cc(), cc().Fly(find("pointB")));
  // The waiting show belongs to the Grabber and the flight to the controller, so destroying the
  // owner stops only the show. inshow must be cleared although the routine never reached its end,
  // while infly still belongs to the flight.
  CP::StartCoroutine2(b, cc().Show(view, thing, 0.5f, 0.f, true));
  EXPECT_TRUE(cc().inshow);
  tick(5);
  w.destroy(owner);
  tick();
  EXPECT_FALSE(cc().inshow);
  EXPECT_TRUE(cc().infly);
  settle();
  EXPECT_EQ(cc().target.get(), find("pointB"));
}

// In a replay both Show and Fly finish at once without moving the camera or setting a flag, so
// code waiting on the handle is not held up.
TEST_F(Shows, DroppedDuringReplay) {
  Global::Recorder->play = true;
  Vec3 p0 = camNode().position();
  RoutineHandle h = show(view, thing, 1.f, 0.f, true);
  EXPECT_TRUE(h.done());
  EXPECT_FALSE(cc().inshow);
  CP::StartCoroutine2(&cc(), cc().Fly(find("pointA")));
  EXPECT_FALSE(cc().infly);
  EXPECT_EQ(camNode().position(), p0);
}

TEST_F(Shows, SaveCamLoadCamRoundTrip) {
  Vec3 p0 = camNode().position();
  Quat q0 = camNode().rotation();
  Vec3 before = camNode().position();
  cc().LoadCam();  // nothing saved: ignored
  EXPECT_EQ(camNode().position(), before);
  cc().SaveCam();
  // A pose unlike the saved one in every part, including roll, so that LoadCam has to restore all
  // of it.
  camNode().setPositionAndRotation({9, 9, 9}, eulerToQuat({10, 200, 5}));
  cc().LoadCam();
  expectSamePose(camNode(), p0, q0);
  EXPECT_EQ(cc().scp, p0);
}

TEST_F(Shows, AspectLetterboxesOrPillarboxes) {
  struct Case {
    Vec2 screen;
    float target;
    Rect view;
  } cases[] = {
      {{1280, 720}, 16.f / 9.f, {0, 0, 1, 1}},
      {{1280, 720}, 4.f / 3.f, {0.125f, 0, 0.75f, 1}},
      {{1280, 720}, 32.f / 9.f, {0, 0.25f, 1, 0.5f}},
      {{720, 1280}, 9.f / 16.f, {0, 0, 1, 1}},
      {{1000, 1000}, 2.f, {0, 0.25f, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    w.screenSize = c.screen;
    cc().Aspect(c.target);
    Rect v = camera().viewport;
    EXPECT_NEAR(v.x, c.view.x, 1e-5f);
    EXPECT_NEAR(v.y, c.view.y, 1e-5f);
    EXPECT_NEAR(v.w, c.view.w, 1e-5f);
    EXPECT_NEAR(v.h, c.view.h, 1e-5f);
    cc().AspectReset();
    EXPECT_EQ(camera().viewport.w, 1.f);
    EXPECT_EQ(camera().viewport.y, 0.f);
  }
  // Bound to UI controls by name; nonsense is refused and changes nothing.
  w.screenSize = {1280, 720};
  ASSERT_TRUE(TypeRegistry::instance().call(cc(), "Aspect", Json(4.f / 3.f)));
  EXPECT_NEAR(camera().viewport.w, 0.75f, 1e-5f);
  // The viewport still holds the 0.75 of the call by name, which makes it visible if zero or a
  // negative ratio changed anything.
  cc().Aspect(0.f);
  cc().Aspect(-1.f);
  EXPECT_NEAR(camera().viewport.w, 0.75f, 1e-5f);
  ASSERT_TRUE(TypeRegistry::instance().call(cc(), "AspectReset"));
  EXPECT_EQ(camera().viewport.w, 1.f);
}

// Authored data reaches these fields through their registered names, so renaming one here without
// changing the data would cut the link.
TEST(CameraTypes, AuthoredFieldsAreRegistered) {
  const TypeRegistry& r = TypeRegistry::instance();
  for (const char* f : {"target", "xSpeed", "ySpeed", "camSpeed", "yMinLimit", "yMaxLimit"})
    EXPECT_NE(r.find("CameraController")->field(f), nullptr) << f;
  for (const char* f : {"was", "orbit", "tarlook"}) EXPECT_NE(r.find("POV")->field(f), nullptr);
  ASSERT_NE(r.find("Ground"), nullptr);
  auto pov = r.find("POV")->create();
  r.find("POV")->field("tarlook")->read(*pov, Json::array({-1, 0, 0}), nullptr);
  EXPECT_EQ(static_cast<POV&>(*pov).tarlook, Vec3(-1, 0, 0));
}
