/*
 * Takes a snapshot of the level's state and tells in one sentence how a later snapshot differs
 * from an earlier one. take copies tasks, triggers, the local poses of nodes under the level and
 * inventory, and the camera's place. differenceFrom compares in that order and returns at the
 * first mismatch, so an empty string means that nothing it checks has changed. Nodes moved by
 * looping clips are left out, as they would differ between any two moments.
 */
#include "autoplay/level_picture.hpp"

#include <cmath>
#include <set>
#include <unordered_map>

#include "engine/animation.hpp"
#include "engine/json_fields.hpp"
#include "engine/node.hpp"
#include "objects/inventory.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"

namespace autoplay {

namespace {

using game::Global;

// Nodes a playing looping clip moves.
std::set<const eng::Node*> loopingNodes() {
  std::set<const eng::Node*> out;
  if (!Global::Level) return out;
  for (eng::Animation* a : Global::Level->getAllInChildren<eng::Animation>(true))
    for (const eng::AnimationState& s : a->states())
      if (s.playing && s.clip && s.loop())
        for (const eng::ClipCurve& c : s.clip->curves)
          if (eng::Node* n = c.path.empty() ? a->node() : a->node()->findPath(c.path)) out.insert(n);
  return out;
}

void appendSubtree(eng::Node* root, const std::set<const eng::Node*>& skip,
                   std::vector<LevelPicture::Pose>& out) {
  if (!root) return;
  root->visit([&](eng::Node& n) {
    // Leaves out this node alone; the callback returns nothing, so it cannot stop the walk.
    // Children keep useful entries because their poses are local and do not shift with the parent.
    if (skip.count(&n)) return;
    out.push_back({n.name, n.parent() ? n.parent()->name : "", n.activeSelf(), n.localPosition(),
                   n.localScale(), n.localRotation()});
  });
}

bool near(const eng::Vec3& a, const eng::Vec3& b) { return glm::length(a - b) < 1e-3f; }
// A quaternion and its negative are the same rotation, hence the fabs. The dot is the cosine of
// half the angle between them, so 0.99999 lets through about half a degree.
bool near(const eng::Quat& a, const eng::Quat& b) { return std::fabs(glm::dot(a, b)) > 0.99999f; }

std::string vec(const eng::Vec3& v) {
  return eng::numberText(std::round(v.x * 1000) / 1000) + ", " +
         eng::numberText(std::round(v.y * 1000) / 1000) + ", " +
         eng::numberText(std::round(v.z * 1000) / 1000);
}

}  // namespace

LevelPicture LevelPicture::take() {
  LevelPicture p;
  if (game::Process* proc = Global::Process.get()) {
    for (auto& t : proc->Tasks) p.tasks.emplace_back(t.key, t.value);
    p.triggers = proc->Triggers;
  }
  std::set<const eng::Node*> skip = loopingNodes();
  appendSubtree(Global::Level.get(), skip, p.poses);
  if (Global::Inventory) appendSubtree(Global::Inventory->node(), skip, p.poses);
  if (Global::Camera) {
    p.cameraPos = Global::Camera->node()->position();
    p.cameraRot = Global::Camera->node()->rotation();
  }
  return p;
}

std::string LevelPicture::differenceFrom(const LevelPicture& before) const {
  if (tasks != before.tasks) {
    for (size_t i = 0; i < tasks.size() && i < before.tasks.size(); ++i)
      if (tasks[i] != before.tasks[i])
        return "task '" + tasks[i].first + "' is " + (tasks[i].second ? "complete" : "not complete") +
               ", was " + (before.tasks[i].second ? "complete" : "not complete");
    // Reached when all pairs up to the shorter length agree, so the lists differ in length.
    return "the task list changed";
  }
  if (triggers != before.triggers) {
    std::set<std::string> a(before.triggers.begin(), before.triggers.end());
    for (auto& t : triggers)
      if (!a.count(t)) return "trigger '" + t + "' was set";
    std::set<std::string> b(triggers.begin(), triggers.end());
    for (auto& t : before.triggers)
      if (!b.count(t)) return "trigger '" + t + "' was cleared";
    return "the triggers changed order";
  }
  std::unordered_map<std::string, const Pose*> now;
  // The newline keeps the two names apart in the key: "ab" under "c" and "a" under "bc" would
  // otherwise both read "abc".
  for (const Pose& q : poses) now.emplace(q.name + "\n" + q.parent, &q);
  for (const Pose& was : before.poses) {
    auto it = now.find(was.name + "\n" + was.parent);
    if (it == now.end()) {
      bool elsewhere = false;
      // Looks for the name under any parent, so an item that went from the level into an inventory
      // slot is reported as moved rather than gone.
      for (const Pose& q : poses) elsewhere = elsewhere || q.name == was.name;
      return "'" + was.name + "' " + (elsewhere ? "is no longer under '" + was.parent + "'" : "is gone");
    }
    const Pose& q = *it->second;
    if (q.active != was.active)
      return "'" + was.name + "' is " + (q.active ? "active" : "inactive") + ", was " +
             (was.active ? "active" : "inactive");
    if (!near(q.pos, was.pos))
      return "'" + was.name + "' stands at " + vec(q.pos) + ", was at " + vec(was.pos);
    if (!near(q.rot, was.rot)) return "'" + was.name + "' is turned otherwise than before";
    if (!near(q.scale, was.scale)) return "'" + was.name + "' is scaled " + vec(q.scale) + ", was " + vec(was.scale);
  }
  if (poses.size() != before.poses.size())
    return std::to_string(static_cast<long>(poses.size()) - static_cast<long>(before.poses.size())) +
           " more object(s) than before";
  // The camera comes last, so it is mentioned only when tasks, triggers and objects all match.
  if (!near(cameraPos, before.cameraPos))
    return "the camera stands at " + vec(cameraPos) + ", was at " + vec(before.cameraPos);
  if (!near(cameraRot, before.cameraRot)) return "the camera looks elsewhere than before";
  return "";
}

}  // namespace autoplay
