#pragma once
// The in-level UI on the root of the "CameraUI" copy: the level's busy flag and the fade-in.
#include "engine/component.hpp"
#include "engine/routine.hpp"

namespace game {

class LevelUI : public eng::BehaviourT<LevelUI> {
 public:
  bool freeze = false;  // the level is busy; recomputed every frame once inited
  bool inited = false;

  // Once at level start: fades the level in from black and starts the per-frame work.
  void Init();
  // Whether the level is busy right now: a tracked routine, a non-looping level animation, a
  // hint playback, a camera show or a cutscene.
  bool Busy() const;

  void update() override;
};

}  // namespace game
