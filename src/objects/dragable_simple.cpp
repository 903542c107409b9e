#include "objects/dragable_simple.hpp"

#include <algorithm>
#include <cmath>

#include "engine/mesh.hpp"
#include "engine/node.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "runtime/global.hpp"

namespace game {

void DragableSimple::Init(eng::World& w) {
  (void)w;
  eng::Node* level = Global::Level.get();
  if (!level) return;
  for (DragableSimple* d : level->getAllInChildren<DragableSimple>(false)) d->InitThis();
}

void DragableSimple::InitThis() {
  eng::Node* n = node();
  if (!n) return;
  startLocalRotation = n->localRotation();
  startLocalPosition = n->localPosition();
  if (dtype == DType::isRotable && rotAxis >= 0 && rotAxis <= 2) {
    snapstart = n->localEulerAngles()[rotAxis];
    Angle = snapstart;
  }
  if (dtype == DType::isButton) {
    PressObject();
    PressObject();
  }
}

void DragableSimple::Rotate() {
  eng::Node* n = node();
  if (!n || rotAxis < 0 || rotAxis > 2) return;
  eng::Vec3 e = eng::quatToEuler(startLocalRotation);
  e[rotAxis] = Angle;
  n->setLocalEulerAngles(e);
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
    for (float s = 0; s <= 1.f; s += step) sPointsD.push_back(eng::lerp(boundsMin, boundsMax, s));
  } else if (dtype == DType::isRotable) {
    sPointsR.clear();
    if (snap < 0) return;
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

void DragableSimple::PressObject() {
  eng::Node* n = node();
  if (!n) return;
  float m = 0;
  if (auto* mf = n->get<eng::MeshFilter>(); mf && mf->mesh) {
    eng::Vec3 s = mf->mesh->bounds.size();
    m = std::min({s.x, s.y, s.z});
  }
  press = !press;
  n->setLocalPosition(startLocalPosition + eng::Vec3(press ? m / 2 : 0.f, 0.f, 0.f));
  eng::Vec3 sc = n->localScale();
  sc.x = press ? -1.f : 1.f;
  n->setLocalScale(sc);
}

void DragableSimple::CopyToDS(DS& ds) const {
  ds.dtype = dtype;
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

void DragableSimple::CopyFromDS(const DS& ds) {
  dtype = ds.dtype;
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

// The motion half of snapping; reporting the finished snap comes with the input handling.
void DragableSimple::SnapPosition(float t, bool inter) {
  (void)inter;
  eng::Node* n = node();
  if (!n || snap <= 0) return;
  eng::Vec3 p = glm::inverse(n->localRotation()) * n->localPosition();
  GenSpoints();
  float best = 10000;
  for (const eng::Vec3& s : sPointsD) {
    float d = glm::distance(p, s);
    if (d < best) best = d, snapto = s;
  }
  n->setLocalPosition(n->localRotation() * eng::lerp(p, snapto, t));
}

void DragableSimple::SnapRotation(float t, bool inter) {
  (void)inter;
  if (snap > 0) {
    GenSpoints();
    float best = 10000;
    for (float a : sPointsR) {
      float d = std::abs(eng::deltaAngle(Angle, a));
      if (d <= best) {
        best = d;
        if (t == 0) snapangle = a, starta = Angle;
      }
    }
    Angle = eng::lerpAngle(starta, snapangle, t);
    Rotate();
  }
  if (t == 1 && costyl) costyl = false;
}

PAPER_REGISTER(DragableSimple) {
  t.field("dtype", &DragableSimple::dtype)
      .field("rotAxis", &DragableSimple::rotAxis)
      .field("snap", &DragableSimple::snap)
      .field("press", &DragableSimple::press)
      .field("minAngle", &DragableSimple::minAngle)
      .field("maxAngle", &DragableSimple::maxAngle)
      .field("isOrigami", &DragableSimple::isOrigami);
}

}  // namespace game
