#include "objects/inventory.hpp"

#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

namespace game {

void Inventory::Clear() {
  eng::World* w = world();
  if (!w) return;
  eng::Node* inv = node();
  for (size_t i = 0; i < inv->childCount() && i < 5; ++i) {
    eng::Node* slot = inv->child(i);
    while (slot->childCount() > 0) w->destroyNow(slot->child(slot->childCount() - 1));
  }
}

PAPER_REGISTER(Inventory) {}
}  // namespace game
