/*
 * Decides whether a finger can press an object by posing the level's own camera and object,
 * casting rays, and putting both back. snapStateFaults gathers the stand points once, then moves
 * the object through its snap states and asks pressFrom about the points until one passes.
 * pressFrom sets the camera as the player would have it at that point, aims, looks for other tap
 * takers in front and last measures the room for a fingertip. Since the live level is changed on
 * the way, two keeper structs restore it on every return.
 */
#include "autoplay/reach.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "autoplay/aim.hpp"
#include "autoplay/game_reads.hpp"
#include "camera/camera_controller.hpp"
#include "camera/ground.hpp"
#include "camera/pov.hpp"
#include "engine/camera.hpp"
#include "engine/json_fields.hpp"
#include "engine/node.hpp"
#include "engine/physics.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace autoplay::reach {

namespace {

using game::DragableSimple;
using game::Global;
using DType = DragableSimple::DType;

std::string quoted(const eng::Node& n) { return "'" + n.name + "'"; }

bool switchedOn(const eng::Node& n) {
  auto* c = n.get<eng::Collider>();
  return c && c->enabled();
}

// What a tap on this node would do something with.
bool takesTaps(const eng::Node& n) {
  if (n.get<game::POV>() || n.get<game::Ground>()) return true;
  auto* d = n.get<DragableSimple>();
  if (!d) return false;
  switch (d->dtype) {
    case DType::isDragable:
    case DType::isRotable:
    case DType::isButton:
    case DType::isPickable:
    case DType::isTrigger: return true;
    default: return false;
  }
}

// Called only for nodes that takesTaps accepted, so what is neither a point of view nor ground has
// a DragableSimple.
std::string kindOf(const eng::Node& n) {
  if (n.get<game::POV>()) return "the point of view ";
  if (n.get<game::Ground>()) return "the ground ";
  return "the interactive object ";
}

// Middle of the one box around all enabled colliders, not the mean of their centres: spans 0 to 2
// and 4 to 10 on an axis give 5, not 4. Without an enabled collider it is the node's position.
eng::Vec3 centreOf(eng::Node& n) {
  bool any = false;
  eng::Bounds all;
  for (eng::Collider* c : n.getAll<eng::Collider>())
    if (c->enabled()) {
      eng::Bounds b = c->worldBounds();
      if (!any) all = b;
      all.min = glm::min(all.min, b.min);
      all.max = glm::max(all.max, b.max);
      any = true;
    }
  return any ? (all.min + all.max) * 0.5f : n.position();
}

// Puts the camera back as it was, whatever the check did to it.
struct CameraKeep {
  eng::Camera& cam;
  eng::Vec3 pos;
  eng::Quat rot;
  bool ortho;
  explicit CameraKeep(eng::Camera& c)
      : cam(c), pos(c.node()->position()), rot(c.node()->rotation()), ortho(c.orthographic) {}
  // Runs on each return of pressFrom, so an early refusal leaves the view unmoved too.
  ~CameraKeep() {
    cam.node()->setPositionAndRotation(pos, rot);
    cam.orthographic = ortho;
  }
};

// Puts an interactive object back at its pose and angle.
struct PoseKeep {
  eng::Node& n;
  DragableSimple* d;
  eng::Vec3 pos;
  eng::Quat rot;
  float angle;
  explicit PoseKeep(eng::Node& node)
      : n(node), d(node.get<DragableSimple>()), pos(node.localPosition()),
        rot(node.localRotation()), angle(d ? d->Angle : 0.f) {}
  ~PoseKeep() {
    n.setLocalPosition(pos);
    n.setLocalRotation(rot);
    // The local rotation is already back, so the angle is only stored, without a call to Rotate.
    if (d) d->Angle = angle;
  }
};

}  // namespace

bool movableNow(eng::Node& n) {
  auto* d = n.get<DragableSimple>();
  return d && n.activeInHierarchy() && switchedOn(n) &&
         (d->dtype == DType::isDragable || d->dtype == DType::isRotable);
}

std::vector<eng::Node*> standPoints(eng::World& w) {
  // Null without a camera controller or target; there is then no start to walk from, and all
  // candidates are returned.
  eng::Node* here = Global::CC ? Global::CC->target.get() : nullptr;
  std::vector<eng::Node*> all;
  for (game::POV* p : w.findAll<game::POV>()) {
    eng::Node* n = p->node();
    if (n == here || n->name.find("interpov") != std::string::npos || !switchedOn(*n)) continue;
    all.push_back(n);
  }
  std::vector<eng::Node*> out;
  if (!here) return all;
  out.push_back(here);
  std::deque<eng::Node*> next{here};
  while (!next.empty()) {
    eng::Node* from = next.front();
    next.pop_front();
    // Breadth first: the point to enter is asked whether it refuses the point being left. If B can
    // be entered from A, and C only from B, starting at A gives A, B, C. Nulling the entry marks
    // it visited, so a point is listed once and the walk ends.
    for (eng::Node*& n : all)
      if (n && !n->get<game::POV>()->RestrictFrom(from)) {
        out.push_back(n);
        next.push_back(n);
        n = nullptr;
      }
  }
  return out;
}

