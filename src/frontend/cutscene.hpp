#pragma once
// A story sequence on a scene object, started by name from the level scripts.
#include <string>

#include "engine/component.hpp"

namespace eng {
class World;
}

namespace game {

class Cutscene : public eng::BehaviourT<Cutscene> {
 public:
  static inline bool isPlaying = false;  // a sequence runs (shared by all of them)

  // Starts the sequence on the scene object `name`; `old` shows it as an old film.
  static void Play(eng::World& w, const std::string& name, bool old);
  static bool CheckCuts() { return isPlaying; }
  // Starts this sequence.
  void Playthis();
  // The old-film overlay for this sequence.
  void Film();
};

}  // namespace game
