// Flights between points of view and the level scripts' camera shows.
#include <algorithm>
#include <cmath>

#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/log.hpp"
#include "engine/mesh.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "origami/origami.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

bool parentNamed(const eng::Node& n, const char* part) {
  eng::Node* p = n.parent();
  return p && p->name.find(part) != std::string::npos;
}

// Looking from `from` to `to`; `fallback` when they coincide.
eng::Quat lookFrom(const eng::Vec3& from, const eng::Vec3& to, const eng::Quat& fallback,
                   const eng::Vec3& up = eng::Vec3(0, 1, 0)) {
  eng::Vec3 d = to - from;
  if (glm::dot(d, d) < 1e-12f) return fallback;
  return eng::lookRotation(d, up);
}

struct Framing {
  eng::Vec3 size{0.f};
  float s = 1;
  eng::Vec3 pos{0.f};
  eng::Quat rot = eng::identityQuat();
};

// The close-up pose: the object fills the view from the side `tarlook` names.
Framing closeUp(const eng::Node& tar, const POV& pov, const eng::Camera& cam) {
  Framing f;
  f.pos = tar.position();
  f.rot = tar.rotation();
  if (auto* mf = tar.get<eng::MeshFilter>(); mf && mf->mesh) {
    f.size = mf->mesh->bounds.size();
  } else {
    if (auto* sc = tar.get<eng::SphereCollider>()) f.size = sc->worldBounds().size();
    if (auto* bc = tar.get<eng::BoxCollider>()) f.size = bc->size;
  }
  eng::Vec3 tl = pov.tarlook;
  eng::Vec3 offset(0.f), up = tar.up();
  float width = 0, height = 0;
  if (tl.x != 0.f) {
    offset = tar.right() * tl.x;
    width = f.size.z;
    height = f.size.y;
  }
  if (tl.y != 0.f) {
    offset = tar.up() * tl.y;
    up = -tar.right();
    width = f.size.z;
    height = f.size.x;
  }
  if (tl.z != 0.f) {
    offset = tar.forward() * tl.z;
    up = tar.up();
    width = f.size.x;
    height = f.size.y;
  }
  f.s = height;
  float aspect = cam.aspect();
  if (height > 0.f && aspect < width / height) {
    f.s = width / aspect;
    if (parentNamed(tar, "Board")) f.s *= 1.1f;
  }
  float dist = f.s / (2.f * std::tan(cam.fieldOfView * eng::kDeg2Rad / 2.f));
  f.pos = tar.position() + offset * dist;
  f.rot = lookFrom(f.pos, tar.position(), tar.rotation(), up);
  return f;
}

void setOrthographic(eng::Camera& c, float size) {
  c.orthographic = true;
  c.orthographicSize = size;
}

}  // namespace

// Puts the camera back as it was before a flight or show that is cut off (its owner disabled or
// gone), so it never stays locked: a flight that never arrived leaves no history entry, no
// close-up lock of a point it did not reach, the back button as the history says, and the board's
// figure it left at the size it had there.
struct CameraController::BusyGuard {
  eng::Ref<CameraController> cc;
  bool fly = false;   // this routine set `infly`
  bool show = false;  // this routine set `inshow`
  bool flight = false;  // a flight, which pushed `pushed` onto the history
  eng::Ref<eng::Node> pushed;
  bool lockrotBefore = false;
  eng::Ref<eng::Node> stretched;  // the figure stretched as the flight left its board
  eng::Vec3 stretchedFrom{1.f};
  bool done = false;
  ~BusyGuard() {
    if (done || !cc) return;
    if (stretched) stretched->setLocalScale(stretchedFrom);
    if (fly) cc->infly = false;
    if (show) cc->inshow = false;
    if (!flight) return;
    cc->flying_ = false;
    auto& h = cc->history;
    if (!h.empty() && h.back() == pushed) h.pop_back();  // both null when the point is gone
    cc->lockrot = lockrotBefore;
    cc->setBackButton(h.size() > 1);
  }
};

void CloseUpPose(const eng::Node& point, const eng::Camera& cam, eng::Vec3& pos, eng::Quat& rot) {
  pos = point.position();
  rot = point.rotation();
  if (const POV* pov = point.get<POV>(); pov && pov->orbit) {
    Framing f = closeUp(point, *pov, cam);
    pos = f.pos;
    rot = f.rot;
  }
}

