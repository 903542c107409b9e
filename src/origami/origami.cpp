#include "origami/origami.hpp"

#include "engine/types.hpp"

namespace game {

// Figures read their shape files once the figure format exists.
void Origami::Init(eng::World& w) { (void)w; }

PAPER_REGISTER(Origami) {}

}  // namespace game
