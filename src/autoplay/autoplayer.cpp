/*
 * Plays a walkthrough as nested coroutines: play() takes the steps in order, waits for a quiet
 * level before each, hands it to runStep and finally waits for the level to end. The step routines
 * look their target up by name, aim at it with ray casts, move the world's pointer through a
 * gesture and, for turns, slides and folds, check where the object came to rest. Failure travels
 * in one Outcome passed by reference, so a caller has to look at out.failed after a co_await
 * before it goes on. Frames pass at each wait, so nodes are held by Ref or looked up again
 * afterwards.
 */
#include "autoplay/autoplayer.hpp"

#include <cmath>
#include <functional>

#include "autoplay/aim.hpp"
#include "autoplay/game_reads.hpp"
#include "autoplay/gestures.hpp"
#include "engine/content_errors.hpp"
#include "engine/json_fields.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

namespace autoplay {

namespace {

// Frames an expectation may take to come true once the level is idle (a task lands in the
// first quiet frame).
constexpr int kExpectFrames = 120;
// Consecutive idle frames before a step starts: an interaction reported in one frame is only
// tracked from the end of that frame.
constexpr int kQuietFrames = 3;
// Pointer travel per frame of a camera drag, in viewport units: under the orbit's own cap.
constexpr float kOrbitStep = 0.04f;
// Frames a camera drag keeps still before it lets go, so the camera turns by the drag alone
// rather than gliding on.
constexpr int kOrbitHold = 10;
// Travel a camera drag needs before it stops being a tap, in viewport units (a little over the
// tap circle).
constexpr float kOrbitMin = 0.06f;

// Frames a step keeps aiming while nothing it aims at can be pressed: a fade or a panel on its
// way out, a door still swinging open.
constexpr int kAimRetryFrames = 60;

// Aims at a scene node through the main camera, or says why not; both may go in the meantime.
std::function<Aim()> nodeAimer(eng::World& w, eng::Node& n, eng::Camera& cam) {
  // aimPatiently calls this closure over many frames, so it holds Refs that can be tested instead
  // of bare pointers. The name is copied because the message is needed just when the node is gone.
  return [&w, node = eng::Ref<eng::Node>(&n), camera = eng::Ref<eng::Camera>(&cam),
          name = n.name] {
    // An Aim without points but with a reason: found() is false and the caller fails with this
    // text. When both are gone, the node is the one named.
    if (!node || !camera) return Aim{{}, node ? "the camera went away" : "'" + name + "' went away"};
    // Reach and layers are read at each attempt, so a change while the aim is retried is taken up.
    return aimAtNode(w, *camera, *node, reads::pressReach(*node),
                     reads::pressLayers(*node, *camera));
  };
}

// The UI counterpart of nodeAimer; it needs no camera, reach or layer mask, as aimAtUI works from
// the world and the node alone.
std::function<Aim()> uiAimer(eng::World& w, eng::Node& n) {
  return [&w, node = eng::Ref<eng::Node>(&n), name = n.name] {
    return node ? aimAtUI(w, *node) : Aim{{}, "'" + name + "' went away"};
  };
}

std::string noSuchNode(eng::World& w, const std::string& name, const char* what) {
  return std::string("there is no ") + what + " '" + name + "'" +
         eng::didYouMean(name, reads::sceneNames(w));
}

// play() treats these kinds apart twice: waitIdle may pass them without a quiet level, and without
// a frame count of their own they get kExpectFrames.
bool isExpect(StepKind k) {
  return k == StepKind::ExpectTask || k == StepKind::ExpectTrigger ||
         k == StepKind::ExpectActive || k == StepKind::ExpectInactive;
}

// Rounded to a tenth of a degree for messages: 44.96 becomes 449.6, then 450, and prints as 45.
std::string deg(float a) { return eng::numberText(std::round(a * 10) / 10); }

}  // namespace

// The walkthrough is set before the world adopts the node, so start() finds it however soon it
// runs. Ownership moves to the world; the returned pointer is borrowed from it.
Autoplayer* Autoplayer::Start(eng::World& w, std::shared_ptr<const Walkthrough> walkthrough) {
  auto node = eng::Node::create("Autoplay");
  node->add<Autoplayer>()->walkthrough = std::move(walkthrough);
  eng::Node* n = w.adopt(std::move(node));
  w.keepAcrossLoads(n);
  return n->get<Autoplayer>();
}

// Records the ending mark and the scene name before any routine runs, since lateUpdate compares
// against the state found here.
void Autoplayer::start() {
  endingAtStart_ = reads::levelEnding();
  scene_ = world()->sceneName();
  if (!walkthrough) {
    finish(Result::Failed, "there is no walkthrough to play");
    return;
  }
  startRoutine(play());
}

// A latch: once the ending mark has been seen outside the menu, endSeen_ stays true even if the
// following scene load clears the mark.
void Autoplayer::lateUpdate() {
  if (!endingAtStart_ && reads::levelEnding() && !reads::menuLoaded(*world())) endSeen_ = true;
}

// The menu alone is not enough, as it may also be loaded before the level was played; either the
// latch or a mark still standing has to go with it.
bool Autoplayer::levelEnded() const {
  return reads::menuLoaded(*world()) && (endSeen_ || reads::levelEnding());
}

// A failure inside a step starts with "step ", which gives "failed at step 4 ..."; others, such as
// "after the last step: ...", follow "failed" directly.
std::string Autoplayer::finalLine() const {
  switch (result_) {
    case Result::LevelEnded:
      return "autoplay: level ended";
    case Result::Failed:
      return failure_.rfind("step ", 0) == 0 ? "autoplay: failed at " + failure_
                                             : "autoplay: failed " + failure_;
    default:
      return "autoplay: running step " + std::to_string(step_);
  }
}

// Ends the run from outside the routines. step_ is 0 before the first step, so the head is built
// only for 1 up to the number of steps, and steps[step_ - 1] stays in range.
void Autoplayer::stop(const std::string& why) {
  if (!running()) return;
  std::string head;
  if (walkthrough && step_ > 0 && step_ <= static_cast<int>(walkthrough->steps.size()))
    head = "step " + std::to_string(step_) + " (" +
           walkthrough->steps[static_cast<size_t>(step_ - 1)].describe() + "): ";
  // The result and the pointer release come first; the gesture that held the pointer is then
  // dropped with the other routines and gets no turn to let go itself.
  finish(Result::Failed, head + why);
  stopAllRoutines();
}

// The first result stands: a later call returns before it touches the result, the reason or the
// pointer.
void Autoplayer::finish(Result r, std::string why) {
  if (!running()) return;
  result_ = r;
  failure_ = std::move(why);
  // Nothing stays pressed after the run.
  eng::World& w = *world();
  // Released where it already is, so letting go adds no last movement to the drag.
  if (w.pointer().held()) w.pointer().release(w.pointer().position());
}

eng::Routine Autoplayer::play() {
  eng::World& w = *world();
  // This copy keeps the steps alive for the whole coroutine; the reference `s` below stays in use
  // across many frames.
  std::shared_ptr<const Walkthrough> wt = walkthrough;
  const size_t count = wt->steps.size();
  for (size_t i = 0; i < count; ++i) {
    const Step& s = wt->steps[i];
    // Set before any wait: stop() names the step by it and waitSettled indexes the steps with it.
    step_ = static_cast<int>(i + 1);
    std::string head = "step " + std::to_string(step_) + " (" + s.describe() + ")";
    eng::logInfo("autoplay: step " + std::to_string(step_) + "/" + std::to_string(count) + " " +
                 s.describe());
    // A step's own frame count wins; 0 falls back to the walkthrough's. Each phase below counts it
    // afresh: with a budget of 600, rounds begun at frame 1000 may run to 1600, and an idle wait
    // begun at 1200 to 1800.
    int budget = s.frames > 0 ? s.frames : wt->frames;
    Outcome out;
    if (hints || reopen) co_await taskRounds(w.frame() + static_cast<uint64_t>(budget), out);
    if (out.failed) {
      // Reported without the step's head, unlike the failures below, because the rounds run before
      // the step itself.
      finish(Result::Failed, out.why);
      co_return;
    }
    co_await waitIdle(w.frame() + static_cast<uint64_t>(budget), out, isExpect(s.kind) ? &s : nullptr);
    if (!out.failed && beforeStep) beforeStep(s, step_);
    if (!out.failed) {
      // The budget counts from the idle level, so a long wait before a step is not held against it.
      uint64_t last = w.frame() + static_cast<uint64_t>(isExpect(s.kind) && s.frames == 0
                                                            ? kExpectFrames
                                                            : budget);
      // An expectation without its own count that starts at frame 500 has until frame 620; one
      // with 300 frames has until 800.
      co_await runStep(s, last, out);
    }
    if (out.failed) {
      finish(Result::Failed, head + ": " + out.why);
      co_return;
    }
    if (stepDone) stepDone(step_, s);
  }
  int endBudget = endFrames > 0 ? endFrames : wt->frames;
  uint64_t last = w.frame() + static_cast<uint64_t>(endBudget);
  // The end is tested before the deadline, so a level that ends in the very last frame still
  // counts as ended.
  while (!levelEnded()) {
    if (w.frame() >= last) {
      finish(Result::Failed, "after the last step: the level did not end within " +
                                 std::to_string(endBudget) + " frames (" +
                                 (reads::busyReason(w).empty() ? "the level is idle"
                                                                : reads::busyReason(w)) +
                                 ")");
      co_return;
    }
    co_await eng::nextFrame();
  }
  finish(Result::LevelEnded);
}

// The order of the tests matters: an expectation that holds passes even when the level has ended,
// while for other steps an ended level is a failure at once, without using up the budget.
eng::Routine Autoplayer::waitIdle(uint64_t lastFrame, Outcome& out, const Step* expectation) {
  eng::World& w = *world();
  int quiet = 0;
  for (;;) {
    // An expectation already met needs no quiet level: the level may be on its way out.
    if (expectation && unmet(*expectation).empty()) co_return;
    if (levelEnded()) {
      out.fail("the level ended before this step");
      co_return;
    }
    std::string why = reads::busyReason(w);
    // One busy frame starts the count again: idle, idle, busy, idle, idle, idle returns at the
    // sixth look. An idle level therefore still costs two frames of waiting.
    quiet = why.empty() ? quiet + 1 : 0;
    if (quiet >= kQuietFrames) co_return;
    // Tested after the quiet count, so the third idle frame passes even on the deadline. `why` is
    // empty here when the level is idle but has not been so for long enough.
    if (w.frame() >= lastFrame) {
      out.fail("the level stayed busy: " + (why.empty() ? std::string("it never stayed idle") : why));
      co_return;
    }
    co_await eng::nextFrame();
  }
}

// Works on the current step's target, so it may only run while step_ names a step. A target that
// no longer exists ends the wait without failure; callers that go on to use the node look it up
// themselves.
eng::Routine Autoplayer::waitSettled(uint64_t lastFrame, Outcome& out) {
  eng::World& w = *world();
  // Names are looked up again: the object may have gone while it snapped.
  const Step& s = walkthrough->steps[static_cast<size_t>(step_ - 1)];
  for (;;) {
    eng::Node* n = reads::sceneNode(w, s.target);
    if (!n || reads::objectSettled(*n)) co_return;
    if (w.frame() >= lastFrame) {
      out.fail("'" + s.target + "' did not settle after the release");
      co_return;
    }
    co_await eng::nextFrame();
  }
}

// Makes up to 61 attempts with 60 frames between them. Running out does not set an Outcome: the
// caller has to test found(), and `why` then describes the last attempt. The aimer is taken by
// value so that it lives as long as this coroutine.
eng::Routine Autoplayer::aimPatiently(std::function<Aim()> aimer, Aim& out) {
  for (int i = 0;; ++i) {
    out = aimer();
    if (out.found() || i >= kAimRetryFrames) co_return;
    co_await eng::nextFrame();
  }
}

eng::Routine Autoplayer::runStep(const Step& s, uint64_t lastFrame, Outcome& out) {
  switch (s.kind) {
    case StepKind::Tap:
      co_await tapNode(s.target, out);
      break;
    case StepKind::Button:
      co_await pressButton(s.target, out);
      break;
    case StepKind::Turn:
      co_await turnStep(s, lastFrame, out);
      break;
    case StepKind::Slide:
      co_await slideStep(s, lastFrame, out);
      break;
    case StepKind::Fold:
      co_await foldStep(s, lastFrame, out);
      break;
    case StepKind::Orbit:
      co_await orbitStep(s, out);
      break;
    case StepKind::Use:
      co_await useStep(s, out);
      break;
    case StepKind::Wait:
      // Lasts as long as the step asks; lastFrame plays no part in it.
      co_await eng::waitSeconds(s.seconds);
      break;
    case StepKind::Quiet:
      break;  // the wait before every step is the whole of it
    default:
      co_await expectStep(s, lastFrame, out);
  }
}

// The node pointer is used only before the first wait. Afterwards the aimer's Ref stands in for
// it, and the tap needs just a screen point.
eng::Routine Autoplayer::pressButton(const std::string& name, Outcome& out) {
  eng::World& w = *world();
  eng::Node* n = reads::uiNode(w, name);
  if (!n) {
    out.fail(noSuchNode(w, name, "UI element"));
    co_return;
  }
  Aim aim;
  co_await aimPatiently(uiAimer(w, *n), aim);
  if (!aim.found()) {
    out.fail(aim.why);
    co_return;
  }
  co_await tap(w, aim.best().pixel);
}

// Takes a name instead of a Step because useStep also taps through it, with the object the item is
// used on.
eng::Routine Autoplayer::tapNode(const std::string& name, Outcome& out) {
  eng::World& w = *world();
  eng::Node* n = reads::sceneNode(w, name);
  eng::Camera* cam = reads::mainCamera(w);
  if (!n) {
    out.fail(noSuchNode(w, name, "scene object"));
    co_return;
  }
  if (!cam) {
    out.fail("the level has no main camera");
    co_return;
  }
  Aim aim;
  co_await aimPatiently(nodeAimer(w, *n, *cam), aim);
  if (!aim.found()) {
    out.fail(aim.why);
    co_return;
  }
  co_await tap(w, aim.best().pixel);
}

// Aims at the node, then looks it and the camera up again: frames went by while aiming.
// The step's scene object and the main camera; false (and the step failed) without either.
bool Autoplayer::targetAndCamera(const std::string& target, eng::Node*& n, eng::Camera*& cam,
                                 Outcome& out) {
  eng::World& w = *world();
  n = reads::sceneNode(w, target);
  cam = reads::mainCamera(w);
  if (!n || !cam)
    out.fail(!n ? noSuchNode(w, target, "scene object") : "the level has no main camera");
  return n && cam;
}

// `n` and `cam` must be valid on entry and are replaced after the wait. When `out` has failed they
// may be stale or null, so callers return at once.
eng::Routine Autoplayer::aimAgain(const std::string& target, eng::Node*& n, eng::Camera*& cam,
                                  Aim& aim, Outcome& out) {
  eng::World& w = *world();
  co_await aimPatiently(nodeAimer(w, *n, *cam), aim);
  if (!aim.found()) {
    out.fail(aim.why);
    co_return;
  }
  n = reads::sceneNode(w, target);
  cam = reads::mainCamera(w);
  if (!n || !cam) out.fail(!n ? "'" + target + "' went away" : "the camera went away");
}

eng::Routine Autoplayer::turnStep(const Step& s, uint64_t lastFrame, Outcome& out) {
  eng::World& w = *world();
  eng::Node* n = nullptr;
  eng::Camera* cam = nullptr;
  if (!targetAndCamera(s.target, n, cam, out)) co_return;
  std::string why;
  // A snap index of 0 or more takes its goal from the object's own stops; a negative one means the
  // plain angle of the step.
  std::optional<TurnControl> t = reads::turnable(*n, why);
  std::optional<float> goal = t ? (s.index >= 0 ? reads::snapAngle(*n, s.index, why) : s.angle)
                                : std::nullopt;
  if (!t || !goal) {
    out.fail(why);
    co_return;
  }
  float tolerance = s.tolerance;
  // A quarter of the gap between stops, at most 2 degrees: stops 45 apart give 2, stops 4 apart
  // give 1. The turn thus ends clearly nearer the wanted stop than its neighbour.
  if (s.index >= 0) tolerance = std::min(2.f, reads::snapAngleSpacing(*n) / 4);
  // Equal limits mean no arc to check. Otherwise both offsets are measured upward from minAngle,
  // which lets the arc cross zero: from 300 to 60 the span is 120, so 20 lies at 80 and passes,
  // while 180 lies at 240 and is refused.
  if (t->minAngle != t->maxAngle) {
    float span = eng::repeat(t->maxAngle - t->minAngle, 360.f);
    if (eng::repeat(*goal - t->minAngle, 360.f) > span + tolerance) {
      out.fail(deg(*goal) + " degrees is outside the arc of '" + s.target + "' (" +
               deg(t->minAngle) + " to " + deg(t->maxAngle) + ")");
      co_return;
    }
  }
  Aim aim;
  co_await aimAgain(s.target, n, cam, aim, out);
  if (out.failed) co_return;
  // A long lever makes the turn finer: one pixel across is about 0.6 degrees at 100 pixels from
  // the pivot, but about 1.1 at 50.
  AimPoint grip = aim.farthestFrom(eng::Vec2(cam->worldToScreenPoint(t->pivot())));
  co_await turnTo(w, eng::Ref<eng::Camera>(cam), grip.pixel, grip.distance, *t, *goal, tolerance,
                  lastFrame, out);
  if (out.failed) co_return;
  co_await waitSettled(lastFrame, out);
  // An object that went away after the release leaves nothing to check, and the step counts as
  // done.
  if (out.failed || !(n = reads::sceneNode(w, s.target))) co_return;
  if (s.index >= 0) {
    int at = reads::angleSnapIndex(*n);
    if (at != s.index)
      out.fail("'" + s.target + "' settled at snap index " + std::to_string(at) + ", not " +
               std::to_string(s.index));
  } else if (reads::snapAngleSpacing(*n) <= 0) {
    // Measured only for objects without snap stops; with stops, the snap may rightly have carried
    // the object off the asked angle.
    float left = turnRemaining(t->angle(), *goal, t->minAngle, t->maxAngle);
    if (std::fabs(left) > tolerance)
      out.fail("'" + s.target + "' ended at " + deg(t->angle()) + " degrees, not " + deg(*goal));
  }
}

eng::Routine Autoplayer::slideStep(const Step& s, uint64_t lastFrame, Outcome& out) {
  eng::World& w = *world();
  eng::Node* n = nullptr;
  eng::Camera* cam = nullptr;
  if (!targetAndCamera(s.target, n, cam, out)) co_return;
  std::string why;
  std::optional<SlideControl> c = reads::slidable(*n, why);
  std::optional<eng::Vec3> goal;
  // A named object to slide over takes precedence over the step's index and fraction.
  if (c && !s.to.empty()) {
    if (eng::Node* over = reads::sceneNode(w, s.to))
      goal = reads::slideGoalOver(*n, *over);
    else
      why = "there is no '" + s.to + "' to slide '" + s.target + "' over";
  } else if (c) {
    goal = reads::slideGoal(*n, s.index, s.fraction, why);
  }
  if (!c || !goal) {
    out.fail(why);
    co_return;
  }
  float spacing = reads::slideSpacing(*n);
  // A fifth of the spacing for a stop, since the snap does the rest, and a hundredth for a free
  // position: spacing 0.5 gives 0.1 or 0.005. The floor of 0.001 keeps the goal reachable when the
  // spacing is tiny or zero.
  float tolerance = std::max(1e-3f, s.index >= 0 ? spacing * 0.2f : spacing * 0.01f);
  Aim aim;
  co_await aimAgain(s.target, n, cam, aim, out);
  if (out.failed) co_return;
  AimPoint grip = aim.best();
  co_await slideTo(w, eng::Ref<eng::Camera>(cam), grip.pixel, grip.distance, *c, *goal, tolerance,
                   lastFrame, out);
  if (out.failed) co_return;
  co_await waitSettled(lastFrame, out);
  if (out.failed || !(n = reads::sceneNode(w, s.target))) co_return;
  // Only a goal given by index is compared with where the object came to rest; for the others
  // slideTo's own outcome decides.
  if (s.index >= 0) {
    int at = reads::slideSnapIndex(*n);
    if (at != s.index)
      out.fail("'" + s.target + "' settled at snap index " + std::to_string(at) + ", not " +
               std::to_string(s.index));
  }
}

eng::Routine Autoplayer::foldStep(const Step& s, uint64_t lastFrame, Outcome& out) {
  eng::World& w = *world();
  eng::Node* n = nullptr;
  eng::Camera* cam = nullptr;
  if (!targetAndCamera(s.target, n, cam, out)) co_return;
  std::string why;
  std::optional<TurnControl> t = reads::origamiPiece(*n, why);
  if (!t) {
    out.fail(why);
    co_return;
  }
  Aim aim;
  co_await aimAgain(s.target, n, cam, aim, out);
  if (out.failed) co_return;
  // The grip farthest from the hinge, as a finger takes a flap by its free edge.
  HingeLine hinge = hingeOnScreen(*cam, t->pivot(), t->axis());
  // best() is the fallback: the loop accepts interior points alone, so without any the grip stays
  // as it is.
  AimPoint grip = aim.best();
  for (const AimPoint& p : aim.points)
    if (p.interior && hingeDistance(hinge, p.pixel) > hingeDistance(hinge, grip.pixel)) grip = p;
  // Read before the gesture moves the piece; both checks at the end compare with it.
  const float start = t->angle();
  std::optional<float> refusedAt;
  co_await foldOver(w, eng::Ref<eng::Camera>(cam), grip.pixel, *t, lastFrame, out, refusedAt);
  if (out.failed) co_return;
  co_await waitSettled(lastFrame, out);
  if (out.failed || !(n = reads::sceneNode(w, s.target))) co_return;
  const float end = t->angle();
  // A full fold is half a turn, within 2 degrees and across the wrap: from 270 the goal is 450,
  // the same as 90, so an end at 91 counts as over. An end at 40 from a start at 0 is neither over
  // nor stayed, which fails either kind of step.
  bool over = std::fabs(eng::deltaAngle(end, start + 180)) < 2;
  bool stayed = std::fabs(eng::deltaAngle(end, start)) < 2;
  if (s.refused) {
    if (over)
      out.fail("'" + s.target + "' folded over, but its fold should have been refused");
    else if (!stayed)
      out.fail("'" + s.target + "' was to stay at " + deg(start) + " degrees, it ended at " + deg(end));
  } else if (!over) {
    out.fail(refusedAt ? "the fold of '" + s.target + "' was refused at " + deg(*refusedAt) +
                             " degrees; it stays at " + deg(end) + " degrees"
                       : "'" + s.target + "' did not fold over: it ended at " + deg(end) +
                             " degrees (from " + deg(start) + ")");
  }
}

namespace {
// The first point that grabs nothing from which a drag of `travel` stays in the view.
const AimPoint* dragStart(const Aim& aim, const eng::Rect& view, eng::Vec2 travel) {
  // Testing the end point is enough, because a straight line between two points of a rectangle
  // stays inside it. The result points into aim.points, so the Aim has to outlive it; null means
  // no points or no room.
  for (auto& p : aim.points)
    if (view.contains(p.pixel + travel)) return &p;
  return nullptr;
}
}  // namespace

eng::Routine Autoplayer::orbitStep(const Step& s, Outcome& out) {
  eng::World& w = *world();
  eng::Camera* cam = reads::mainCamera(w);
  if (!cam) {
    out.fail("the level has no main camera");
    co_return;
  }
  // At a close-up point the view cannot turn; what it frames is in view there.
  if (!s.target.empty()) {
    // With the camera locked, a step that names a target passes without any drag.
    if (!reads::cameraLocked()) co_await orbitToward(s.target, out);
    co_return;
  }
  if (reads::cameraLocked()) {
    out.fail("the camera stands at a close-up point and cannot turn");
    co_return;
  }
  eng::Rect view = cam->pixelRect();
  eng::Vec2 travel = s.pixels;
  // Each axis is taken as a share of its own side: in a 1000 by 500 view, 50 pixels across is 0.05
  // and counts as a tap, while 50 pixels down is 0.1 and turns the camera.
  if (glm::length(travel / eng::Vec2(view.w, view.h)) <= kOrbitMin) {
    out.fail("a drag of " + eng::numberText(travel.x) + ", " + eng::numberText(travel.y) +
             " pixels is a tap, not a camera turn; drag at least " +
             eng::numberText(std::ceil(kOrbitMin * std::min(view.w, view.h))) + " pixels");
    co_return;
  }
  Aim aim = aimAtEmpty(w, *cam, reads::pressGrabs);
  const AimPoint* start = dragStart(aim, view, travel);
  if (!start) {
    out.fail(aim.found() ? "a drag of " + eng::numberText(travel.x) + ", " +
                               eng::numberText(travel.y) + " pixels does not fit in the view"
                         : aim.why);
    co_return;
  }
  // The speed is set by the shorter side: a 1000 by 500 view gives 20 pixels a frame.
  co_await drag(w, start->pixel, travel, kOrbitStep * std::min(view.w, view.h), kOrbitHold);
}

// Looks round by drags, as a player does, until `name` stands near the middle of the view:
// each drag turns by the yaw still missing (the camera turns 100 degrees per view width), at
// most two fifths of the view at a time.
eng::Routine Autoplayer::orbitToward(std::string name, Outcome& out) {
  eng::World& w = *world();
  // Each round measures the angles again, so errors of one drag are made up by the next. At up to
  // 40 degrees of yaw a round, twelve are ample for a half turn.
  for (int i = 0; i < 12; ++i) {
    eng::Camera* cam = reads::mainCamera(w);
    eng::Node* n = reads::sceneNode(w, name);
    if (!cam || !n) {
      out.fail(!cam ? "the level has no main camera" : "there is no '" + name + "' to turn to");
      co_return;
    }
    // In the camera's own frame z points ahead, so yaw and pitch are the angles off the middle of
    // the view; atan2 also covers a target behind the camera, with yaw near 180.
    eng::Vec3 local = cam->node()->inverseTransformPoint(n->position());
    float yaw = glm::degrees(std::atan2(local.x, local.z));
    float pitch = glm::degrees(std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)));
    if (std::fabs(yaw) < 12.f && std::fabs(pitch) < 22.f) co_return;
    eng::Rect view = cam->pixelRect();
    // The view turns against the drag: a target 30 degrees to the right in a view 1000 wide needs
    // -300 pixels. Pitch is left alone while within 22 degrees, and is also scaled by the width.
    eng::Vec2 travel(-yaw / 100.f * view.w, std::fabs(pitch) < 22.f ? 0.f : -pitch / 100.f * view.w);
    eng::Vec2 most(0.4f * view.w, 0.4f * view.h);
    // Yaw 90 would ask for -900 pixels in that view; it is cut to -400, and the next round handles
    // what is left.
    travel = glm::clamp(travel, -most, most);
    // A small remainder still needs a drag, not a tap.
    const float least = (kOrbitMin + 0.02f) * std::max(view.w, view.h);
    // Stretches the drag but keeps its direction. In a view 500 by 1000, yaw 12 asks for 60
    // pixels, which becomes 80: about 4 degrees too far, still inside the accepted 12.
    if (glm::length(travel) < least) travel *= least / std::max(glm::length(travel), 1e-3f);
    Aim aim = aimAtEmpty(w, *cam, reads::pressGrabs);
    const AimPoint* start = dragStart(aim, view, travel);
    if (!start) {
      out.fail("no room in the view for a drag toward '" + name + "'");
      co_return;
    }
    co_await drag(w, start->pixel, travel, kOrbitStep * std::min(view.w, view.h), kOrbitHold);
    // Orbit steps are given no last frame, so this wait sets its own limit.
    co_await waitSettled(w.frame() + 600, out);
    if (out.failed) co_return;
  }
  out.fail("the view did not come round to '" + name + "'");
}

