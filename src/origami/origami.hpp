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

  // Folding hooks for the pieces (DragableSimple) and the reset levers.
  // Whether turning the held piece by `angle` would run into another piece.
  bool CheckAllOrigami(float angle);
  // Brings the figure's parts back to the state of the current piece angles.
  void ResetOrigami();
  // Settles the figure after a piece has snapped.
  void Normalize();
  // Unfolds the whole figure to its start.
  void ResetAll();
};

}  // namespace game
