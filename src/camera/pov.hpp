#pragma once
// A point of view: a scene node with a collider that the player taps to move the camera there.
#include "engine/component.hpp"

namespace game {

class POV : public eng::BehaviourT<POV> {
 public:
  bool was = false;  // visited
};

}  // namespace game
