#pragma once
// The inventory on the level UI's node "Inventory": its first five children are the slots.
#include "engine/component.hpp"

namespace game {

class Inventory : public eng::BehaviourT<Inventory> {
 public:
  // Destroys at once every item held in a slot.
  void Clear();
};

}  // namespace game
