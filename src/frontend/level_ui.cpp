#include "frontend/level_ui.hpp"

#include "camera/camera_controller.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "frontend/cutscene.hpp"
#include "engine/ui_widgets.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "state/recorder.hpp"
#include "util/utils.hpp"

namespace game {

bool LevelUI::Busy() const {
  if (!CP::CheckCoroutines()) return true;
  if (Global::Animator && Global::Animator->isPlayingOnce()) return true;  // loops never count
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

void LevelUI::Init() {
  // Untracked: the fade-in does not make the level busy.
  if (eng::Node* fade = Utils::FindChild(node(), "Fade")) {
    if (auto* img = fade->get<eng::Image>()) img->raycastTarget = false;
    startRoutine(Utils::FadeColor(fade, eng::Color(0, 0, 0, 1), eng::Color(0.f), 2));
  }
  inited = true;
}

PAPER_REGISTER(LevelUI) {}

}  // namespace game
