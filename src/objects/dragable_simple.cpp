// Interactive objects: initialisation, bounds, snap lists and snapping, poses.
#include "objects/dragable_simple.hpp"

#include <algorithm>
#include <cmath>

#include "engine/mesh.hpp"
#include "engine/node.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "origami/origami.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"

namespace game {

namespace {
// A null node or one without a mesh filter gives null, which callers treat as a zero-sized mesh.
const eng::Mesh* meshOf(const eng::Node* n) {
  auto* mf = n ? n->get<eng::MeshFilter>() : nullptr;
  return mf ? mf->mesh.get() : nullptr;
}
}  // namespace

void DragableSimple::Init(eng::World& w) {
  (void)w;
  eng::Node* level = Global::Level.get();
  if (!level) return;
  // The list is collected once, before the loop, because InitThis hides bounds children as it
  // goes.
  for (DragableSimple* d : level->getAllInChildren<DragableSimple>(false)) d->InitThis();
}

void DragableSimple::InitThis() {
  eng::Node* n = node();
  if (!n) return;
  // The first bounds child sets the slide range and is then hidden. A bounds parent, checked next,
  // overwrites that range.
  for (const auto& c : n->children()) {
    auto* b = c->get<DragableSimple>();
    if (b && b->dtype == DType::isBounds) {
      bo = c.get();
      RealBounds(c.get(), false);
      c->setActive(false);
      break;
    }
  }
  if (eng::Node* p = n->parent()) {
    auto* b = p->get<DragableSimple>();
    if (b && b->dtype == DType::isBounds) {
      bo = p;
      RealBounds(p, true);
    }
  }
  // The start pose must be stored before the snaps and button toggles below, which build their
  // poses from it.
  startLocalRotation = n->localRotation();
  startLocalPosition = n->localPosition();
  if (dtype == DType::isRotable) {
    snapstart = rotAxis >= 0 && rotAxis <= 2 ? n->localEulerAngles()[rotAxis] : 0.f;
    Angle = snapstart;
    if (!isOrigami) {
      // The step at 0 fixes the target and the starting angle, and the step at 1 lands on the
      // target. With limits 0 to 90 and snap 2 the angles are 0, 45 and 90, so an object placed at
      // 50 starts at 45.
      SnapRotation(0, false);
      SnapRotation(1, false);
    }
  }
  // Needs the bounds found above, since the snap points are spread between them. One step is
  // enough here because a slide starts from wherever the object is.
  if (dtype == DType::isDragable) SnapPosition(1, false);
  if (isOrigami) or_ = n->get<Origami>();
  if (const eng::Mesh* m = meshOf(n)) {
    eng::Vec3 s = m->bounds.size();
    size = (s.x + s.y + s.z) / 3.f;
  }
  if (dtype == DType::isButton) {
    // Two toggles leave press as it was but put the position and x scale in line with it.
    PressObject();
    PressObject();
  }
}

eng::Vec3 DragableSimple::GetRotAxis() const {
  eng::Node* n = node();
  if (!n) return eng::Vec3(0.f);
  switch (rotAxis) {
    case 0: return n->right();
    case 1: return n->up();
    case 2: return n->forward();
    default: return eng::Vec3(0.f);
  }
}

void DragableSimple::CopyToDS(DS& ds) const {
  ds.dtype = static_cast<int32_t>(dtype);
  ds.startLocalPosition = startLocalPosition;
  ds.startLocalRotation = startLocalRotation;
  ds.Angle = Angle;
  ds.rotAxis = rotAxis;
  ds.snap = snap;
  ds.press = press;
  ds.minAngle = minAngle;
  ds.maxAngle = maxAngle;
  ds.boundsMin = boundsMin;
  ds.boundsMax = boundsMax;
}

// snapstart is not in the record and keeps the value from InitThis. The snap lists are rebuilt at
// the next snap.
void DragableSimple::CopyFromDS(const DS& ds) {
  dtype = static_cast<DType>(ds.dtype);
  startLocalPosition = ds.startLocalPosition;
  startLocalRotation = ds.startLocalRotation;
  Angle = ds.Angle;
  rotAxis = ds.rotAxis;
  snap = ds.snap;
  press = ds.press;
  minAngle = ds.minAngle;
  maxAngle = ds.maxAngle;
  boundsMin = ds.boundsMin;
  boundsMax = ds.boundsMax;
}

void DragableSimple::RealBounds(eng::Node* cct, bool stat) {
  const eng::Mesh* m = meshOf(cct);
  eng::Vec3 c = m ? m->bounds.center() : eng::Vec3(0.f);
  eng::Vec3 e = m ? m->bounds.extents() : eng::Vec3(0.f);
  eng::Vec3 a = c - e, b = c + e;
  // A child's box moves with the object, so it is shifted to where the object stands now: at
  // aligned x 2, with the child at 0 and a mesh from -1 to 1, the range is 1 to 3. A parent's box
  // is used as it is. The bounds node's own scale and rotation are not applied.
  if (!stat) {
    eng::Vec3 q = alignedPosition();
    eng::Vec3 l = cct->localPosition();
    a = q + a + l;
    b = q + b + l;
  }
  boundsMin = glm::min(a, b);
  boundsMax = glm::max(a, b);
}

eng::Vec3 DragableSimple::alignedPosition() const {
  eng::Node* n = node();
  return n ? glm::inverse(n->localRotation()) * n->localPosition() : eng::Vec3(0.f);
}

// Starts from the stored rotation, not the current one, so the other two angles don't drift over
// many steps. rotAxis is used as an index and must be 0 to 2, which callers check first.
eng::Quat DragableSimple::rotationAt(float angle) const {
  eng::Vec3 e = eng::quatToEuler(startLocalRotation);
  e[rotAxis] = angle;
  return eng::eulerToQuat(e);
}

void DragableSimple::Rotate() {
  eng::Node* n = node();
  if (!n || rotAxis < 0 || rotAxis > 2) return;
  n->setLocalRotation(rotationAt(Angle));
}

void DragableSimple::GenSpoints() {
  if (dtype == DType::isDragable) {
    sPointsD.clear();
    if (snap <= 0) {  // one point, and no endless walk for a negative count
      sPointsD.push_back(boundsMin);
      return;
    }
    // Single-precision running fraction: for some counts it passes 1 before the last point.
    float step = 1.f / static_cast<float>(snap);
    // A snap of 4 gives a step of 0.25 and five points, both ends included.
    for (float s = 0; s <= 1.f; s += step) sPointsD.push_back(eng::lerp(boundsMin, boundsMax, s));
  } else if (dtype == DType::isRotable) {
    sPointsR.clear();
    if (snap < 0) return;
    // When minAngle is above maxAngle the range runs through 360: 300 to 60 spans 120, and snap 4
    // gives 300, 330, 0, 30 and 60. Equal limits span the full circle from snapstart, so the last
    // angle repeats the first.
    float span = minAngle < maxAngle ? maxAngle - minAngle : 360.f - minAngle + maxAngle;
    float step = snap > 0 ? span / static_cast<float>(snap) : 0.f;
    float a = minAngle + (minAngle == maxAngle ? snapstart : 0.f);
    sPointsR.push_back(a);
    for (int i = 0; i < snap; ++i) {
      a = eng::repeat(a + step, 360.f);
      sPointsR.push_back(a);
    }
  }
}

void DragableSimple::reportSelf() {
  eng::Node* n = node();
  // The object stands for both nodes here, whereas a released trigger passes the selected
  // inventory item first.
  if (n) level::ReportInteraction(*this, n, n);
}

eng::Vec3 DragableSimple::nearestSnapPosition(const eng::Vec3& p) {
  GenSpoints();
  eng::Vec3 to = snapto;
  float best = 10000;
  for (const eng::Vec3& s : sPointsD) {  // the earlier of equally near points wins
    float d = glm::length(s - p);
    if (d < best) {
      best = d;
      to = s;
    }
  }
  return to;
}

float DragableSimple::nearestSnapAngle(float angle) {
  GenSpoints();
  float to = snapangle;
  float best = 10000;
  for (float a : sPointsR) {  // the later of equally near angles wins
    float d = std::fabs(eng::deltaAngle(angle, a));
    if (d <= best) {
      best = d;
      to = a;
    }
  }
  return to;
}

void DragableSimple::SnapPosition(float t, bool inter) {
  eng::Node* n = node();
  if (!n) return;
  if (snap > 0) {
    eng::Vec3 p = alignedPosition();
    snapto = nearestSnapPosition(p);
    // Each step moves from the current position, not from a stored start, so t is the share of the
    // remaining way: 0.5 covers half of what is left, and 1 lands exactly.
    n->setLocalPosition(n->localRotation() * eng::lerp(p, snapto, t));
  }
  // The exact comparison works because update() caps the clock at 1. The report comes even when
  // there are no snaps.
  if (t == 1.f && inter) reportSelf();
}

void DragableSimple::SnapRotation(float t, bool inter) {
  if (snap > 0) {
    float a = nearestSnapAngle(Angle);
    if (t == 0.f && !sPointsR.empty()) {  // the target is fixed when the snap starts
      snapangle = a;
      starta = Angle;
    }
    // Unlike a slide, a turn runs from the stored starta, so a snap has to begin with a step at 0
    // or it would use the previous snap's values.
    Angle = eng::lerpAngle(starta, snapangle, t);
    Rotate();
  }
  if (t != 1.f) return;
  // This also skips Normalize, and a silent snap uses up the flag too.
  if (costyl) {
    costyl = false;
    return;
  }
  if (inter) reportSelf();
  if (isOrigami && or_) or_->Normalize();
}

DragableSimple::Rest DragableSimple::RestingPose() {
  eng::Node* n = node();
  if (!n) return {};
  Rest r{n->localPosition(), n->localRotation(), Angle};
  // The same test update() uses to run a snap. The object itself is not moved here.
  const bool snapping = (!drag || orFail) && tm <= 1;
  if ((!drag && !snapping) || snap <= 0) return r;
  if (dtype == DType::isDragable) {
    r.localPosition = n->localRotation() * nearestSnapPosition(alignedPosition());
  } else if (dtype == DType::isRotable && rotAxis >= 0 && rotAxis <= 2) {
    // A snap under way keeps the target it took at its first step; before that step, and
    // while held, the target is the nearest snap angle.
    r.Angle = snapping && tm > 0 ? snapangle : nearestSnapAngle(Angle);
    r.localRotation = rotationAt(r.Angle);
  }
  return r;
}

eng::Vec3 DragableSimple::GetOnPlane(const eng::Ray& ray) const {
  eng::Vec3 n = GetRotAxis();
  eng::Node* self = node();
  float den = glm::dot(n, ray.direction);
  // A ray parallel to the plane, or a zero axis, has no crossing.
  if (!self || std::fabs(den) < 1e-6f) return eng::Vec3(0.f);
  // For a ray from z -5 along +z and a plane at z 0, d is 5. A negative d lies behind the ray's
  // origin.
  float d = glm::dot(self->position() - ray.origin, n) / den;
  if (d < 0) return eng::Vec3(0.f);
  return ray.at(d);
}

void DragableSimple::PressObject() {
  eng::Node* n = node();
  if (!n) return;
  float m = 0;
  if (const eng::Mesh* mesh = meshOf(n)) {
    eng::Vec3 s = mesh->bounds.size();
    m = std::min({s.x, s.y, s.z});
  }
  press = !press;
  // Offset from the start position, so repeated presses don't add up. The shift is half the
  // thinnest mesh side: 0.1 for a mesh of 1 x 0.2 x 1.
  n->setLocalPosition(startLocalPosition + eng::Vec3(press ? m / 2 : 0.f, 0.f, 0.f));
  eng::Vec3 sc = n->localScale();
  // The x scale is replaced by -1 or 1, not multiplied, so another x scale is lost.
  sc.x = press ? -1.f : 1.f;
  n->setLocalScale(sc);
}

// The start pose, Angle and bounds are not listed, as InitThis derives them from the scene.
PAPER_REGISTER(DragableSimple) {
  t.field("dtype", &DragableSimple::dtype)
      .field("rotAxis", &DragableSimple::rotAxis)
      .field("snap", &DragableSimple::snap)
      .field("press", &DragableSimple::press)
      .field("minAngle", &DragableSimple::minAngle)
      .field("maxAngle", &DragableSimple::maxAngle)
      .field("isOrigami", &DragableSimple::isOrigami)
      .method("PickObject", &DragableSimple::PickObject)
      .method("PressObject", &DragableSimple::PressObject)
      .method("InitThis", &DragableSimple::InitThis);
}

}  // namespace game
