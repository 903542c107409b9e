#pragma once
// The level state snapshot on the main camera.
#include "engine/component.hpp"

namespace game {

class LevelSaver : public eng::BehaviourT<LevelSaver> {
 public:
  // Restores this scene's snapshot, if there is one.
  void Init();
};

}  // namespace game
