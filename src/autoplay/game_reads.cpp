/*
 * Answers questions about the running level from the game's globals and from the DragableSimple
 * component on a node. turnable and slidable check a node once, then pack it into closures that a
 * gesture can call on every frame, while snapAngle, slideGoal and slideGoalOver work out the
 * targets to steer to. Snap lists are generated on the spot before they are indexed. A request
 * that cannot be met comes back as nullopt with a reason in `why`, or as null, zero or false where
 * there is no `why`.
 */
#include "autoplay/game_reads.hpp"

#include <algorithm>
#include <cmath>

#include "camera/camera_controller.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/level_ui.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "runtime/process.hpp"

namespace autoplay::reads {

namespace {

using game::DragableSimple;
using game::Global;
using DType = DragableSimple::DType;

// A press this near or nearer is taken by an interactive object.
constexpr float kPressReach = 9.f;

// Null when the node has no such component, so callers test the result before using it.
DragableSimple* ds(eng::Node& n) { return n.get<DragableSimple>(); }

// Every value other than 0 and 1 yields the z axis; turnable turns away values outside 0 to 2
// before it builds a control on this.
eng::Vec3 localAxis(int rotAxis) {
  return rotAxis == 0 ? eng::Vec3(1, 0, 0) : rotAxis == 1 ? eng::Vec3(0, 1, 0) : eng::Vec3(0, 0, 1);
}

// A point of the object-aligned frame of a slider, in world space.
eng::Vec3 alignedToWorld(const eng::Node& n, const eng::Vec3& p) {
  // Applies the node's local rotation but not its local position: the bounds and snap points are
  // offsets from the parent's origin, along the object's own axes. With a local rotation of 90
  // degrees about z, (2, 0, 0) becomes (0, 2, 0) in the parent's space.
  eng::Vec3 local = n.localRotation() * p;
  return n.parent() ? n.parent()->transformPoint(local) : local;
}

}  // namespace

bool cutscenePlaying() { return game::Cutscene::isPlaying; }

std::string busyReason(eng::World& w) {
  // Has to stay the first test, because the freeze check further down dereferences LevelUI without
  // testing it again.
  if (!Global::Process || !Global::LevelUI || !Global::LevelUI->inited)
    return "the level start-up has not finished";
  if (!game::CP::CheckCoroutines())
    return std::to_string(game::CP::Count()) + " tracked routine(s) still run";
  if (game::level::Replaying()) return "a hint playback runs";
  if (game::Cutscene::isPlaying) return "a cutscene plays";
  if (Global::LevelUI->freeze) return "the level UI is frozen";
  if (game::CameraController* cc = Global::CC.get()) {
    if (cc->inshow) return "the camera is showing something";
    if (cc->infly) return "the camera is flying";
    // Either axis above 1e-4 in size counts as turning, so the level becomes idle only once both
    // have practically died out.
    if (std::fabs(cc->axisX) > 1e-4f || std::fabs(cc->axisY) > 1e-4f)
      return "the camera is still turning";
  }
  if (Global::Level)
    for (DragableSimple* d : Global::Level->getAllInChildren<DragableSimple>(false)) {
      if (d->drag) return "'" + d->node()->name + "' is held";
      // The same limit of 10 decides objectSettled; change both together, or a single object and
      // the whole level will disagree on when a snap is over.
      if (d->tm < 10) return "'" + d->node()->name + "' is snapping";
    }
  // Queued events count as well as a held button: a release still waiting in the queue has yet to
  // reach the game.
  if (w.pointer().held() || !w.pointer().queueEmpty()) return "the pointer is still down";
  return {};
}

bool levelEnding() { return Global::gotolevel; }

bool menuLoaded(const eng::World& w) { return w.sceneName() == "Title"; }

eng::Camera* mainCamera(eng::World& w) {
  if (Global::Camera) return Global::Camera.get();
  return eng::Camera::main(w);
}

eng::Node* sceneNode(eng::World& w, const std::string& name) {
  // The order decides between equal names: a node under the level root wins over one under the
  // points. Either root may be null and is then passed over.
  for (eng::Node* root : {Global::Level.get(), Global::Points.get()})
    if (root)
      if (eng::Node* n = root->findChild(name)) return n;
  return w.find(name);
}

eng::Node* uiNode(eng::World& w, const std::string& name) {
  if (Global::LevelUI)
    if (eng::Node* n = Global::LevelUI->node()->findPath(name)) return n;
  for (eng::Node* r : w.roots())
    if (eng::Node* n = r->findPath(name)) return n;
  return nullptr;
}

// Pairs with pressLayers: both branch on the same component, so a node's reach and its layers
// follow the same rule.
float pressReach(const eng::Node& n) {
  return n.get<DragableSimple>() ? kPressReach : eng::kInfinity;
}

uint32_t pressLayers(const eng::Node& n, const eng::Camera& cam) {
  return n.get<DragableSimple>() ? eng::kAllLayers : cam.cullingMask;
}

bool pressGrabs(const eng::RaycastHit& hit) {
  eng::Node* n = hit.node();
  // The comparison is strict: a hit at 8.9 grabs, one at exactly 9 does not.
  return n && n->get<DragableSimple>() && hit.distance < kPressReach;
}

std::optional<TurnControl> turnable(eng::Node& n, std::string& why) {
  DragableSimple* d = ds(n);
  if (!d || d->dtype != DType::isRotable) {
    why = "'" + n.name + "' is not a turnable object";
    return std::nullopt;
  }
  if (d->rotAxis < 0 || d->rotAxis > 2) {
    why = "'" + n.name + "' has no turning axis";
    return std::nullopt;
  }
  // The closures outlive this call, so they hold a Ref and test it on each read. Once it tests
  // false they give harmless defaults: angle 0, the origin, the y axis, not held.
  eng::Ref<DragableSimple> ref(d);
  TurnControl t;
  t.name = n.name;
  t.angle = [ref] { return ref ? ref->Angle : 0.f; };
  t.pivot = [ref] { return ref ? ref->node()->position() : eng::Vec3(0.f); };
  t.axis = [ref] {
    // The world rotation carries the local axis into world space; TurnControl promises a unit
    // vector, hence the normalize.
    return ref ? glm::normalize(ref->node()->rotation() * localAxis(ref->rotAxis))
               : eng::Vec3(0, 1, 0);
  };
  t.held = [ref] { return ref && ref->drag; };
  // The arc is copied once here, unlike the values above, which are read live.
  t.minAngle = d->minAngle;
  t.maxAngle = d->maxAngle;
  return t;
}

std::optional<TurnControl> origamiPiece(eng::Node& n, std::string& why) {
  DragableSimple* d = ds(n);
  if (!d || !d->isOrigami) {
    why = "'" + n.name + "' is not an origami piece";
    return std::nullopt;
  }
  // turnable can still refuse the piece, for its type or its axis, and then fills in `why` itself.
  return turnable(n, why);
}

std::optional<float> snapAngle(eng::Node& n, int index, std::string& why) {
  DragableSimple* d = ds(n);
  if (!d || d->dtype != DType::isRotable) {
    why = "'" + n.name + "' is not a turnable object";
    return std::nullopt;
  }
  if (d->snap <= 0) {
    why = "'" + n.name + "' has no snap angles; give an angle";
    return std::nullopt;
  }
  d->GenSpoints();
  if (index >= static_cast<int>(d->sPointsR.size())) {
    why = "'" + n.name + "' has snap angles 0 to " + std::to_string(d->sPointsR.size() - 1) +
          ", not " + std::to_string(index);
    return std::nullopt;
  }
  return d->sPointsR[static_cast<size_t>(index)];
}

float snapAngleSpacing(eng::Node& n) {
  DragableSimple* d = ds(n);
  if (!d || d->snap <= 0) return 0;
  // An arc whose minimum is not below its maximum runs through 360. From 300 to 60 the span is 360
  // - 300 + 60 = 120, which with snap 4 gives 30 degrees; equal limits give the full 360.
  float span = d->minAngle < d->maxAngle ? d->maxAngle - d->minAngle
                                         : 360.f - d->minAngle + d->maxAngle;
  return span / static_cast<float>(d->snap);
}

int angleSnapIndex(eng::Node& n) {
  return game::LevelScript::GetAngleSnap(&n);
}

std::optional<SlideControl> slidable(eng::Node& n, std::string& why) {
  DragableSimple* d = ds(n);
  if (!d || d->dtype != DType::isDragable) {
    why = "'" + n.name + "' is not a slider";
    return std::nullopt;
  }
  // Both bounds at exactly zero mean there is no slide box. A box with only some axes open passes.
  if (d->boundsMin == eng::Vec3(0.f) && d->boundsMax == eng::Vec3(0.f)) {
    why = "'" + n.name + "' has no track to slide along";
    return std::nullopt;
  }
  eng::Ref<DragableSimple> ref(d);
  SlideControl s;
  s.name = n.name;
  s.position = [ref] { return ref ? ref->node()->position() : eng::Vec3(0.f); };
  s.held = [ref] { return ref && ref->drag; };
  // The slide box keeps each object-aligned axis whose bounds are equal fixed.
  s.follow = [ref](eng::Vec3 d) {
    if (!ref) return d;
    eng::Node* node = ref->node();
    eng::Node* parent = node->parent();
    // The w of 0 makes this a direction, so the parent's translation drops out and only its
    // rotation and scale act.
    eng::Vec3 local = parent ? eng::Vec3(parent->worldToLocal() * eng::Vec4(d, 0.f)) : d;
    // Undoes the local rotation, since the bounds run along the object's own axes. With bounds (0,
    // 0, 0) to (5, 0, 0), a step of (2, 3, 1) here is cut to (2, 0, 0) before it is turned back.
    eng::Vec3 a = glm::inverse(node->localRotation()) * local;
    for (int k = 0; k < 3; ++k)
      if (ref->boundsMin[k] == ref->boundsMax[k]) a[k] = 0;
    local = node->localRotation() * a;
    return parent ? eng::Vec3(parent->localToWorld() * eng::Vec4(local, 0.f)) : local;
  };
  return s;
}

std::optional<eng::Vec3> slideGoal(eng::Node& n, int index, std::optional<float> fraction,
                                   std::string& why) {
  DragableSimple* d = ds(n);
  if (!d) {
    why = "'" + n.name + "' is not a slider";
    return std::nullopt;
  }
  // A fraction takes precedence over the index and needs no snapping: 0.25 on an axis running from
  // 0 to 8 gives 2.
  if (fraction) return alignedToWorld(n, eng::lerp(d->boundsMin, d->boundsMax, *fraction));
  if (d->snap <= 0) {
    why = "'" + n.name + "' has no snap positions; give a fraction";
    return std::nullopt;
  }
  d->GenSpoints();
  if (index < 0 || index >= static_cast<int>(d->sPointsD.size())) {
    why = "'" + n.name + "' has snap positions 0 to " + std::to_string(d->sPointsD.size() - 1) +
          ", not " + std::to_string(index);
    return std::nullopt;
  }
  return alignedToWorld(n, d->sPointsD[static_cast<size_t>(index)]);
}

eng::Vec3 slideGoalOver(eng::Node& n, const eng::Node& over) {
  DragableSimple* d = ds(n);
  // These two steps are the inverse of alignedToWorld, bringing the other node's position into the
  // frame of the bounds.
  eng::Vec3 local = n.parent() ? n.parent()->inverseTransformPoint(over.position()) : over.position();
  eng::Vec3 a = glm::inverse(n.localRotation()) * local;
  // Clamps axis by axis: with x bounds 0 to 5, an x of 7 becomes 5, and an axis with equal bounds
  // gets its fixed value. Without the component the point returns unclamped.
  if (d) a = glm::clamp(a, d->boundsMin, d->boundsMax);
  return alignedToWorld(n, a);
}

float slideSpacing(eng::Node& n) {
  DragableSimple* d = ds(n);
  if (!d) return 0;
  // Both ends are converted first, so the parent's scale counts in the length. A 12 unit track
  // with snap 4 gives 3; a box open on several axes is measured along its diagonal.
  float track = glm::length(alignedToWorld(n, d->boundsMax) - alignedToWorld(n, d->boundsMin));
  return d->snap > 0 ? track / static_cast<float>(d->snap) : track;
}

int slideSnapIndex(eng::Node& n) { return game::LevelScript::GetPos(&n); }

eng::Node* inventoryItem(eng::World& w, const std::string& name) {
  (void)w;
  if (!Global::Inventory) return nullptr;
  eng::Node* bar = Global::Inventory->node();
  for (size_t i = 0; i < bar->childCount(); ++i) {
    eng::Node* slot = bar->child(i);
    // Only a slot's first child is taken as its item; empty slots are passed over.
    if (slot->childCount() > 0 && slot->child(0)->name == name) return slot->child(0);
  }
  return nullptr;
}

// Relies on the item being a direct child of its slot, as inventoryItem finds it.
eng::Node* inventorySlotOf(eng::Node& item) { return item.parent(); }

bool itemSelected(eng::Node& item) {
  DragableSimple* d = ds(item);
  return d && d->select;
}

std::optional<bool> taskComplete(const std::string& name) {
  if (!Global::Process) return std::nullopt;
  // Returning nullopt after the loop keeps an unknown name apart from a known task that is not
  // complete, which gives false.
  for (auto& t : Global::Process->Tasks)
    if (t.key == name) return t.value;
  return std::nullopt;
}

std::vector<std::string> taskNames() {
  std::vector<std::string> out;
  if (Global::Process)
    for (auto& t : Global::Process->Tasks) out.push_back(t.key);
  return out;
}

bool triggerSet(const std::string& name) {
  return Global::Process && Global::Process->GetTrigger(name);
}

std::string currentTask() { return Global::Process ? Global::Process->GetCurTask() : ""; }

size_t tasksDone() {
  size_t n = 0;
  if (Global::Process)
    for (auto& t : Global::Process->Tasks) n += t.value ? 1 : 0;
  return n;
}

bool replaying() { return game::level::Replaying(); }


bool objectSettled(eng::Node& n) {
  DragableSimple* d = ds(n);
  // A node without the component counts as settled at once, so waiting on plain scenery does not
  // block.
  return !d || (!d->drag && d->tm >= 10);
}

bool cameraLocked() { return Global::CC && Global::CC->lockrot; }

std::vector<std::string> sceneNames(eng::World& w) {
  std::vector<std::string> out;
  // Walks every root of the world and keeps repeated names.
  for (eng::Node* root : w.roots()) root->visit([&](eng::Node& n) { out.push_back(n.name); });
  return out;
}

}  // namespace autoplay::reads
