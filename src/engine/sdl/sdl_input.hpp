#pragma once
// SDL events into the world: the pointer (left mouse button or the first finger), the back key,
// application pause and hiding, and the fullscreen keys (F11, Alt+Enter).
#include <SDL2/SDL.h>

#include "engine/math.hpp"

namespace eng {
class World;
}

namespace eng::sdl {

class SdlInput {
 public:
  enum class Action { None, Quit, ToggleFullscreen };
  // Call once before a batch of events: the back key's `pressed` lasts one frame.
  void beginFrame(World& w);
  // Sizes are the window's in points and its drawable in pixels.
  Action handle(const SDL_Event& e, World& w, Vec2 windowPoints, Vec2 drawablePixels);
  bool paused() const { return paused_; }
  // Minimised, hidden or in the background: nothing of the game is seen. Losing the focus
  // alone pauses (and saves) but leaves the game running and drawn.
  bool hidden() const { return hidden_; }

 private:
  void setPaused(World& w, bool on);
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  SDL_TouchID touch_ = 0;
  bool paused_ = false;
  bool hidden_ = false;
};

}  // namespace eng::sdl
