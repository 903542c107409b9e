#include "app/preview.hpp"

#include "app/platform.hpp"
#include "engine/camera.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace app {

namespace {
// A start-up longer than this (a minute at 60 frames a second) is taken as stuck.
constexpr long kMaxStartFrames = 3600;
constexpr long kMaxCaptureFrames = 30;
}  // namespace

int makePreview(eng::World& w, Platform& platform, const std::string& scene) {
  auto frame = [&] {
    if (!platform.pumpEvents(w)) return false;
    w.tick(platform.frameSeconds());
    platform.present(w);
    return !w.quitRequested();
  };
  // The start-up runs as tracked routines from the first frames on; the view is the start view
  // once none is left.
  long n = 0;
  for (; n < kMaxStartFrames; ++n) {
    if (!frame()) {
      eng::logError("no preview: the run ended while '" + scene + "' was starting");
      return 1;
    }
    if (n >= 2 && game::CP::CheckCoroutines()) break;
  }
  if (n == kMaxStartFrames) {
    eng::logError("no preview: '" + scene + "' was still starting after " +
                  std::to_string(kMaxStartFrames) + " frames (" + std::to_string(game::CP::Count()) +
                  " tracked routines running)");
    return 1;
  }
  // Scenes without a level start-up have not named their main camera.
  if (!game::Global::Camera) game::Global::Camera = eng::Camera::main(w);
  bool written = false;
  auto routine = w.startRoutine(nullptr, Utils::CreateThumbnail(scene + "/preview.png", &written));
  for (long i = 0; i < kMaxCaptureFrames && routine && !routine->done; ++i)
    if (!frame()) break;
  return written ? 0 : 1;
}

}  // namespace app
