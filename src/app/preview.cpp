#include "app/preview.hpp"

#include <filesystem>
#include <stdlib.h>

#include "app/platform.hpp"
#include "app/quit.hpp"
#include "engine/files.hpp"
#include "engine/camera.hpp"
#include "engine/log.hpp"
#include "frontend/cutscene.hpp"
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

FreshDataDir::FreshDataDir() {
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "papershards-preview-XXXXXX").string();
  if (::mkdtemp(tmpl.data())) {
    path_ = tmpl;
    eng::setDataDir(path_);
  } else {
    eng::logWarn("preview: no fresh data folder, saved progress may show");
  }
}

FreshDataDir::~FreshDataDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

int makePreview(eng::World& w, Platform& platform, const std::string& scene) {
  auto frame = [&] {
    if (!platform.pumpEvents(w)) return false;
    w.tick(platform.frameSeconds());
    platform.present(w);
    return !w.quitRequested() && !quitSignalled();
  };
  // The level start-up removes its "Waiter" once done, and what it starts runs as tracked
  // routines; an opening cutscene puts the camera back at the start view when it ends. The
  // first frame with none of these shows the start view. (A level may begin something tracked
  // of its own right after, such as a test level completing its task.)
  long n = 0;
  for (; n < kMaxStartFrames; ++n) {
    if (!frame()) {
      eng::logError("no preview: the run ended while '" + scene + "' was starting");
      return 1;
    }
    if (n >= 2 && game::CP::CheckCoroutines() && w.findWithTag("Waiter").empty() &&
        !game::Cutscene::isPlaying)
      break;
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
