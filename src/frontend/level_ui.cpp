#include "frontend/level_ui.hpp"

#include "camera/camera_controller.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "state/recorder.hpp"

namespace game {

bool LevelUI::Busy() const {
  if (!CP::CheckCoroutines()) return true;
  if (Global::Animator && Global::Animator->isPlayingOnce()) return true;  // loops never count
  if (Global::Recorder && Global::Recorder->play) return true;
  if (Global::CC && Global::CC->inshow) return true;
  return false;
}

void LevelUI::update() {
  if (!inited) return;
  freeze = Busy();
}

eng::Routine LevelUI::fadeIn() {
  co_await eng::waitSeconds(2.0);
  // Transparent at the end: the fade image goes away and no longer catches taps.
  if (eng::Node* f = node()->findChild("Fade")) f->setActive(false);
}

void LevelUI::Init() {
  startRoutine(fadeIn());
  inited = true;
}

PAPER_REGISTER(LevelUI) {}

}  // namespace game
