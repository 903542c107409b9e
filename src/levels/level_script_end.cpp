// The end of a level: fade out, open the next level, back to the menu.
#include <algorithm>
#include <stdexcept>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "levels/level_script.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"
#include "state/recorder.hpp"
#include "util/utils.hpp"

namespace game {

void LevelScript::EndLevel() { startRoutine(EndLevelC()); }

eng::Routine LevelScript::EndLevelC() {
  eng::World* w = world();
  if (Global::Recorder) Global::Recorder->rec = false;
  // A finished level starts afresh next time rather than in its last snapshot.
  if (Global::LevelUI) {
    Global::LevelUI->LevelEnded();
  } else {
    try {
      Utils::DeleteSaved(w->sceneName());
    } catch (const std::exception& e) {
      eng::logError("save: the state of '" + w->sceneName() + "' could not be deleted: " + e.what());
    }
  }
  if (Global::LevelUI) {
    eng::Node* fade = Utils::FindChild(Global::LevelUI->node(), "Fade");
    co_await CP::StartCoroutine2(Global::LevelUI.get(),
                                 Utils::FadeColor(fade, std::nullopt, eng::Color(0, 0, 0, 1), 2));
  }
  Global::gotolevel = true;
  const std::string& scene = w->sceneName();
  // Only numbered level scenes open the next level; a scene without a number is no level.
  bool numbered = std::any_of(scene.begin(), scene.end(), [](char c) { return c >= '0' && c <= '9'; });
  int n = -1;
  try {
    n = numbered ? Utils::GetNums(scene) : -1;
  } catch (const std::exception&) {
    eng::logError("scene '" + scene + "' has no level number; no level is opened");
  }
  Global::donelevel = n >= 0 && n < levels::Count() ? n : -1;
  if (n >= 0 && n < levels::Count() - 1) {
    if (n >= Global::curlevel) Global::curlevel += 1;
    eng::prefs().setInt("level", Global::curlevel);
    eng::prefs().save();
  }
  eng::logInfo("level ended: " + scene);
  w->loadScene("Title");
}

}  // namespace game
