#pragma once
// The one sound manager of the run, on the kept object "Sound".
#include <string>

#include "engine/component.hpp"

namespace game {

class Sound : public eng::BehaviourT<Sound> {
 public:
  float svolume = 1;  // sound effects
  float mvolume = 1;  // music

  // Plays the clip on the first idle channel.
  void Play(const std::string& name, bool loop, bool single, float pitch);
  // Stops every looping channel; one-shot sounds play on.
  void StopLoopAll();
  // Re-applies the two volumes to every channel.
  void UpdateVolume();

  void awake() override;
};

}  // namespace game
