// The rounds the autoplayer plays between steps when asked: a hint at each new current task,
// and leaving and reopening the level after each completed task.
#include "autoplay/autoplayer.hpp"
#include "autoplay/game_reads.hpp"
#include "autoplay/level_picture.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"

namespace autoplay {

namespace {
// A hint press shows a nudge first on some levels: so many presses may be needed for a replay.
constexpr int kHintPresses = 3;
// Frames a press gets to start the replay, and the replay to end.
constexpr int kReplayStartFrames = 30;
constexpr int kReplayFrames = 60 * 180;
// Frames for the menu to come up after leaving, and for the level to be back.
constexpr int kSceneFrames = 600;
// The way out through the level UI: the pause menu, its exit button, the confirmation.
constexpr const char* kLeaveButtons[] = {"MenuButton", "ExitButton", "ConfirmExitMenu/YesButton"};
}  // namespace

eng::Routine Autoplayer::waitFor(std::function<bool()> cond, int frames, bool& held) {
  for (int i = 0;; ++i) {
    held = cond();
    if (held || i >= frames) co_return;
    co_await eng::nextFrame();
  }
}

eng::Routine Autoplayer::taskRounds(uint64_t lastFrame, Outcome& out) {
  if (levelEnded() || reads::levelEnding()) co_return;
  if (reads::currentTask() == lastTask_ && reads::tasksDone() == lastDone_) co_return;
  // With every task done the closing sequence runs: neither a hint nor leaving belongs there.
  if (!reads::currentTask().empty()) co_await waitIdle(lastFrame, out);
  if (out.failed || levelEnded() || reads::levelEnding()) co_return;
  std::string task = reads::currentTask();
  bool completed = reads::tasksDone() > lastDone_;
  lastTask_ = task;
  lastDone_ = reads::tasksDone();
  if (task.empty()) co_return;
  if (reopen && completed) co_await reopenRound(task, out);
  if (hints && !out.failed) co_await hintRound(task, out);
}

eng::Routine Autoplayer::hintRound(const std::string& task, Outcome& out) {
  eng::World& w = *world();
  const std::string head = "at the hint for task '" + task + "': ";
  const uint64_t budget = static_cast<uint64_t>(walkthrough->frames);
  eng::logInfo("autoplay: hint for task '" + task + "'");
  LevelPicture before = LevelPicture::take();
  bool replayed = false;
  for (int press = 0; press < kHintPresses && !replayed; ++press) {
    if (press > 0) co_await waitIdle(w.frame() + budget, out);  // the nudge runs its course
    if (!out.failed) co_await pressButton("HelpButton", out);
    if (out.failed) {
      out.why = head + out.why;
      co_return;
    }
    co_await waitFor([] { return reads::replaying(); }, kReplayStartFrames, replayed);
  }
  if (!replayed) {
    out.fail(head + "the hint button started no replay in " + std::to_string(kHintPresses) +
             " presses");
    co_return;
  }
  bool ended = false;
  co_await waitFor([] { return !reads::replaying(); }, kReplayFrames, ended);
  if (!ended) {
    out.fail(head + "the replay did not end within " + std::to_string(kReplayFrames) + " frames");
    co_return;
  }
  co_await waitIdle(w.frame() + budget, out);
  if (out.failed) {
    out.why = head + "after the replay " + out.why;
    co_return;
  }
  std::string diff = LevelPicture::take().differenceFrom(before);
  if (!diff.empty()) {
    out.fail(head + "after the replay " + diff);
    co_return;
  }
  eng::logInfo("autoplay: hint for task '" + task + "' replayed; the level is as it was");
}

eng::Routine Autoplayer::reopenRound(const std::string& task, Outcome& out) {
  eng::World& w = *world();
  const std::string head = "at reopening " + scene_ + " before task '" + task + "': ";
  eng::logInfo("autoplay: leaving " + scene_ + " before task '" + task + "'");
  LevelPicture before = LevelPicture::take();
  for (const char* button : kLeaveButtons) {
    co_await pressButton(button, out);
    if (out.failed) {
      out.why = head + out.why;
      co_return;
    }
  }
  bool left = false;
  co_await waitFor([&w] { return reads::menuLoaded(w); }, kSceneFrames, left);
  if (!left) {
    out.fail(head + "the menu did not come up within " + std::to_string(kSceneFrames) + " frames");
    co_return;
  }
  w.loadScene(scene_);
  co_await waitIdle(w.frame() + static_cast<uint64_t>(walkthrough->frames), out);
  if (out.failed) {
    out.why = head + out.why;
    co_return;
  }
  LevelPicture after = LevelPicture::take();
  // The snapshot brings back the progress; poses are checked by the steps that follow.
  if (after.tasks != before.tasks || after.triggers != before.triggers) {
    LevelPicture progress = after;
    progress.poses = before.poses;
    progress.cameraPos = before.cameraPos;
    progress.cameraRot = before.cameraRot;
    out.fail(head + "reopened, " + progress.differenceFrom(before));
    co_return;
  }
  eng::logInfo("autoplay: reopened " + scene_ + " from its snapshot");
}

}  // namespace autoplay
