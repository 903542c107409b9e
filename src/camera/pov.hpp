#pragma once
// A point of view: a scene node with a collider that the player taps to move the camera there
// (or, for points named "interpov", to report an interaction to the level script).
#include "engine/component.hpp"
#include "engine/math.hpp"

namespace game {

class POV : public eng::BehaviourT<POV> {
 public:
  bool was = false;    // visited
  bool orbit = false;  // close-up: the camera frames an object and cannot turn
  eng::Vec3 tarlook{0.f};  // close-up side and scale; one component non-zero

  // From the current target, only points closer than this can be reached off the walkable set.
  static constexpr float kNearDistance = 20.f;

  // A tap on this point.
  void OnUp();
  // This point cannot be reached from the camera's current target now.
  bool Restrict() const;
  // This point cannot be reached from the point `from` (null: from anywhere).
  bool RestrictFrom(const eng::Node* from) const;

  // Taps are read after every update, so an object's press in the same frame is seen.
  void lateUpdate() override;

 private:
  // Hides the walk-here marker while a cutscene plays, and shows it again after.
  void showMarker();
  bool markerHidden_ = false;  // hidden by a cutscene, not by the scene
};

}  // namespace game
