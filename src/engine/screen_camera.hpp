#pragma once
// Keeps an orthographic camera over the screen in pixels, so 3D things placed under a
// screen-space canvas (items shown in inventory slots) are drawn where the canvas puts them.
#include "engine/component.hpp"

namespace eng {

class ScreenCamera : public BehaviourT<ScreenCamera> {
 public:
  float distance = 1000.f;  // in front of the canvas plane, toward the viewer
  void awake() override { fit(); }
  void lateUpdate() override { fit(); }

 private:
  void fit();
};

}  // namespace eng
