#pragma once
// A walkable floor: a tap on it moves to the nearest reachable point of view ahead.
#include "engine/component.hpp"
#include "engine/math.hpp"

namespace game {

class Ground : public eng::BehaviourT<Ground> {
 public:
  // Points further off the view direction than this are not chosen by a floor tap.
  static constexpr float kMaxAngle = 45.f;

  // A tap on the floor at world point `pos`.
  void OnUp(const eng::Vec3& pos);

  void lateUpdate() override;
};

}  // namespace game
