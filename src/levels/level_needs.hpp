#pragma once
// What a level script needs from its scene, declared next to the script's rules, and the content
// check that holds every level scene to it (and to what the level start-up needs of any level).
//
//   const bool kNeeds = RegisterLevelNeeds("Level4", {
//       .level = {{"Lever", NeedKind::Turnable, 2}, {"Door"}},
//       .points = {"pointDoor"}, .clips = {"door_open"}, .sounds = {"creak"}});
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace game {

// What kind of node the script relies on; Any when only the name matters.
enum class NeedKind { Any, Draggable, Turnable, Pickable, Trigger, Button, PointOfView, Shard };

struct NodeNeed {
  std::string name;
  NeedKind kind = NeedKind::Any;
  int snaps = 0;  // Draggable, Turnable: at least this many snap positions or angles
};

struct LevelNeeds {
  std::vector<NodeNeed> level;          // under the root "Level"
  std::vector<std::string> points;      // points of view under "Points"
  std::vector<std::string> effects;     // under "Effects"
  std::vector<std::string> subs;        // under "Subs"
  std::vector<std::string> clips;       // on the animation player of "Level"
  std::vector<std::string> cutscenes;   // sequence objects anywhere in the scene
  std::vector<std::string> sounds;      // clips under Audio/ in the packaged resources
};

// Registers the needs of the level script `script` (its class name, which is its scene's name).
// Returns true, for use as a static initialiser.
bool RegisterLevelNeeds(const std::string& script, LevelNeeds needs);
// Null when the script declared nothing.
const LevelNeeds* FindLevelNeeds(const std::string& script);

// "a pickable object", "a turnable object with at least 2 snap angles".
std::string DescribeNeed(NeedKind kind, int snaps);
// Empty when the node is of that kind; otherwise what it is instead ("a trigger", "not an
// interactive object", "a turnable object with 1 snap angle").
std::string KindMismatch(eng::Node& node, NeedKind kind, int snaps);

// Every name the declaration holds, of any section.
std::vector<std::string> AllNeededNames(const LevelNeeds& needs);

}  // namespace game
