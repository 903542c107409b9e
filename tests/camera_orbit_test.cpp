// Turning the camera by dragging: the tap circle, smoothing, inertia and pitch limits.
#include <cmath>

#include "camera/smooth_damp.hpp"
#include "camera_fixture.hpp"
#include "engine/render.hpp"

using namespace camtest;

namespace {
// Adds one gesture to the shared camera level. Press and move fall in separate frames, so the
// controller first sees the pointer at the centre and then sees the whole offset as a single step.
// The pointer is still down when the helper returns, so the caller has to release it before the
// next press.
struct Orbit : CameraLevel {
  // Press at the centre, then move `d` viewport units in one frame and hold there.
  void pressAndMove(Vec2 d) {
    w.pointer().press(px({0.5f, 0.5f}));
    tick();
    w.pointer().move(px(Vec2(0.5f) + d));
    tick();
  }
};
}  // namespace

// The point the camera stands on has its collider off, while the camera counts as neither flying
// nor turned.
TEST_F(Orbit, StartsOnTheStartPointLookingAhead) {
  EXPECT_EQ(cc().target.get(), find("pointStart"));
  EXPECT_FALSE(cc().infly);
  EXPECT_NEAR(yaw(), 0.f, 1e-3f);
  EXPECT_FALSE(find("pointStart")->get<SphereCollider>()->enabled()) << "the point stood on";
}

// The circle has a radius between 0.049 and 0.051 of the viewport, measured as a distance and not
// per axis: (0.03, 0.03) is 0.042 long and stays inside, while (0.04, 0.04) is 0.057 long and
// leaves it, though neither axis alone reaches 0.05.
TEST_F(Orbit, TapCircle) {
  struct Case {
    Vec2 d;
    bool moved;
  } cases[] = {{{0.04f, 0.f}, false}, {{0.f, -0.049f}, false}, {{0.03f, 0.03f}, false},
               {{0.051f, 0.f}, true},  {{0.04f, 0.04f}, true},  {{0.f, 0.3f}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d.x << "," << c.d.y);
    // Read afresh for each case, because the cases that leave the circle turn the camera and the
    // pose is not put back between them.
    float y0 = yaw(), p0 = pitch();
    pressAndMove(c.d);
    // Smoothing spreads a turn over several frames, so a few more are run before the angles are
    // compared.
    tick(3);
    EXPECT_EQ(cc().moved, c.moved);
    if (!c.moved) {
      EXPECT_FLOAT_EQ(yaw(), y0) << "a press inside its circle never turns the camera";
      EXPECT_FLOAT_EQ(pitch(), p0);
    }
    w.pointer().release(px(Vec2(0.5f) + c.d));
    tick();
    EXPECT_EQ(cc().moved, c.moved) << "kept through the release for the taps to read";
    tickSeconds(3);  // inertia dies away
  }
}

// The pointer goes from 0.3 to 0.76. The first step, to 0.37, already leaves the circle, and the
// distance covered inside it counts too: 0.46 of the width at 100 degrees per width is about 46
// degrees.
TEST_F(Orbit, DragRightTurnsLeftByXSpeedPerWidth) {
  // Leave the circle, then sweep a further 0.4 of the width in small steps and hold still.
  w.pointer().press(px({0.3f, 0.5f}));
  tick();
  float yawAfterPress = yaw();
  std::vector<Vec2> path;
  for (int i = 1; i <= 40; ++i) path.push_back(px({0.3f + 0.06f + 0.01f * i, 0.5f}));
  // One frame per point keeps the steps at 0.01 after the first, well under the tenth of the
  // screen at which a single step is cut off.
  for (Vec2 p : path) {
    w.pointer().move(p);
    tick();
  }
  for (int i = 0; i < 60; ++i) tick();  // held still: the smoothing catches up, nothing more
  // With the current yaw as the first argument, a drag to the right gives a positive angle.
  float turned = deltaAngle(yaw(), yawAfterPress);
  EXPECT_NEAR(turned, (0.06f + 0.4f) * cc().xSpeed, 1.5f) << "100 degrees per viewport width";
  EXPECT_NEAR(cc().axisX, 0.f, 1e-4f);
  EXPECT_NEAR(pitch(), 0.f, 1e-3f);
}

