#pragma once
// The inventory on the level UI's node "Inventory": its first five children are the slots.
#include "engine/component.hpp"

namespace game {

class Inventory : public eng::BehaviourT<Inventory> {
 public:
};

}  // namespace game
