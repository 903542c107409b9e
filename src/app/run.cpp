#include "app/run.hpp"

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace app {

int run(const Options& o) {
  eng::World world;
  world.fixedDeltaTime = o.fixedDt > 0 ? o.fixedDt : 1.0 / 60.0;
  std::string scene = o.scene.empty() ? "Title" : o.scene;
  if (!world.loadSceneNow(scene)) return 1;
  long frames = o.frames >= 0 ? o.frames : 600;
  for (long i = 0; i < frames && !world.quitRequested(); ++i) world.tick(0);
  return world.exitCode();
}

}  // namespace app