// Spin lives on in axisX after the release. Six frames later it must be smaller but not yet zero,
// and after three seconds it must be gone, with the yaw unchanged over another 30 frames.
TEST_F(Orbit, KeepsTurningAfterReleaseAndComesToRest) {
  std::vector<Vec2> path;
  for (int i = 1; i <= 20; ++i) path.push_back(px({0.5f + 0.02f * i, 0.5f}));
  gesture(px({0.5f, 0.5f}), path);
  float atRelease = yaw();
  float rate0 = cc().axisX;
  ASSERT_GT(rate0, 0.01f);
  tick(6);
  EXPECT_LT(cc().axisX, rate0) << "slowing";
  EXPECT_GT(cc().axisX, 0.f);
  EXPECT_GT(std::abs(deltaAngle(yaw(), atRelease)), 1.f) << "still turning";
  tickSeconds(3);
  float rest = yaw();
  tick(30);
  EXPECT_NEAR(yaw(), rest, 1e-4f);
  EXPECT_NEAR(cc().axisX, 0.f, 1e-9f);
}

// The same drag as in the inertia test, so only the rec flag can make the difference. The spin has
// to be exactly zero right after the gesture, which a gradual decay would not give.
TEST_F(Orbit, NoInertiaWhileRecording) {
  Global::Recorder->rec = true;
  std::vector<Vec2> path;
  for (int i = 1; i <= 20; ++i) path.push_back(px({0.5f + 0.02f * i, 0.5f}));
  gesture(px({0.5f, 0.5f}), path);
  EXPECT_EQ(cc().axisX, 0.f);
  float rest = yaw();
  tick(10);
  EXPECT_FLOAT_EQ(yaw(), rest);
}

TEST_F(Orbit, JumpsCountAsATenthOfTheScreen) {
  // The same drag with its last step of 0.15 and of 0.6 of the width turns the same.
  float turned[2];
  // Both steps exceed a tenth of the width, so each counts as 0.1. The earlier step to 0.27 covers
  // 0.07: enough to leave the circle, too little to be cut.
  float jumps[2] = {0.15f, 0.6f};
  for (int k = 0; k < 2; ++k) {
    camNode().setLocalRotation(identityQuat());
    float y0 = yaw();
    w.pointer().press(px({0.2f, 0.5f}));
    tick();
    w.pointer().move(px({0.27f, 0.5f}));  // out of the circle
    tick();
    w.pointer().move(px({0.27f + jumps[k], 0.5f}));
    tick();
    turned[k] = deltaAngle(yaw(), y0);
    w.pointer().release(px({0.27f + jumps[k], 0.5f}));
    // Clears both the spin and its smoothing velocity before the next frame; otherwise the first
    // pass would go on turning the camera during the second and spoil the comparison.
    cc().axisX = cc().velX = 0;
    tick();
  }
  EXPECT_GT(turned[0], 0.f);
  EXPECT_FLOAT_EQ(turned[0], turned[1]);
}

// Pitch is clamped in both directions while yaw may go round without end. As the pointer's y rises
// from 0.1 to 0.9 the pitch comes to rest at yMaxLimit, and the opposite sweeps bring it to
// yMinLimit.
TEST_F(Orbit, PitchStaysWithinLimitsYawDoesNot) {
  // Drag up far: the camera tips down to the lower limit and no further.
  float lowest = 0, highest = 0;
  w.pointer().press(px({0.5f, 0.1f}));
  tick();
  for (int i = 1; i <= 40; ++i) {
    w.pointer().move(px({0.5f, 0.1f + 0.02f * i}));
    tick();
    // The extreme is tracked every frame, since a brief overshoot that later settles back would
    // escape the check at the end.
    highest = std::max(highest, pitch());
  }
  w.pointer().release(px({0.5f, 0.9f}));
  tickSeconds(2);
  EXPECT_NEAR(pitch(), cc().yMaxLimit, 1e-3f);
  EXPECT_LE(highest, cc().yMaxLimit + 1e-3f);
  // Two sweeps down: 80 degrees of travel from the upper limit.
  for (int s = 0; s < 2; ++s) {
    w.pointer().press(px({0.5f, 0.9f}));
    tick();
    for (int i = 1; i <= 40; ++i) {
      w.pointer().move(px({0.5f, 0.9f - 0.02f * i}));
      tick();
      lowest = std::min(lowest, pitch());
    }
    w.pointer().release(px({0.5f, 0.1f}));
    tickSeconds(2);
  }
  EXPECT_NEAR(pitch(), cc().yMinLimit, 1e-3f);
  EXPECT_GE(lowest, cc().yMinLimit - 1e-3f);

  // Four sweeps across the width: 400 degrees of yaw, wrapped.
  float total = 0, prev = yaw();
  for (int s = 0; s < 4; ++s) {
    w.pointer().press(px({0.02f, 0.5f}));
    tick();
    for (int i = 1; i <= 96; ++i) {
      w.pointer().move(px({0.02f + 0.01f * i, 0.5f}));
      tick();
      // Yaw wraps, so start and end cannot show a full turn; the small differences between frames
      // are added up instead. Four sweeps of 0.96 make 3.84 widths, at most about 384 degrees at
      // 100 per width.
      total += deltaAngle(yaw(), prev);
      prev = yaw();
    }
    w.pointer().release(px({0.98f, 0.5f}));
    // prev was last read before the release, so any spin left here would slip into the first
    // difference of the next sweep.
    cc().axisX = cc().velX = 0;
    tick();
  }
  EXPECT_GT(total, 360.f);
  EXPECT_NEAR(pitch(), cc().yMinLimit, 1e-3f);
}

