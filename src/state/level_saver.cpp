#include "state/level_saver.hpp"

#include "engine/types.hpp"

namespace game {

// No snapshot format yet: every visit starts fresh.
void LevelSaver::Init() {}

PAPER_REGISTER(LevelSaver) {}

}  // namespace game
