#include "app/autoplay_run.hpp"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/platform.hpp"
#include "app/quit.hpp"
#include "autoplay/autoplayer.hpp"
#include "autoplay/game_reads.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "state/recorder.hpp"

namespace app {

int runAutoplay(const Options& o, eng::World& world, Platform& platform,
                std::shared_ptr<const void> keep) {
  const std::string scene = world.sceneName();
  eng::ContentLibrary* content = eng::contentOf(world);
  eng::ContentErrors errors;
  std::shared_ptr<const autoplay::Walkthrough> walkthrough =
      content ? autoplay::loadWalkthrough(*content, scene, errors) : nullptr;
  if (!walkthrough) {
    eng::logContentErrors(errors);
    eng::logInfo("autoplay: failed: no walkthrough for scene '" + scene + "'");
    return 1;
  }
  // Recording follows the walkthrough from the level's hand-over to its end; the recorder writes
  // the solution into the authoring content folder.
  eng::Ref<game::Recorder> recorder;
  if (o.record) {
    recorder = world.findFirst<game::Recorder>();
    if (!recorder || !recorder->StartRecording()) {
      eng::logError("autoplay: --record: scene '" + scene + "' has no recorder to record with");
      return 1;
    }
  }
  autoplay::Autoplayer* player = autoplay::Autoplayer::Start(world, walkthrough);
  eng::Ref<autoplay::Autoplayer> ref(player);
  player->hints = o.hints;
  player->reopen = o.reopen;
  // A step's picture is taken once the frame it ended in has been drawn. The callbacks keep
  // what they use: in the browser they run after this function has returned.
  auto pendingShots = std::make_shared<std::vector<std::string>>();
  if (!o.screenshotSteps.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.screenshotSteps, ec);
    if (ec) {
      eng::logError("autoplay: --screenshot-steps: cannot make the folder '" + o.screenshotSteps +
                    "': " + ec.message());
      return 1;
    }
    player->stepDone = [pendingShots, folder = o.screenshotSteps, &platform](int number,
                                                                           const autoplay::Step& s) {
      char name[16];
      std::snprintf(name, sizeof name, "%03d", number);
      pendingShots->push_back(
          (std::filesystem::path(folder) / (std::string(name) + "-" + autoplay::kindKey(s.kind) + ".png"))
              .string());
      platform.keepNextFrame();
    };
  }
  // Cutscenes run inside a step, so the step pictures would only show their end: while one
  // plays, a picture every second of game time, DIR/NNN-cutscene-SS.png (NNN: the step it is in).
  auto cutsceneShot = [folder = o.screenshotSteps, ref, &platform, &world, shown = 0.0,
                       seconds = 0.0]() mutable -> std::string {
    if (folder.empty() || !autoplay::reads::cutscenePlaying()) {
      shown = seconds = 0.0;
      return {};
    }
    // The world's own frame time: the platform's clock is the wall's, and a slow offscreen
    // frame would otherwise count as many seconds of the cutscene.
    seconds += world.unscaledDeltaTime();
    if (seconds + 1e-9 < shown) return {};
    int step = ref ? ref->stepNumber() : 0;
    char name[32];
    std::snprintf(name, sizeof name, "%03d-cutscene-%02d.png", step, static_cast<int>(shown));
    shown += 1.0;
    platform.keepNextFrame();
    return (std::filesystem::path(folder) / name).string();
  };
  auto frame = [o, &world, &platform, ref, pendingShots, keep, cutsceneShot, done = 0L]() mutable {
    if (!ref || !ref->running()) return false;
    if (o.frames >= 0 && done >= o.frames) {
      ref->stop("stopped after " + std::to_string(o.frames) + " frames (--frames)");
      return false;
    }
    ++done;
    if (!platform.pumpEvents(world) || world.quitRequested() || quitSignalled()) {
      ref->stop("the game was closed");
      return false;
    }
    world.tick(platform.frameSeconds());
    if (std::string shot = cutsceneShot(); !shot.empty()) pendingShots->push_back(shot);
    platform.present(world);
    // Steps that end in the same frame share its picture.
    std::string error;
    for (const std::string& shot : *pendingShots)
      if (!platform.screenshot(shot, error)) {
        if (ref) ref->stop("--screenshot-steps: " + error);
        break;
      }
    pendingShots->clear();
    return true;
  };
  auto finish = [o, &world, &platform, ref, recorder, keep]() mutable {
    bool ended = ref && ref->result() == autoplay::Autoplayer::Result::LevelEnded;
    if (recorder) {
      if (!ended) recorder->StopRecording();
      // The recorder writes its file on the frame after the level's end.
      for (int i = 0; i < 10 && recorder && recorder->Recording(); ++i) world.tick(platform.frameSeconds());
    }
    std::string error;
    if (!o.screenshot.empty() && !platform.screenshot(o.screenshot, error)) eng::logError(error);
    eng::logInfo(ref ? ref->finalLine() : "autoplay: failed: the autoplayer was destroyed");
    return ended ? 0 : 1;
  };
  return platform.loop(frame, finish);
}

}  // namespace app
