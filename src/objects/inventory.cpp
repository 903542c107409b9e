#include "objects/inventory.hpp"

#include "engine/types.hpp"

namespace game {
PAPER_REGISTER(Inventory) {}
}  // namespace game
