#include "origami/origami.hpp"

#include "engine/types.hpp"

namespace game {

// Figures read their shape files once the figure format exists.
void Origami::Init(eng::World& w) { (void)w; }

// The fold rules come with the figure format: until then nothing blocks and nothing moves.
bool Origami::CheckAllOrigami(float angle) {
  (void)angle;
  return false;
}
void Origami::ResetOrigami() {}
void Origami::Normalize() {}
void Origami::ResetAll() {}

PAPER_REGISTER(Origami) {}

}  // namespace game
