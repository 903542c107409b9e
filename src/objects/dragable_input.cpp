// Interactive objects, per frame: the snap phase, then press, hold and release of the pointer,
// and the slide and turn steps they drive.
#include <cmath>

#include "camera/camera_controller.hpp"
#include "engine/physics.hpp"
#include "engine/world.hpp"
#include "frontend/guide.hpp"
#include "frontend/sfx.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "objects/press_hit.hpp"
#include "origami/origami.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "runtime/minput.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

eng::Vec3 projectOnPlane(const eng::Vec3& v, const eng::Vec3& n) {
  float sq = glm::dot(n, n);
  if (sq < 1e-12f) return v;
  return v - n * (glm::dot(v, n) / sq);
}

// Unsigned angle between u and w (0 when either is too short), signed by n . (u x w).
float signedAngle(const eng::Vec3& u, const eng::Vec3& w, const eng::Vec3& n) {
  float den = std::sqrt(glm::dot(u, u) * glm::dot(w, w));
  if (den < 1e-15f) return 0.f;
  float a = std::acos(eng::clampf(glm::dot(u, w) / den, -1.f, 1.f)) * eng::kRad2Deg;
  return a * eng::engineSign(glm::dot(n, glm::cross(u, w)));
}

eng::Ray pointerRay(const eng::World& w) {
  eng::Vec3 m = MInput::mousePosition(w);
  return Global::Camera->screenPointToRay(eng::Vec2(m.x, m.y));
}

}  // namespace

const PressHit& pressHit(eng::World& w, const eng::Ray& ray) {
  PressHit& cache = w.ensureService<PressHit>();
  if (cache.frame != w.frame()) {
    eng::RaycastHit h;
    cache.frame = w.frame();
    cache.hit = eng::physics::raycast(w, ray, h);
    cache.node = cache.hit ? h.node() : nullptr;
    cache.distance = h.distance;
  }
  return cache;
}

void DragableSimple::update() {
  eng::World* w = world();
  if (!w) return;
  if (level::Replaying()) return;

  if ((!drag || orFail) && tm <= 1) {
    if (dtype == DType::isDragable) SnapPosition(tm, true);
    else if (dtype == DType::isRotable) SnapRotation(tm, true);
    if (tm == 1) tm = 10;
    else tm = std::min(tm + 4 * w->deltaTime(), 1.f);
  }

  if (!level::TakesInput() || (MInput::GetMouseButtonDown(*w, 0) && Utils::IsPointerOverUIObject(*w))) {
    // A release while the level is busy still lets go of a held object, or it would stay
    // glued to the pointer and jump to the next press anywhere on the screen.
    if (MInput::GetMouseButtonUp(*w, 0) && drag) releasePhase(false);
    return;
  }
  if (MInput::GetMouseButtonDown(*w, 0)) pressPhase(*w);
  if (MInput::GetMouseButton(*w, 0) && drag) holdPhase(*w);
  if (MInput::GetMouseButtonUp(*w, 0)) releasePhase(true);
}

void DragableSimple::pressPhase(eng::World& w) {
  if (!Global::Camera) return;
  eng::Ray ray = pointerRay(w);
  const PressHit& hit = pressHit(w, ray);
  if (!hit.hit || !(hit.distance < 9) || hit.node.get() != node()) return;
  dis = hit.distance;
  if (isOrigami && Global::CC)
    dis = glm::length(Global::CC->node()->position() - node()->position()) / 2;
  startPoint = ray.at(dis);
  if (dtype != DType::isButton && dtype != DType::isPickable && dtype != DType::isTrigger &&
      Global::CC) {
    Global::CC->inact = true;
    Global::CC->wasdrag = true;
  }
  drag = true;
  fst = true;
  curAngle = Angle;
  omp = MInput::mousePosition(w);
  if ((dtype == DType::isButton || dtype == DType::isPickable) && Global::CC)
    Global::CC->pressTaken = w.frame();
  if (dtype == DType::isButton) {
    PlaySfx("button");
    PressObject();
    reportSelf();
    drag = false;
  } else if (dtype == DType::isPickable) {
    PlaySfx("drop");
    PickObject();
    drag = false;
  } else if (dtype == DType::isNone && !wiggling_) {
    // Locked for now: it answers, so the player knows it is part of the puzzle.
    PlaySfx("bad");
    wiggling_ = true;
    CP::StartCoroutine2(this, Wiggle());
  }
}

