#pragma once
// The behaviour on each level's main camera: it runs the level start-up and moves the camera
// between points of view.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/ui_widgets.hpp"

namespace game {

class CameraController : public eng::BehaviourT<CameraController> {
 public:
  eng::Ref<eng::Node> target;  // the point of view the camera is at
  std::vector<eng::Ref<eng::Node>> history;  // visited points, most recent last
  bool infly = false;
  bool inshow = false;
  bool first = false;  // the next flight jumps without animation
  bool inact = false;  // an interactive object is held
  // The current press began on a held object, or while one was held: it cannot become a tap.
  // Points of view and ground taps set it from inact when the pointer goes down; an object
  // that takes the press sets it as well, so the answer does not depend on which of them
  // updates first in that frame.
  bool wasdrag = false;
  bool lockrot = false;
  bool moved = false;
  float camSpeed = 1;  // seconds per flight
  eng::Ref<eng::Button> gb;  // the back button
  bool back = false;
  bool inback = false;
  float axisX = 0, axisY = 0, velX = 0, velY = 0;

  // The level start-up; started once, untracked, when the level scene has loaded.
  eng::Routine Init();
  // Flies the camera to `tar` and makes it the target.
  eng::Routine Fly(eng::Node* tar);
  // A scripted show: cut to `from` looking at `to` (or in from's orientation), hold `sec`
  // seconds or slide `panval` forward over them, then with `bck` go back to where it was.
  eng::Routine Show(eng::Node* from, eng::Node* to, float sec, float panval, bool bck);
  // Every active interactive object under the level is idle (not snapping).
  static bool CheckDragables();
  // Some active interactive object under the level is held.
  static bool CheckDragablesDrag();

  // The looped music for the start-up: "bgm" followed by 1, 2 or 3.
  static std::string MusicClip(int digit) { return "bgm" + std::to_string(digit); }
  // The level's ambience loop: the scene name in lower case.
  static std::string AmbientClip(const std::string& scene);

  void start() override;
};

}  // namespace game
