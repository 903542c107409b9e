/*
 * Runs the resets of Global, CP and Utils and clears the cutscene flag directly.
 */
#include "startup/run_state.hpp"

#include "frontend/cutscene.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace game {

void ResetRunState() {
  Global::Reset();
  CP::Reset();
  Cutscene::isPlaying = false;
  Utils::ResetState();
}

}  // namespace game
