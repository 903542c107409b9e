#include "autoplay/gestures.hpp"

#include <algorithm>
#include <cmath>

#include "engine/json_fields.hpp"
#include "engine/world.hpp"

namespace autoplay {

namespace {

using eng::Vec2;
using eng::Vec3;

// Largest turn asked of the object in one frame: below its own limit of 10, so the pointer's
// angle maps onto the object's one to one.
constexpr float kTurnStep = 8.f;
// The grip is kept this far from the pivot on screen, where the angle is well defined.
constexpr float kMinRadiusPx = 40.f;
constexpr float kMaxPixelTurn = 30.f;
constexpr float kSlideStepPx = 40.f;
// Pointer travel per frame of a fold: a finger's pace, so the flap is seen to follow.
constexpr float kFoldStepPx = 9.f;
// Frames without getting closer before a gesture gives up on the object.
constexpr int kStallFrames = 45;

Vec2 clampToScreen(const eng::World& w, Vec2 p) {
  return glm::clamp(p, Vec2(1.f), w.screenSize - Vec2(1.f));
}

Vec2 rotate2(Vec2 v, float deg) {
  float a = deg * eng::kDeg2Rad, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec3 projectOnPlane(Vec3 v, Vec3 n) { return v - n * glm::dot(v, n); }

float signedAngle(Vec3 u, Vec3 v, Vec3 n) {
  float lu = glm::length(u), lv = glm::length(v);
  if (lu < 1e-6f || lv < 1e-6f) return 0;
  float c = glm::clamp(glm::dot(u, v) / (lu * lv), -1.f, 1.f);
  float a = std::acos(c) * eng::kRad2Deg;
  return glm::dot(n, glm::cross(u, v)) < 0 ? -a : a;
}

std::string deg(float a) { return eng::numberText(std::round(a * 10) / 10); }

}  // namespace

eng::Routine tap(eng::World& w, Vec2 px) {
  w.pointer().press(px);
  co_await eng::nextFrame();
  w.pointer().release(px);
  co_await eng::nextFrame();
}

eng::Routine drag(eng::World& w, Vec2 from, Vec2 travel, float stepPx, int holdFrames) {
  w.pointer().press(from);
  co_await eng::nextFrame();
  float len = glm::length(travel);
  int steps = std::max(1, static_cast<int>(std::ceil(len / std::max(1.f, stepPx))));
  Vec2 at = from;
  for (int i = 1; i <= steps; ++i) {
    at = clampToScreen(w, from + travel * (static_cast<float>(i) / steps));
    w.pointer().move(at);
    co_await eng::nextFrame();
  }
  for (int i = 0; i < holdFrames; ++i) co_await eng::nextFrame();
  w.pointer().release(at);
  co_await eng::nextFrame();
}

float turnRemaining(float current, float target, float minAngle, float maxAngle) {
  if (minAngle == maxAngle) return eng::deltaAngle(current, target);
  // Offsets up from minAngle: the arc is 0..span, and the way between two points inside it never
  // crosses the gap.
  return eng::repeat(target - minAngle, 360.f) - eng::repeat(current - minAngle, 360.f);
}

float pointerTurn(const eng::Camera& cam, Vec3 pivot, Vec3 axis, float grabDistance, Vec2 from,
                  Vec2 to) {
  Vec3 a = cam.screenPointToRay(from).at(grabDistance);
  Vec3 b = cam.screenPointToRay(to).at(grabDistance);
  return 4.f * signedAngle(projectOnPlane(pivot - a, axis), projectOnPlane(pivot - b, axis), axis);
}

eng::Routine turnTo(eng::World& w, eng::Ref<eng::Camera> cam, Vec2 grip, float grabDistance,
                    TurnControl t, float target, float tolerance, uint64_t lastFrame,
                    Outcome& out) {
  Vec2 at = grip;
  w.pointer().press(at);
  co_await eng::nextFrame();
  if (t.held && !t.held()) {
    out.fail("the press on '" + t.name + "' did not take hold of it");
    w.pointer().release(at);
    co_await eng::nextFrame();
    co_return;
  }
  float best = 1e9f;
  int stalled = 0;
  // How much more (or less) the object turns than the model says: learnt from each step, so
  // objects that follow the pointer more steeply (origami pieces) do not overshoot.
  float response = 1.f, asked = 0.f, before = t.angle();
  for (;;) {
    float now = t.angle();
    float rem = turnRemaining(now, target, t.minAngle, t.maxAngle);
    if (std::fabs(asked) > 0.5f) {
      float r = turnRemaining(before, now, t.minAngle, t.maxAngle) / asked;
      if (r > 0.2f && r < 5.f) response = 0.5f * response + 0.5f * r;
    }
    before = now;
    if (std::fabs(rem) <= tolerance) break;
    if (std::fabs(rem) < best - 0.25f) {
      best = std::fabs(rem);
      stalled = 0;
    } else if (++stalled > kStallFrames) {
      out.fail("'" + t.name + "' stays at " + deg(t.angle()) + " degrees (target " +
               deg(target) + ")");
      break;
    }
    if (!cam || w.frame() >= lastFrame) {
      out.fail(!cam ? "the camera went away" : "'" + t.name + "' did not reach " + deg(target) +
                                                   " degrees in time (at " + deg(t.angle()) + ")");
      break;
    }
    Vec3 pivot = t.pivot(), axis = t.axis();
    Vec3 ps = cam->worldToScreenPoint(pivot);
    if (ps.z <= 0) {
      out.fail("the pivot of '" + t.name + "' is behind the camera");
      break;
    }
    Vec2 pp(ps);
    Vec2 r = at - pp;
    if (glm::length(r) < kMinRadiusPx)
      r = (glm::length(r) > 1e-3f ? glm::normalize(r) : Vec2(1, 0)) * kMinRadiusPx;
    float want = std::clamp(rem, -kTurnStep, kTurnStep) / response;
    asked = want;
    auto around = [&](float d) { return clampToScreen(w, pp + rotate2(r, d)); };
    float gain = pointerTurn(*cam, pivot, axis, grabDistance, at, around(1.f));
    float d = std::fabs(gain) > 1e-3f ? want / gain : (want > 0 ? 10.f : -10.f);
    d = std::clamp(d, -kMaxPixelTurn, kMaxPixelTurn);
    // One correction for the curvature of the mapping at larger steps.
    float got = pointerTurn(*cam, pivot, axis, grabDistance, at, around(d));
    if (std::fabs(got) > 1e-3f && got * want > 0)
      d = std::clamp(d * want / got, -kMaxPixelTurn, kMaxPixelTurn);
    at = around(d);
    w.pointer().move(at);
    co_await eng::nextFrame();
  }
  w.pointer().release(at);
  co_await eng::nextFrame();
}

HingeLine hingeOnScreen(const eng::Camera& cam, Vec3 pivot, Vec3 axis) {
  Vec2 a(cam.worldToScreenPoint(pivot)), b(cam.worldToScreenPoint(pivot + axis * 0.1f));
  HingeLine h;
  h.point = a;
  if (glm::length(b - a) > 1e-3f) h.along = glm::normalize(b - a);
  return h;
}

float hingeDistance(const HingeLine& h, Vec2 px) {
  Vec2 rel = px - h.point;
  return glm::length(rel - h.along * glm::dot(rel, h.along));
}

eng::Routine foldOver(eng::World& w, eng::Ref<eng::Camera> cam, Vec2 grip, TurnControl t,
                      uint64_t lastFrame, Outcome& out, std::optional<float>& refusedAt) {
  Vec2 at = grip;
  w.pointer().press(at);
  co_await eng::nextFrame();
  if (t.held && !t.held()) {
    out.fail("the press on '" + t.name + "' did not take hold of it");
    w.pointer().release(at);
    co_await eng::nextFrame();
    co_return;
  }
  const float start = t.angle();
  HingeLine h = hingeOnScreen(*cam, t.pivot(), t.axis());
  Vec2 rel = grip - h.point;
  Vec2 across = h.along * glm::dot(rel, h.along) - rel;  // from the grip to the hinge line
  Vec2 step = glm::length(across) > 1e-3f ? glm::normalize(across) * kFoldStepPx : Vec2(0.f);
  for (;;) {
    if (t.held && !t.held()) {
      refusedAt = t.angle();
      break;
    }
    if (std::fabs(eng::deltaAngle(start, t.angle())) >= 175.f) break;
    if (!cam || w.frame() >= lastFrame) {
      out.fail(!cam ? "the camera went away"
                    : "'" + t.name + "' did not fold over in time (at " + deg(t.angle()) + " degrees)");
      break;
    }
    Vec2 next = at + step;
    if (step == Vec2(0.f) || clampToScreen(w, next) != next) break;
    at = next;
    w.pointer().move(at);
    co_await eng::nextFrame();
  }
  w.pointer().release(at);
  co_await eng::nextFrame();
}

eng::Routine slideTo(eng::World& w, eng::Ref<eng::Camera> cam, Vec2 grip, float grabDistance,
                     SlideControl s, Vec3 target, float tolerance, uint64_t lastFrame,
                     Outcome& out) {
  Vec2 at = grip;
  w.pointer().press(at);
  co_await eng::nextFrame();
  if (s.held && !s.held()) {
    out.fail("the press on '" + s.name + "' did not take hold of it");
    w.pointer().release(at);
    co_await eng::nextFrame();
    co_return;
  }
  float best = 1e30f;
  int stalled = 0;
  bool atEdge = false;
  for (;;) {
    Vec3 err = target - s.position();
    float e = glm::length(err);
    if (e <= tolerance) break;
    if (e < best * 0.98f) {
      best = e;
      stalled = 0;
    } else if (++stalled > kStallFrames) {
      std::string shortBy = eng::numberText(std::round(e * 100) / 100);
      out.fail(atEdge ? "'" + s.name + "' needs more pointer travel than the screen gives (" +
                            shortBy + " units short of its goal)"
                      : "'" + s.name + "' stops " + shortBy + " units short of its goal");
      break;
    }
    if (!cam || w.frame() >= lastFrame) {
      out.fail(!cam ? "the camera went away" : "'" + s.name + "' did not reach its goal in time");
      break;
    }
    // Least squares over the two pointer axes: the pixel step whose followed motion of the grab
    // point comes nearest the error.
    auto follow = [&](Vec3 d) { return s.follow ? s.follow(d) : d; };
    auto grabAt = [&](Vec2 px) { return cam->screenPointToRay(px).at(grabDistance); };
    Vec3 here = grabAt(at);
    Vec3 ax = follow(grabAt(at + Vec2(1, 0)) - here), ay = follow(grabAt(at + Vec2(0, 1)) - here);
    float a11 = glm::dot(ax, ax), a12 = glm::dot(ax, ay), a22 = glm::dot(ay, ay);
    float b1 = glm::dot(ax, err), b2 = glm::dot(ay, err);
    // Damped, so a track the pointer's two axes move along as one (a straight rail) still has
    // a best step.
    float damp = 1e-3f * (a11 + a22);
    a11 += damp, a22 += damp;
    float det = a11 * a22 - a12 * a12;
    if (!(det > 1e-20f)) {
      out.fail("'" + s.name + "' cannot be moved toward its goal from this view");
      break;
    }
    Vec2 step((a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det);
    if (glm::length(step) > kSlideStepPx) step = glm::normalize(step) * kSlideStepPx;
    Vec2 wanted = at + step;
    at = clampToScreen(w, wanted);
    // Out of screen while it still followed: more travel than a screen gives. Once it has
    // stopped following, the edge is only where the pointer ended up.
    if (stalled == 0) atEdge = at != wanted;
    w.pointer().move(at);
    co_await eng::nextFrame();
  }
  w.pointer().release(at);
  co_await eng::nextFrame();
}

}  // namespace autoplay