std::string pressFrom(eng::World& w, eng::Node& target, eng::Node& at) {
  eng::Camera* cam = reads::mainCamera(w);
  if (!cam) return "the level has no main camera";
  CameraKeep keep(*cam);
  game::CameraController* cc = Global::CC.get();
  const bool here = cc && cc->target.get() == &at;
  const game::POV* pov = at.get<game::POV>();
  if (here && cc->lockrot) {
    // A close-up the camera stands at: the view the player has.
  } else if (pov && pov->orbit) {
    eng::Vec3 pos;
    eng::Quat rot;
    game::CloseUpPose(at, *cam, pos, rot);
    cam->node()->setPositionAndRotation(pos, rot);
  } else {
    // The player turns to face it, as far as the camera's pitch allows.
    cam->orthographic = false;
    eng::Vec3 d = centreOf(target) - at.position();
    eng::Quat rot = at.rotation();
    // When the point sits on the object's centre there is no direction to look in, so the point's
    // own rotation stays.
    if (glm::dot(d, d) > 1e-12f) {
      eng::Vec3 e = eng::quatToEuler(eng::lookRotation(d));
      float lo = cc ? cc->yMinLimit : -30.f, hi = cc ? cc->yMaxLimit : 30.f;
      e.x = Utils::ClampAngle(e.x, lo, hi);
      rot = eng::eulerToQuat(e);
    }
    cam->node()->setPositionAndRotation(at.position(), rot);
  }

  const std::string from = "from " + quoted(at) + ", ";
  const float reachOf = reads::pressReach(target);
  const uint32_t mask = reads::pressLayers(target, *cam);
  Aim aim = aimAtNode(w, *cam, target, reachOf, mask);
  if (!aim.found()) return from + aim.why;
  // With 180 aim points and 20 samples in front, shown is 200, so a node blocks from 10 samples
  // on. Nodes under the target do not count as blockers.
  const int shown = static_cast<int>(aim.points.size()) + aim.inFrontSamples();
  for (auto& [n, count] : aim.inFront)
    if (n != &target && !target.isAncestorOf(n) && takesTaps(*n) &&
        count >= kFrontShare * static_cast<float>(shown))
      return from + kindOf(*n) + quoted(*n) + " lies in front of " + quoted(target);
  FingerAim finger = fingerAim(w, *cam, target, aim, kFingerPixels, reachOf, mask);
  if (!finger.found)
    return from + "the widest place a finger can press " + quoted(target) + " is " +
           eng::numberText(std::round(finger.widest)) + " px across; a fingertip needs " +
           eng::numberText(kFingerPixels);
  return {};
}

std::vector<std::string> snapStateFaults(eng::World& w, eng::Node& target) {
  std::vector<std::string> out;
  auto* d = target.get<DragableSimple>();
  // Taken before the object moves, so all its states are judged from the same points.
  std::vector<eng::Node*> points = standPoints(w);
  auto pressable = [&](std::vector<std::string>* whys) {
    for (eng::Node* p : points) {
      std::string why = pressFrom(w, target, *p);
      if (why.empty()) return true;
      if (whys) whys->push_back(why);
    }
    return false;
  };
  if (!d || (d->dtype != DType::isDragable && d->dtype != DType::isRotable) || d->snap <= 0 ||
      !pressable(nullptr))
    return out;
  auto judge = [&](const std::string& state) {
    std::vector<std::string> whys;
    if (pressable(&whys)) return;
    std::string line = quoted(target) + state + " cannot be pressed by a finger from any point of view the player can get to";
    if (whys.empty()) line += " (there is none)";
    for (size_t i = 0; i < whys.size(); ++i) line += (i == 0 ? ": " : "; ") + whys[i];
    out.push_back(line);
  };
  PoseKeep keep(target);
  d->GenSpoints();
  if (d->dtype == DType::isRotable) {
    std::vector<int> seen;
    for (size_t i = 0; i < d->sPointsR.size(); ++i) {
      // Snap angles 0, 90, 180, 270, 360 reduce to 0, 90, 180, 270, 0, so the last is skipped. The
      // index in the message still counts the full list.
      int deg = eng::roundToInt(d->sPointsR[i]) % 360;
      if (std::find(seen.begin(), seen.end(), deg) != seen.end()) continue;  // a full circle's end
      seen.push_back(deg);
      d->Angle = d->sPointsR[i];
      d->Rotate();
      judge(" at snap angle " + std::to_string(i) + " (" + std::to_string(deg) + " degrees)");
    }
  } else {
    for (size_t i = 0; i < d->sPointsD.size(); ++i) {
      // The loop leaves the local rotation alone, so each position is set outright and does not
      // build on the one before.
      target.setLocalPosition(target.localRotation() * d->sPointsD[i]);
      judge(" at snap position " + std::to_string(i));
    }
  }
  return out;
}

}  // namespace autoplay::reach
