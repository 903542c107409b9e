// Where the runtime's questions about the level are answered: the recorder knows whether a
// hint replays, the level UI whether the level is busy.
#include "frontend/level_ui.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "startup/level_startup.hpp"
#include "state/recorder.hpp"

namespace game {

namespace {
const bool kConnected = [] {
  level::Connect({
      .replaying = [] { return Global::Recorder && Global::Recorder->play; },
      .frozen = [] { return Global::LevelUI && Global::LevelUI->freeze; },
      .busy = [] { return Global::LevelUI && Global::LevelUI->inited && Global::LevelUI->Busy(); },
      .startup = StartLevel,
  });
  return true;
}();
}  // namespace

}  // namespace game