eng::Routine CameraController::Fly(eng::Node* tar) {
  eng::Ref<eng::Node> goal(tar);
  // A show waiting for its turn counts as a show: the camera is promised to it.
  if (!goal || level::Replaying() || (!first && goal == target) || infly || inshow)
    co_return;
  eng::Camera* c = cam();
  if (!c) co_return;
  eng::Ref<eng::Camera> camRef(c);
  BusyGuard guard{eng::Ref<CameraController>(this), true, false, true, goal, lockrot};
  setBackButton(false);
  inact = false;
  infly = true;
  flying_ = true;
  history.emplace_back(goal);
  axisX = axisY = 0;
  eng::Node* cn = node();
  const eng::Vec3 fromPos = cn->position();
  const eng::Quat fromRot = cn->rotation();
  c->orthographic = false;

  const POV* pov = goal->get<POV>();
  Framing f;
  f.pos = goal->position();
  f.rot = goal->rotation();
  if (pov && pov->orbit) {
    lockrot = true;
    f = closeUp(*goal, *pov, *c);
  } else {
    ResetPlane();
    lockrot = false;
    const POV* here = target ? target->get<POV>() : nullptr;
    if (target && here && here->orbit) {
      // Stepping back from a close-up: face what was looked at.
      f.rot = lookFrom(goal->position(), target->position(), f.rot);
    } else if (target && !first && pov && pov->was) {
      eng::Vec3 travel = goal->position() - target->position();
      travel.y = 0;
      f.rot = lookFrom(eng::Vec3(0.f), travel, f.rot);
      if (inback) f.rot = lookFrom(goal->position(), target->position(), f.rot);
    }
    eng::Vec3 e = eng::quatToEuler(f.rot);
    e.x = Utils::ClampAngle(e.x, yMinLimit, yMaxLimit);
    f.rot = eng::eulerToQuat(e);
  }
  inback = false;
  if (target && parentNamed(*target, "Board"))
    if (auto* o = target->parent()->getInChildren<Origami>()) {
      guard.stretched = eng::Ref<eng::Node>(o->node());
      guard.stretchedFrom = o->node()->localScale();
      o->node()->setLocalScale({1, 2, 1});
    }

  if (first) {
    if (auto* p = goal->get<POV>()) p->was = true;
    cn->setPositionAndRotation(f.pos, f.rot);
    first = false;
  } else {
    eng::World* w = world();
    for (float t = 0; t < camSpeed;) {
      t = std::min(t + w->deltaTime(), camSpeed);
      float k = t / camSpeed;
      cn->setPositionAndRotation(eng::lerp(fromPos, f.pos, k), eng::nlerp(fromRot, f.rot, k));
      co_await eng::nextFrame();
      // The point or the camera went away: the guard frees the camera.
      if (!goal || !camRef || !guard.cc) co_return;
    }
    cn->setPositionAndRotation(f.pos, f.rot);
  }

  // Arrival.
  if (parentNamed(*goal, "Board"))
    if (auto* o = goal->parent()->getInChildren<Origami>()) {
      o->node()->setLocalScale({1, 1, 1});
      if (auto* oc = o->node()->get<eng::Collider>(); oc && oc->enabled()) {
        setOrthographic(*c, f.s * 0.5f);
        c->farClip = 10;
        c->nearClip = 0.1f;
      }
    }
  if (goal->name.find("orthog") != std::string::npos) setOrthographic(*c, f.size.y * 0.5f);
  stopMotion();
  // The point the camera stands on cannot be tapped; the one it left can again.
  if (target)
    if (auto* tc = target->get<eng::Collider>()) tc->setEnabled(true);
  target = goal;
  if (auto* gc = goal->get<eng::Collider>()) gc->setEnabled(false);
  if (history.size() > 1) setBackButton(true);
  infly = false;
  flying_ = false;
  guard.done = true;
}

eng::Routine CameraController::Show(eng::Node* from, eng::Node* to, float sec, float panval,
                                    bool bck) {
  if (level::Replaying()) co_return;
  eng::Ref<eng::Node> fromRef(from), toRef(to);
  eng::Ref<CameraController> self(this);
  if (!fromRef) {
    eng::logWarn("camera: a show without a place to look from is ignored");
    co_return;
  }
  // The show counts from now, also while it waits: whoever waits for `inshow` to clear waits
  // for its end.
  const bool wasShowing = inshow;
  inshow = true;
  BusyGuard guard{self, false, !wasShowing};
  // A flight still under way ends first: two routines must not both move the camera.
  // The condition refers to the frame's own `self`: captures with destructors in a co_await
  // expression are not safe with every compiler.
  if (flying_) co_await eng::waitUntil([&self] { return !self || !self->flying_; });
  if (!self || !fromRef) co_return;

  eng::Node* cn = node();
  const eng::Vec3 backPos = cn->position();
  const eng::Quat backRot = cn->rotation();
  guard.fly = true;
  guard.show = true;
  infly = inshow = true;
  const eng::Vec3 start = fromRef->position();
  eng::Quat rot = toRef ? lookFrom(start, toRef->position(), fromRef->rotation())
                        : fromRef->rotation();
  cn->setPositionAndRotation(start, rot);

  if (panval == 0.f) {
    co_await eng::waitSeconds(sec);
    if (!self) co_return;
  } else {
    const eng::Vec3 end = start + cn->forward() * panval;
    eng::World* w = world();
    for (float t = 0; t < sec;) {
      t = std::min(t + w->deltaTime(), sec);
      cn->setPosition(eng::lerp(start, end, t / sec));
      co_await eng::nextFrame();
      if (!self) co_return;
    }
    cn->setPosition(end);
  }
  guard.done = true;
  // Without a return the camera stays on the shown place, still busy (a level's closing show).
  if (!bck) co_return;
  stopMotion();
  cn->setPositionAndRotation(backPos, backRot);
  infly = inshow = false;
}

}  // namespace game
