#pragma once
// Renders one camera into an offscreen picture, for authoring tools that run inside the game.
// A world service the rendering platform installs; headless runs have none (or an empty
// `capture`), and tools then say that they need rendering.
#include <functional>
#include <string>
#include <vector>

#include "engine/world.hpp"

namespace eng {

class Camera;

struct Thumbnailer {
  explicit Thumbnailer(World&) {}
  // Renders `cam` once into a w x h target with depth; RGBA rows, bottom row first. False with
  // a message when it cannot.
  std::function<bool(Camera& cam, int w, int h, std::vector<unsigned char>& rgba,
                     std::string& error)>
      capture;
};

// The world's thumbnailer when one can render, else null.
inline Thumbnailer* thumbnailerOf(World& w) {
  Thumbnailer* t = w.service<Thumbnailer>();
  return t && t->capture ? t : nullptr;
}

}  // namespace eng
