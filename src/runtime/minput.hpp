#pragma once
// The one way gameplay reads the pointer. Button 0 is the mouse button or the first touch;
// the engine has no other buttons, so any other number reads as never pressed.
#include "engine/math.hpp"
#include "engine/world.hpp"

namespace game {

class MInput {
 public:
  // Went down in this frame.
  static bool GetMouseButtonDown(const eng::World& w, int button);
  // Held now.
  static bool GetMouseButton(const eng::World& w, int button);
  // Went up in this frame.
  static bool GetMouseButtonUp(const eng::World& w, int button);
  // Screen position in pixels, z = 0.
  static eng::Vec3 mousePosition(const eng::World& w);
};

}  // namespace game
