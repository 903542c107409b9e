#include "frontend/cutscene.hpp"

namespace game {

bool Cutscene::isPlaying = false;

}  // namespace game