namespace {

// The shake's pose at time t of kShakeSeconds: a few fading turns about the local up axis.
// Not inlined into the routine: GCC 12 at -O2 computed part of the next frame's pose before
// the routine suspended and kept it in a register, which holds garbage once it resumes (the
// object shook about a random axis).
constexpr float kShakeSeconds = 0.3f;
[[gnu::noinline]] eng::Quat ShakePose(const eng::Quat& base, float t) {
  float a = 6.f * std::sin(t / kShakeSeconds * 6.2831853f * 2.5f) * (1.f - t / kShakeSeconds);
  return base * glm::angleAxis(glm::radians(a), eng::Vec3(0, 1, 0));
}

}  // namespace

eng::Routine DragableSimple::Wiggle() {
  struct Done {
    eng::Ref<DragableSimple> d;
    eng::Quat base;
    ~Done() {
      if (!d) return;
      d->wiggling_ = false;
      d->node()->setLocalRotation(base);  // never left askew, also when cut short
    }
  } done{this, node()->localRotation()};
  for (float t = 0; t < kShakeSeconds;) {
    node()->setLocalRotation(ShakePose(done.base, t));
    co_await eng::nextFrame();
    t += world()->deltaTime();
  }
}

void DragableSimple::holdPhase(eng::World& w) {
  if (!Global::Camera) return;
  eng::Ray ray = pointerRay(w);
  eng::Vec3 mp = MInput::mousePosition(w);
  if (fst && mp != omp) {
    fst = false;
    if (dtype != DType::isTrigger) {
      float pitch = eng::clampf(0.5f / size + 0.5f, 0.5f, 1.5f);
      if (Global::Sound) Global::Sound->Play(isOrigami ? "whoosh" : "drag", false, true, pitch);
    }
  }
  eng::Ref<DragableSimple> self(this);
  if (dtype == DType::isDragable) {
    if (boundsMin != eng::Vec3(0.f) || boundsMax != eng::Vec3(0.f)) DragObject(ray);
    level::ReportDrag(node());
    if (!self) return;
  }
  // Read again: the level may have changed the kind inside DragUpdate.
  if (dtype == DType::isRotable) {
    RotateObject(ray);
    level::ReportDrag(node());
    if (!self) return;
  }
  omp = mp;
}

void DragableSimple::releasePhase(bool report) {
  if (drag) {
    if (report && !fst && (dtype == DType::isDragable || dtype == DType::isRotable))
      Guide::Learned("drag");
    if (report && dtype == DType::isTrigger && !(Global::CC && Global::CC->moved)) {
      PlaySfx("drop");
      eng::Node* item = Global::Inventory ? Global::Inventory->Selected() : nullptr;
      if (item && Global::Inventory && item != Global::Inventory->node()) Guide::Learned("item");
      level::ReportInteraction(*this, item, node());
      drag = false;
    }
    if (!orFail) tm = 0;
  }
  if (Global::CC) Global::CC->inact = false;
  drag = false;
}

void DragableSimple::RotateObject(const eng::Ray& ray) {
  eng::Node* n = node();
  eng::Vec3 point = ray.at(dis);
  eng::Vec3 axis = GetRotAxis();
  eng::Vec3 u = projectOnPlane(n->position() - startPoint, axis);
  eng::Vec3 w = projectOnPlane(n->position() - point, axis);
  float a = 4 * signedAngle(u, w, axis);
  orFail = false;
  float next;
  if (isOrigami) {
    if (std::fabs(a) < 1) {
      orFail = true;
      return;
    }
    float c = eng::clampf(2 * a, -180.f, 180.f);
    if (or_ && or_->CheckAllOrigami(c)) {  // the fold is blocked: the piece snaps back
      drag = false;
      tm = 0;
      return;
    }
    next = curAngle + c;
  } else {
    next = Angle + eng::clampf(a, -10.f, 10.f);
  }
  float prev = Angle;
  Angle = next;
  if (minAngle != maxAngle) Angle = Utils::Clamp10(Angle, minAngle, maxAngle);
  deltaAngle = Angle - prev;
  Rotate();
  if (isOrigami) {
    if (or_) or_->ResetOrigami();
  } else {
    startPoint = point;
  }
}

void DragableSimple::DragObject(const eng::Ray& ray) {
  eng::Node* n = node();
  eng::Vec3 point = ray.at(dis);
  opos = n->localPosition();
  n->setPosition(n->position() + point - startPoint);
  eng::Vec3 p = glm::clamp(alignedPosition(), boundsMin, boundsMax);
  n->setLocalPosition(n->localRotation() * p);
  deltaMove = n->localPosition() - opos;
  startPoint = point;
}

}  // namespace game
