#pragma once
// An SDL window with an OpenGL 3.3 core context, or a hidden one on SDL's offscreen driver for
// rendering without a display.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/math.hpp"

namespace eng::sdl {

struct WindowConfig {
  std::string title = "Paper Shards";
  int width = 1280, height = 720;  // points
  bool fullscreen = false;
  bool offscreen = false;  // hidden window on the offscreen driver (EGL)
  bool vsync = true;
};

class GlWindow {
 public:
  // Null with a message saying which step failed (video driver, window, context, GL version).
  static std::unique_ptr<GlWindow> open(const WindowConfig& c, std::string& error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  Vec2 drawableSize() const;  // pixels
  Vec2 windowSize() const;    // points
  // Shows the frame; offscreen, also waits until the frame before it is drawn.
  void swap();
  bool fullscreen() const;
  void setFullscreen(bool on);
  bool offscreen() const { return offscreen_; }
  bool vsync() const { return vsync_; }
  SDL_Window* handle() const { return win_; }
  // "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..." for the log.
  std::string describeContext() const;

 private:
  GlWindow() = default;
  void waitForLastFrame();
  SDL_Window* win_ = nullptr;
  SDL_GLContext ctx_ = nullptr;
  bool offscreen_ = false;
  bool vsync_ = false;
  void* frameFence_ = nullptr;  // GLsync of the last frame shown
};

}  // namespace eng::sdl
