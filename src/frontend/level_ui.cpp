#include "frontend/level_ui.hpp"

#include "camera/camera_controller.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "frontend/cutscene.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "state/recorder.hpp"

namespace game {

bool LevelUI::Busy() const {
  if (!CP::CheckCoroutines()) return true;
  if (Global::Recorder && Global::Recorder->play) return true;
  if (Global::CC && Global::CC->inshow) return true;
  if (Cutscene::CheckCuts()) return true;
  return false;
}

void LevelUI::update() {
  if (!inited) return;
  freeze = Busy();
  // Every on-screen button and panel goes away while the camera shows something or a
  // cutscene plays, and comes back once it has ended.
  bool hide = (Global::CC && Global::CC->inshow) || Cutscene::CheckCuts();
  if (Global::UI && Global::UI->activeSelf() == hide) Global::UI->setActive(!hide);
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
