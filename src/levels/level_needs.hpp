#pragma once
// What a level script needs from its scene, declared next to the script's rules, and the content
// check that holds every level scene to it (and to what the level start-up needs of any level).
//
//   const bool kNeeds = RegisterLevelNeeds("Level4", {
//       .level = {{"Lever", NeedKind::Turnable, 2}, {"Door"}, Family("Jbutton", 1, 24, NeedKind::Button),
//                 MadeAtStart({"PointFigure1"})},
//       .points = {"pointDoor"}, .clips = {"door_open"}, .sounds = {"creak"}});
#include <string>
#include <vector>

namespace eng {
class Node;
struct SceneCheck;
}

namespace game {

// What kind of node the script relies on; Any when only the name matters.
enum class NeedKind { Any, Draggable, Turnable, Pickable, Trigger, Button, PointOfView, Shard };

struct NodeNeed {
  std::string name;
  NeedKind kind = NeedKind::Any;
  int snaps = 0;  // Draggable, Turnable: at least this many snap positions or angles
  // A numbered family when last >= first: the nodes name + first ... name + last.
  int first = 0, last = -1;
  // Made while the level starts (a figure's points, a template's copy): looked for after a
  // headless start-up only.
  bool madeAtStart = false;
};

// The nodes "Jbutton1" ... "Jbutton24" in one line: Family("Jbutton", 1, 24, NeedKind::Button).
NodeNeed Family(std::string name, int first, int last, NeedKind kind = NeedKind::Any,
                int snaps = 0);
// A node the start-up makes: MadeAtStart({"PointFigure1"}), MadeAtStart(Family("BoardFigure", 1, 3)).
NodeNeed MadeAtStart(NodeNeed need);
// The names a need stands for: its own, or each of its family's.
std::vector<std::string> NeedNames(const NodeNeed& need);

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

// Faults of a level that has started (a headless start-up of its scene): the needs again,
// including those made at start, and names used twice under "Level". `c.roots` are the world's.
void CheckStartedLevel(const eng::SceneCheck& c);

// The nodes the content check holds the level UI template "CameraUI" to ("UI/HelpDone"), and a
// level scene's "Subs" to ("oldfilm"), each with the components it must have.
std::vector<std::string> LevelUINodePaths();
std::vector<std::string> SubsNodePaths();

// Every name the declaration holds, of any section.
std::vector<std::string> AllNeededNames(const LevelNeeds& needs);

}  // namespace game
