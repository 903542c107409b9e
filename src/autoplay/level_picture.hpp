#pragma once
// What a hint replay must leave as it found: the tasks, the triggers, every object's pose,
// parent and active flag under the level and the inventory, and the camera. Nodes that a looping
// animation moves are left out, since they never stand still.
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace autoplay {

struct LevelPicture {
  struct Pose {
    std::string name, parent;
    bool active = false;
    eng::Vec3 pos{0.f}, scale{1.f};
    eng::Quat rot{1.f, 0.f, 0.f, 0.f};
  };
  std::vector<std::pair<std::string, bool>> tasks;
  std::vector<std::string> triggers;
  std::vector<Pose> poses;
  eng::Vec3 cameraPos{0.f};
  eng::Quat cameraRot{1.f, 0.f, 0.f, 0.f};

  // The level as it is now.
  static LevelPicture take();
  // The first difference from `before`, as a sentence; empty when there is none.
  std::string differenceFrom(const LevelPicture& before) const;
};

}  // namespace autoplay
