#include "app/run.hpp"

#include <memory>

#include "app/content_setup.hpp"
#include "app/platform.hpp"
#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "frontend/locale.hpp"
#include "runtime/templates.hpp"

namespace app {

int run(const Options& o) {
  if (!o.dataDir.empty()) eng::setDataDir(o.dataDir);
  if (!o.lang.empty()) game::Locale::SetLanguage(o.lang);
  // Messages name content/ files: the packaged resources are a copy of that folder.
  eng::setResourcesDir(contentRoot().string());
  auto content = std::make_shared<eng::ContentLibrary>(contentRoot(), "content");
  if (o.checkContent) return checkContent(*content);

  eng::World world;
  installGameContent(world, content);
  // The template loader holds the library: let it go with this run, not at program exit.
  struct ForgetTemplates {
    ~ForgetTemplates() { game::Templates::SetLoader(nullptr); }
  } forgetTemplates;
  std::unique_ptr<Platform> platform = o.headless ? makeNullPlatform() : makeSdlPlatform(o);
  std::string error;
  if (!platform->init(world, error)) {
    eng::logError(error);
    return 1;
  }
  if (o.headless || o.fixedDt > 0) world.fixedDeltaTime = o.fixedDt > 0 ? o.fixedDt : 1.0 / 60.0;
  std::string scene = o.scene.empty() ? "Title" : o.scene;
  if (!world.loadSceneNow(scene)) return 1;
  long frames = o.frames >= 0 ? o.frames : (o.headless ? 600 : -1);
  for (long i = 0; frames < 0 || i < frames; ++i) {
    if (!platform->pumpEvents(world) || world.quitRequested()) break;
    world.tick(platform->frameSeconds());
    platform->present(world);
  }
  if (!o.screenshot.empty() && !platform->screenshot(o.screenshot, error)) {
    eng::logError(error);
    return 1;
  }
  return world.exitCode();
}

}  // namespace app
