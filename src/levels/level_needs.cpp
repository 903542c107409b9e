/*
 * Holds the table of what each level script declared it needs, keyed by script name, and puts
 * single needs into words. Declarations arrive during static initialisation through
 * RegisterLevelNeeds, and a checker later reads them back with FindLevelNeeds. For one need,
 * NeedNames gives the names to look up, KindMismatch judges the node found, and DescribeNeed says
 * what was wanted. The last two return text that fits inside a longer fault line, and an empty
 * string means there is nothing to add.
 */
#include "levels/level_needs.hpp"

#include <map>

#include "camera/pov.hpp"
#include "engine/node.hpp"
#include "objects/dragable_simple.hpp"

namespace game {

namespace {
// The map is built on the first call. Level files register from their own static initialisers,
// whose order across files is not fixed, so a plain global map could be used before it exists.
std::map<std::string, LevelNeeds>& registry() {
  static std::map<std::string, LevelNeeds> r;
  return r;
}

using DType = DragableSimple::DType;

const char* kindName(DType t) {
  switch (t) {
    case DType::isNone: return "a switched-off interactive object";
    case DType::isDragable: return "a draggable object";
    case DType::isRotable: return "a turnable object";
    case DType::isButton: return "a button";
    case DType::isPickable: return "a pickable object";
    case DType::isTrigger: return "a trigger";
    case DType::isBounds: return "a bounds box";
    case DType::isPov: return "a point of view object";
    case DType::isCollider: return "a collider object";
  }
  // Reached by a value outside the enum. The caller appends the result to a string, so it must not
  // be null.
  return "an interactive object of an unknown kind";
}

// Snap positions of a slider or snap angles of a turnable object, as GenSpoints makes them.
int snapCount(const DragableSimple& d) {
  // Both ends count: snap 2 gives 3 positions, just enough for a need of 3.
  if (d.dtype == DType::isDragable) return d.snap <= 0 ? 1 : d.snap + 1;
  if (d.snap < 0) return 0;
  // A full circle comes back to its first angle.
  if (d.minAngle == d.maxAngle) return d.snap > 0 ? d.snap : 1;
  // On an open arc snap 2 gives 3 angles, while on the full circle above it gives 2.
  return d.snap + 1;
}

std::string plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}
}  // namespace

NodeNeed Family(std::string name, int first, int last, NeedKind kind, int snaps) {
  return {.name = std::move(name), .kind = kind, .snaps = snaps, .first = first, .last = last};
}

NodeNeed MadeAtStart(NodeNeed need) {
  need.madeAtStart = true;
  return need;
}

std::vector<std::string> NeedNames(const NodeNeed& need) {
  // The default range, 0 to -1, lands here and means one plain name.
  if (need.last < need.first) return {need.name};
  std::vector<std::string> v;
  for (int i = need.first; i <= need.last; ++i) v.push_back(need.name + std::to_string(i));
  return v;
}

bool RegisterLevelNeeds(const std::string& script, LevelNeeds needs) {
  // A second registration under the same name replaces the first.
  registry()[script] = std::move(needs);
  return true;
}

const LevelNeeds* FindLevelNeeds(const std::string& script) {
  auto it = registry().find(script);
  // The pointer stays good, as map entries do not move and nothing here erases them.
  return it == registry().end() ? nullptr : &it->second;
}

std::string DescribeNeed(NeedKind kind, int snaps) {
  switch (kind) {
    case NeedKind::Any: return "";
    case NeedKind::Draggable:
      return snaps > 0 ? "a draggable object with at least " + plural(snaps, "snap position")
                       : "a draggable object";
    case NeedKind::Turnable:
      return snaps > 0 ? "a turnable object with at least " + plural(snaps, "snap angle")
                       : "a turnable object";
    case NeedKind::Pickable: return "a pickable object";
    case NeedKind::Trigger: return "a trigger";
    case NeedKind::Button: return "a button";
    case NeedKind::PointOfView: return "a point of view";
    case NeedKind::Shard: return "a shard";
  }
  return "";
}

std::string KindMismatch(eng::Node& node, NeedKind kind, int snaps) {
  if (kind == NeedKind::Any) return "";
  if (kind == NeedKind::PointOfView) return node.get<POV>() ? "" : "it has no POV";
  auto* d = node.get<DragableSimple>();
  if (!d) return "it is not an interactive object";
  DType want = DType::isNone;
  switch (kind) {
    case NeedKind::Draggable: want = DType::isDragable; break;
    case NeedKind::Turnable: want = DType::isRotable; break;
    case NeedKind::Pickable:
    case NeedKind::Shard: want = DType::isPickable; break;
    case NeedKind::Trigger: want = DType::isTrigger; break;
    case NeedKind::Button: want = DType::isButton; break;
    // Any and PointOfView have returned above, so `want` is set for the other kinds.
    default: break;
  }
  if (d->dtype != want) return std::string("it is ") + kindName(d->dtype);
  // Picking collects a shard by its name; anything else goes into the inventory.
  if (kind == NeedKind::Shard && node.name.find("shard") == std::string::npos)
    return "its name does not hold 'shard'";
  // With `snaps` 0 this passes, since snapCount is not negative.
  if ((kind == NeedKind::Draggable || kind == NeedKind::Turnable) && snapCount(*d) < snaps)
    return "it has " + plural(snapCount(*d), kind == NeedKind::Draggable ? "snap position" : "snap angle");
  return "";
}

std::vector<std::string> AllNeededNames(const LevelNeeds& n) {
  std::vector<std::string> v;
  // Families are expanded to single names; names made at start are included and repeats are kept.
  for (auto& x : n.level)
    for (auto& name : NeedNames(x)) v.push_back(name);
  for (auto* list : {&n.points, &n.effects, &n.subs, &n.clips, &n.cutscenes, &n.sounds})
    v.insert(v.end(), list->begin(), list->end());
  return v;
}

}  // namespace game
