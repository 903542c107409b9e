#pragma once
// The back key (Escape on a desktop, the system back button on a phone), as a world service.
// The platform sets `pressed` for the frame after the key went down; the game reads it.
namespace eng {

class World;

struct BackKey {
  explicit BackKey(World&) {}
  bool pressed = false;  // went down since the previous frame
  int presses = 0;       // since start, for code that polls less often than every frame
};

}  // namespace eng
