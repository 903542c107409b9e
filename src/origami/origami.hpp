#pragma once
// An origami figure: folding pieces and their target shape.
#include "engine/component.hpp"

namespace eng {
class World;
}

namespace game {

class Origami : public eng::BehaviourT<Origami> {
 public:
  // Prepares every root figure under the level root.
  static void Init(eng::World& w);
};

}  // namespace game
