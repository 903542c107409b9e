#pragma once
// One-shot sound effects through the run's sound manager; silent when there is none.
#include <string>

#include "frontend/sound.hpp"
#include "runtime/global.hpp"

namespace game {

// Not looped, restartable.
inline void PlaySfx(const std::string& name, float pitch = 1.f) {
  if (Global::Sound) Global::Sound->Play(name, false, false, pitch);
}

}  // namespace game
