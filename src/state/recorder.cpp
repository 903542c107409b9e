#include "state/recorder.hpp"

#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"

namespace game {

// The copies for hint playback are taken once the playback itself exists.
void Recorder::Init() {}

void Recorder::Play(const std::string& reco, float start, float dur) {
  if (play) return;
  CP::StartCoroutine2(this, Playback(reco, start, dur));
}

void Recorder::ShowPlaybackUI(bool on) {
  if (eng::Node* ui = Global::UI.get())
    for (const char* name : {"HelpButton", "BackButton", "MenuButton"})
      if (eng::Node* n = ui->findChild(name)) n->setActive(!on);
  if (LevelUI* lu = Global::LevelUI.get()) {
    if (lu->cgOldfilm) lu->cgOldfilm->setActive(on);
    if (lu->cgBreak) lu->cgBreak->setActive(on);
  }
}

eng::Routine Recorder::Playback(std::string reco, float start, float dur) {
  (void)reco;  // the task's segment comes from the level's recorded solution
  playbreak = false;
  ShowPlaybackUI(true);
  play = true;
  // Without recorded samples the segment is all there is to wait for.
  for (float tm = start; tm < start + dur && !playbreak; tm += world()->deltaTime())
    co_await eng::nextFrame();
  // The last picture stays a moment before the level comes back.
  co_await eng::waitSeconds(2.0);
  play = false;
  if (Global::Process) Global::Process->ProcessTriggers(0);
  ShowPlaybackUI(false);
}

PAPER_REGISTER(Recorder) {}

}  // namespace game