eng::Routine Autoplayer::useStep(const Step& s, Outcome& out) {
  eng::World& w = *world();
  eng::Node* item = reads::inventoryItem(w, s.target);
  if (!item) {
    out.fail("'" + s.target + "' is not in the inventory");
    co_return;
  }
  if (!reads::itemSelected(*item)) {
    eng::Node* slot = reads::inventorySlotOf(*item);
    // The preset reason serves an item without a slot; with a slot, aimPatiently overwrites the
    // whole Aim.
    Aim aim{{}, "'" + s.target + "' is in no slot"};
    if (slot) co_await aimPatiently(uiAimer(w, *slot), aim);
    if (!aim.found()) {
      out.fail("the slot of '" + s.target + "': " + aim.why);
      co_return;
    }
    co_await tap(w, aim.best().pixel);
    // Looked up again because frames went by during the tap. The selection has to show at once;
    // there is no retry.
    item = reads::inventoryItem(w, s.target);
    if (!item || !reads::itemSelected(*item)) {
      out.fail("tapping the slot of '" + s.target + "' did not select it");
      co_return;
    }
  }
  co_await tapNode(s.on, out);
}

// Asked afresh each frame by waitIdle and expectStep, so an unknown name is not an immediate
// failure: it counts as unmet until the deadline and then gives the message.
std::string Autoplayer::unmet(const Step& s) {
  eng::World& w = *world();
  switch (s.kind) {
    case StepKind::ExpectTask: {
      std::optional<bool> done = reads::taskComplete(s.target);
      if (!done)
        return "the level has no task '" + s.target + "'" +
               eng::didYouMean(s.target, reads::taskNames());
      return *done ? "" : "task '" + s.target + "' is not complete";
    }
    case StepKind::ExpectTrigger:
      return reads::triggerSet(s.target) ? "" : "trigger '" + s.target + "' is not set";
    default: {
      eng::Node* n = reads::sceneNode(w, s.target);
      bool want = s.kind == StepKind::ExpectActive;
      // Holds for ExpectInactive too: an object that cannot be found does not count as inactive.
      if (!n) return noSuchNode(w, s.target, "scene object");
      if (n->activeInHierarchy() != want)
        return "'" + s.target + "' is " + (want ? "not active" : "still active");
      return "";
    }
  }
}

// Checks before it looks at the deadline, so an expectation that comes true in the last frame is
// still met.
eng::Routine Autoplayer::expectStep(const Step& s, uint64_t lastFrame, Outcome& out) {
  eng::World& w = *world();
  for (;;) {
    std::string why = unmet(s);
    if (why.empty()) co_return;
    if (w.frame() >= lastFrame) {
      out.fail(why);
      co_return;
    }
    co_await eng::nextFrame();
  }
}

}  // namespace autoplay
