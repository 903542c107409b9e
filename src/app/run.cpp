#include "app/run.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay_run.hpp"
#include "app/content_setup.hpp"
#include "app/make_shapes.hpp"
#include "app/platform.hpp"
#include "app/preview.hpp"
#include "app/quit.hpp"
#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "frontend/locale.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"

namespace app {

namespace {
// The demo plays every level that has a walkthrough, in order, in a data folder of its own so
// the player's progress and saves stay untouched.
int runDemo(const Options& o, eng::World& world, Platform& platform,
            eng::ContentLibrary& content) {
  std::vector<std::string> levels;
  for (const std::string& name : content.list("Walkthroughs"))
    if (name.size() > 5 && name.rfind("Level", 0) == 0 &&
        name.find_first_not_of("0123456789", 5) == std::string::npos &&
        content.exists("Scenes/" + name + ".jsonc"))
      levels.push_back(name);
  std::sort(levels.begin(), levels.end(), [](const std::string& a, const std::string& b) {
    return std::make_pair(a.size(), a) < std::make_pair(b.size(), b);
  });
  if (levels.empty()) {
    eng::logError("demo: no level has a walkthrough");
    return 1;
  }
  for (const std::string& level : levels) {
    eng::logInfo("demo: playing " + level);
    if (!world.loadSceneNow(level)) return 1;
    if (int rc = runAutoplay(o, world, platform); rc != 0) return rc;
  }
  eng::logInfo("demo: " + std::to_string(levels.size()) + " level(s) played to their end");
  return 0;
}

std::string demoDataDir() {
  auto base = std::filesystem::temp_directory_path() / "papershards-demo";
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  std::filesystem::create_directories(base, ec);
  return base.string();
}
}  // namespace

// What a run holds, in the order it is made (and so undone in reverse). It lives on the heap
// and the frame loop's callbacks share it: the browser runs frames after run() has returned.
struct RunState {
  explicit RunState(const Options& opts) : o(opts) {}
  Options o;
  std::optional<FreshDataDir> freshData;
  std::shared_ptr<eng::ContentLibrary> content;
  eng::World world;
  // The template loader holds the library: let it go with this run, not at program exit.
  struct ForgetTemplates {
    ~ForgetTemplates() { game::Templates::SetLoader(nullptr); }
  } forgetTemplates;
  std::unique_ptr<Platform> platform;
};

int run(const Options& opts) {
  const Options& o = opts;
  if (!o.dataDir.empty())
    eng::setDataDir(o.dataDir);
  else if (o.demo)
    eng::setDataDir(demoDataDir());
  if (!o.lang.empty()) game::Locale::SetLanguage(o.lang);
  // Messages name content/ files: the packaged resources are a copy of that folder.
  eng::setResourcesDir(contentRoot().string());
  if (!o.authoringDir.empty()) eng::setAuthoringDir(o.authoringDir);
  auto r = std::make_shared<RunState>(o);
  if ((o.makePreview || o.makeShapes) && o.dataDir.empty()) r->freshData.emplace();
  r->content = std::make_shared<eng::ContentLibrary>(contentRoot(), "content");
  if (o.checkContent) return checkContent(r->content);
  game::Global::quick = o.quick;
  // A run killed while writing a snapshot or the preferences left its temporary file behind.
  eng::removeWriteLeftovers(eng::dataDir());

  eng::World& world = r->world;
  if (std::optional<uint32_t> seed = runSeed(o)) world.ensureService<eng::Random>().seed(*seed);
  installGameContent(world, r->content);
  // Before the platform, so the window's own signal handling leaves these to us.
  installQuitSignals();
  r->platform = makePlatform(o);
  Platform& platform = *r->platform;
  std::string error;
  if (!platform.init(world, error)) {
    eng::logError(error);
    return 1;
  }
  // Runs without a player's clock (headless, offscreen pictures) step by fixed frames, so they
  // repeat exactly.
  if (o.headless || o.offscreen || o.makePreview || o.makeShapes || o.fixedDt > 0)
    world.fixedDeltaTime = o.fixedDt > 0 ? o.fixedDt : 1.0 / 60.0;
  if (o.demo) return runDemo(o, world, platform, *r->content);
  std::string scene = o.scene.empty() ? "Title" : o.scene;
  if (!world.loadSceneNow(scene)) return 1;
  if (o.makePreview) return makePreview(world, platform, scene);
  if (o.makeShapes) return makeShapes(world, platform, scene);
  if (o.autoplay) return runAutoplay(r->o, world, platform, r);
  long frames = o.frames >= 0 ? o.frames : (o.headless ? 600 : -1);
  auto frame = [r, frames, done = 0L]() mutable {
    Platform& p = *r->platform;
    while (frames < 0 || done < frames) {
      if (!p.pumpEvents(r->world) || r->world.quitRequested() || quitSignalled()) {
        // Every way out keeps the player's place; a --frames run that simply ran out is a tool run.
        finishBeforeQuit(r->world);
        return false;
      }
      if (p.hidden()) {
        p.waitWhileHidden();
        p.frameSeconds();  // the time away is no frame time
        continue;
      }
      r->world.tick(p.frameSeconds());
      p.present(r->world);
      ++done;
      return true;
    }
    return false;
  };
  auto finish = [r] {
    std::string err;
    if (!r->o.screenshot.empty() && !r->platform->screenshot(r->o.screenshot, err)) {
      eng::logError(err);
      return 1;
    }
    return r->world.exitCode();
  };
  return platform.loop(frame, finish);
}

}  // namespace app
