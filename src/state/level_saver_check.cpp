// Whether a parsed snapshot belongs to the level on show, checked before any of it is applied:
// a damaged file that still parses must not leave a level that can no longer be finished, nor
// be written back at the next save.
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "camera/pov.hpp"
#include "objects/inventory.hpp"
#include "runtime/global.hpp"
#include "state/level_saver.hpp"
#include "state/scene_nodes.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

// Names in a level are short; a long one is damage (and would be kept and rewritten).
constexpr size_t kMaxString = 1024;
// Positions, scales, angles and bounds of anything a level can hold stay well inside this.
constexpr float kFar = 1e6f;
// Most snap intervals a slider or turnable can use: one per degree.
constexpr int32_t kMaxSnap = 360;

using Names = std::unordered_map<std::string, const eng::Node*>;

void addSubtree(const eng::Node* n, Names& out) {
  out.emplace(n->name, n);
  for (const auto& c : n->children()) addSubtree(c.get(), out);
}

bool near(float v, float limit) { return std::isfinite(v) && std::abs(v) <= limit; }
bool near(const eng::Vec3& v) { return near(v.x, kFar) && near(v.y, kFar) && near(v.z, kFar); }
bool unit(const eng::Quat& q) {
  float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return std::isfinite(len2) && std::abs(len2 - 1.f) < 0.01f;
}

// Kinds level scripts may switch any object to, and an item set into its place as a button (a
// wall's lost button); any other kind must be the object's own.
bool kindFits(int32_t saved, DragableSimple::DType own) {
  using K = DragableSimple::DType;
  if (saved < 0 || saved > static_cast<int32_t>(K::isCollider)) return false;
  auto k = static_cast<K>(saved);
  return k == own || k == K::isNone || k == K::isDragable || k == K::isRotable ||
         k == K::isTrigger || (k == K::isButton && own == K::isPickable);
}

// What is wrong with a draggable's saved state for the object d, or "".
std::string dsProblem(const DragableSimple::DS& s, const DragableSimple& d) {
  if (!kindFits(s.dtype, d.dtype)) return "kind " + std::to_string(s.dtype);
  if (s.rotAxis < 0 || s.rotAxis > 2) return "axis " + std::to_string(s.rotAxis);
  if (s.snap != d.snap && (s.snap < 0 || s.snap > kMaxSnap))
    return "snap count " + std::to_string(s.snap);
  if (!near(s.Angle, kFar) || !near(s.minAngle, kFar) || !near(s.maxAngle, kFar))
    return "angle out of range";
  if (!near(s.startLocalPosition) || !near(s.boundsMin) || !near(s.boundsMax))
    return "position out of range";
  if (!unit(s.startLocalRotation)) return "rotation not of unit length";
  return "";
}

}  // namespace

std::string LevelSaver::Unusable(const AllData& data) const {
  auto longString = [](const std::string& s) { return s.size() > kMaxString; };

  // Every snapshot holds the level root; restoring one without it would empty the level.
  if (Global::Level) {
    bool root = false;
    for (const Obj& o : data.level) root = root || o.name == Global::Level->name;
    if (!root) return "it does not hold the level root '" + Global::Level->name + "'";
  }

  // The level completes through its own tasks: a renamed or missing one never completes.
  if (Process* p = Global::Process.get()) {
    bool same = data.tasks.size() == p->Tasks.size();
    for (size_t i = 0; same && i < data.tasks.size(); ++i)
      same = data.tasks[i].key == p->Tasks[i].key;
    if (!same) {
      std::string list;
      for (const Process::SS& t : p->Tasks) list += (list.empty() ? "" : ", ") + t.key;
      return "its tasks are not the level's (" + list + ")";
    }
  }
  for (const std::string& t : data.triggers)
    if (longString(t)) return "a trigger of " + std::to_string(t.size()) + " bytes";

  // Names the restore can place: the level's nodes, then copies of templates (or of level
  // nodes) named with digits appended, with everything inside those copies.
  Names own, made;
  std::vector<eng::Node*> nodes = scene_nodes::levelAndInventoryItems();
  for (eng::Node* n : nodes) own.emplace(n->name, n);
  std::unordered_set<std::string> placed;  // own nodes, saved names and the points: parents
  for (const auto& [name, n] : own) placed.insert(name);
  for (eng::Node* root : {Global::Points.get(),
                          Global::Inventory ? Global::Inventory->node() : nullptr})
    if (root) root->visit([&](eng::Node& n) { placed.insert(n.name); });
  std::unordered_map<std::string, const eng::Node*> sources;  // by base name, asked once
  for (const Obj& o : data.level) {
    if (longString(o.name) || longString(o.parent))
      return "a node name of " + std::to_string(std::max(o.name.size(), o.parent.size())) +
             " bytes";
    placed.insert(o.name);
    if (own.count(o.name) || made.count(o.name)) continue;
    std::string base = Utils::ClearNums(o.name);
    auto [at, fresh] = sources.try_emplace(base, nullptr);
    if (fresh) {
      auto fallback = own.find(base);
      at->second = scene_nodes::templateSource(
          base, fallback == own.end() ? nullptr : fallback->second);
    }
    if (const eng::Node* source = at->second) {
      made.emplace(o.name, source);
      for (const auto& c : source->children()) addSubtree(c.get(), made);
    }
  }
  for (const auto& [name, n] : made) placed.insert(name);  // parents inside copies

  for (const Obj& o : data.level) {
    auto it = own.find(o.name);
    const eng::Node* n = it != own.end() ? it->second : nullptr;
    if (!n) {
      auto m = made.find(o.name);
      if (m == made.end()) return "it names '" + o.name + "', which the level cannot make";
      n = m->second;
    }
    if (!o.parent.empty() && o.parent != "Rut" && !placed.count(o.parent))
      return "the parent '" + o.parent + "' of '" + o.name + "' is not in the level";
    if (!near(o.pos)) return "the position of '" + o.name + "' is out of range";
    if (!near(o.scale)) return "the scale of '" + o.name + "' is out of range";
    if (!unit(o.rot)) return "the rotation of '" + o.name + "' is not of unit length";
    if (const auto* d = n->get<DragableSimple>()) {
      std::string why = dsProblem(o.ds, *d);
      if (!why.empty()) return "the state of '" + o.name + "' does not fit it: " + why;
    }
  }

  std::unordered_set<std::string> points;
  for (POV* p : scene_nodes::povsUnder(Global::Points.get())) points.insert(p->node()->name);
  for (const Pnt& p : data.points)
    if (!points.count(p.name)) return "it names a point '" + p.name + "' the level lacks";
  // Camera targets and visited points are nodes of the level (or of the snapshot).
  auto known = [&](const std::string& s) { return s.empty() || placed.count(s) != 0; };
  if (!known(data.camtar)) return "the camera's target '" + data.camtar + "' is not in the level";
  for (const auto* list : {&data.camhis, &data.povwas})
    for (const std::string& s : *list)
      if (!known(s)) return "it names a point of view '" + s + "' the level lacks";
  if (!unit(data.camrot)) return "the camera's rotation is not of unit length";
  return "";
}

}  // namespace game
