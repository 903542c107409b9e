#pragma once
// Cutscene sequences on timeline players. Only the shared "a sequence runs" flag is here so far.
#include "engine/component.hpp"

namespace game {

class Cutscene : public eng::BehaviourT<Cutscene> {
 public:
  // A sequence is running; shared by all sequences.
  static bool isPlaying;
  static bool CheckCuts() { return isPlaying; }
};

}  // namespace game
