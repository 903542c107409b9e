#pragma once
// The first hit of this frame's press, cast once a frame for everything that asks: an object
// that reacts to it (a pickable leaving for the inventory, a button moving in) must not uncover
// another one for those asking after it.
#include <cstdint>

#include "engine/camera.hpp"
#include "engine/object.hpp"

namespace eng {
class World;
class Node;
}  // namespace eng

namespace game {

struct PressHit {
  explicit PressHit(eng::World&) {}
  uint64_t frame = ~uint64_t(0);
  bool hit = false;
  eng::Ref<eng::Node> node;
  float distance = 0;
};

const PressHit& pressHit(eng::World& w, const eng::Ray& ray);

}  // namespace game