TEST_F(Orbit, NoTurningWhileHeldLockedFrozenOrReplaying) {
  struct Case {
    const char* what;
    void (*set)(bool);
  } cases[] = {
      {"object held", [](bool on) { Global::CC->inact = on; }},
      {"close-up", [](bool on) { Global::CC->lockrot = on; }},
      {"frozen", [](bool on) { Global::LevelUI->freeze = on; }},
      {"replay", [](bool on) { Global::Recorder->play = on; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(true);
    float y0 = yaw();
    w.pointer().press(px({0.2f, 0.5f}));
    tick();
    for (int i = 1; i <= 20; ++i) {
      w.pointer().move(px({0.2f + 0.02f * i, 0.5f}));
      if (std::string(c.what) == "frozen") Global::LevelUI->freeze = true;  // recomputed a frame
      tick();
    }
    EXPECT_FLOAT_EQ(yaw(), y0);
    if (std::string(c.what) == "frozen" || std::string(c.what) == "replay") {
      // The drag ends at 0.2 + 20 * 0.02 = 0.6. A reference left at 0.2 would turn into a sudden
      // step when control returns.
      EXPECT_NEAR(cc().lastPosition.x, 0.6f, 1e-4f) << "the reference follows the pointer";
    }
    w.pointer().release(px({0.6f, 0.5f}));
    tick();
    c.set(false);
    tick(2);
    EXPECT_FLOAT_EQ(yaw(), y0) << "nothing stored up for later";
  }
}

TEST(SmoothDamp, ApproachesWithoutOvershoot) {
  // v is the velocity that SmoothDamp updates and reads again on the next call, so it must persist
  // through a run and start at zero for a new one. 200 frames are 3.3 seconds, some 13 smoothing
  // times.
  float v = 0, x = 1;
  for (int i = 0; i < 200; ++i) {
    x = game::SmoothDamp(x, 0.f, v, 0.25f, 1.f / 60.f);
    ASSERT_GE(x, 0.f);
  }
  EXPECT_LT(x, 1e-3f);
  // A long frame gets close but never passes the goal.
  v = 0;
  float big = game::SmoothDamp(1.f, 0.f, v, 0.025f, 10.f);
  EXPECT_GE(big, 0.f);
  EXPECT_LT(big, 1e-4f);
  Vec2 vv(0.f);
  // One frame of 0.017 seconds is shorter than the smoothing time of 0.025, so the result lies
  // strictly between start and goal.
  Vec2 out = game::SmoothDamp(Vec2(0.f), Vec2(0.1f, 0.f), vv, 0.025f, 1.f / 60.f);
  EXPECT_GT(out.x, 0.f);
  EXPECT_LT(out.x, 0.1f);
}

TEST_F(Orbit, TheSkyTurnsADegreeASecond) {
  auto& rs = w.ensureService<RenderSettings>();
  rs.skybox = std::make_shared<Material>();
  tickSeconds(2);
  // The angle equals the negated world clock, so it depends on the total time and not on how many
  // frames the sky has been shown.
  EXPECT_FLOAT_EQ(rs.skybox->getFloat("_Rotation"), -static_cast<float>(w.time()));
  EXPECT_LT(rs.skybox->getFloat("_Rotation"), -2.f);
}
