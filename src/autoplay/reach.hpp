#pragma once
// Whether a finger can press an object: from a point of view the player can get to, within a
// press's reach, the part of the object a press lands on holds a fingertip (44 px across at
// 1280 x 720) and nothing else that takes taps (a point of view, the ground, another interactive
// object) lies in front of it. The same ray casts as the autoplayer's aim.
//
//   for (auto& why : reach::snapStateFaults(world, *oar)) report(why);
//   std::string why = reach::pressFrom(world, *key, *Global::CC->target);   // empty: pressable
#include <string>
#include <vector>

namespace eng {
class Node;
class World;
}  // namespace eng

namespace autoplay::reach {

// The fingertip, in pixels of a 1280 x 720 screen.
constexpr float kFingerPixels = 44;
// The share of what shows of an object that another tap-taking collider may hide before it
// counts as lying in front of it (a sliver where two boxes touch does not).
constexpr float kFrontShare = 0.05f;

// The points of view the player can stand at from where the camera stands now (that one first):
// active, not switched off, not "interpov" points, linked by the level's allowed moves.
std::vector<eng::Node*> standPoints(eng::World& w);

// Empty when a finger presses `target` from the point of view `at`, the camera looking at it
// (a close-up point frames as its flight does; the point the camera stands at keeps its pose
// when it cannot turn); otherwise why not, naming the point. The camera is put back.
std::string pressFrom(eng::World& w, eng::Node& target, eng::Node& at);

// One line per snap state of `target` that no stand point passes `pressFrom` in. Nothing when
// the object cannot be pressed in the state it is in: the player cannot move it anywhere yet.
// The object is put back.
std::vector<std::string> snapStateFaults(eng::World& w, eng::Node& target);

// The object can be slid or turned now: a draggable or turnable interactive object, active and
// not locked.
bool movableNow(eng::Node& n);

}  // namespace autoplay::reach
