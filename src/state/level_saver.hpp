#pragma once
// The level state snapshot on the main camera.
#include <string>

#include "engine/component.hpp"

namespace game {

class LevelSaver : public eng::BehaviourT<LevelSaver> {
 public:
  // Restores this scene's snapshot, if there is one.
  void Init();
  // Writes the snapshot named `path` (the scene's name, as a rule) into the data folder.
  void Save(const std::string& path);
};

}  // namespace game
