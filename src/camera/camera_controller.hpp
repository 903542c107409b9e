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

  // The looped music for the start-up: "bgm" followed by 1, 2 or 3.
  static std::string MusicClip(int digit) { return "bgm" + std::to_string(digit); }
  // The level's ambience loop: the scene name in lower case.
  static std::string AmbientClip(const std::string& scene);

  void start() override;
};

}  // namespace game
