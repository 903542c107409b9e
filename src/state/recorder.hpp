#pragma once
// The solution recorder on the main camera and its hint playback.
#include "engine/component.hpp"

namespace game {

class Recorder : public eng::BehaviourT<Recorder> {
 public:
  bool rec = false;   // recording a solution
  bool play = false;  // a hint playback runs; player input is ignored
  bool cut = false;   // a cutscene runs; the recording clock stands still
  // Takes the playback copies of the level and the inventory at level start.
  void Init();
};

}  // namespace game
