#include "state/level_saver.hpp"

#include "engine/types.hpp"

namespace game {

// No snapshot format yet: every visit starts fresh, and nothing is written.
void LevelSaver::Init() {}
void LevelSaver::Save(const std::string& path) { (void)path; }

PAPER_REGISTER(LevelSaver) {}

}  // namespace game
