/*
 * Points the engine's process-wide settings (data folder, preferences, resources, log) at one
 * world, then steps that world by hand. Callers start a scene, tick until it is set up or quiet,
 * and collect the warnings logged meanwhile.
 */
#include "soak/headless_game.hpp"

#include <algorithm>

#include "app/content_setup.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/level_ui.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"

namespace soak {

HeadlessGame::HeadlessGame(const std::string& dataDir, bool quiet) : quiet_(quiet) {
  eng::makeDirs(dataDir);
  eng::setDataDir(dataDir);
  eng::openPrefs(dataDir);
  eng::setResourcesDir(app::contentRoot().string());
  eng::setLogSink([this](eng::LogLevel l, const std::string& t) {
    if (l >= eng::LogLevel::Warn) problems_.push_back(t);
    if (!quiet_) std::fprintf(stderr, "%s\n", t.c_str());
  });
  lib_ = std::make_shared<eng::ContentLibrary>(app::contentRoot(), "content");
  world_ = std::make_unique<eng::World>();
  world_->fixedDeltaTime = 1.0 / 60.0;
  app::installGameContent(*world_, lib_);
}

HeadlessGame::~HeadlessGame() {
  // The world goes first, while the sink can still write to problems_; left to member order,
  // problems_, declared later, would be destroyed before it.
  world_.reset();
  game::Templates::SetLoader(nullptr);
  eng::clearResourceCache();
  eng::setLogSink(nullptr);
}

bool HeadlessGame::start(const std::string& scene) { return world_->loadSceneNow(scene); }

bool levelBusy() {
  return !game::Global::LevelUI || !game::Global::LevelUI->inited ||
         game::Global::LevelUI->freeze || game::Cutscene::isPlaying;
}

// One busy frame sets the count back to 0: 59 quiet frames and then a busy one start a wait for 60
// over again.
bool HeadlessGame::settle(int quietFrames, int maxFrames) {
  int quiet = 0;
  for (int i = 0; i < maxFrames && quiet < quietFrames; ++i) {
    world_->tick(0);
    quiet = levelBusy() ? 0 : quiet + 1;
  }
  return quiet >= quietFrames;
}

bool HeadlessGame::waitStarted(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    // Tested before the tick, so a level already set up costs no frame; the test after the loop
    // covers the last tick.
    if (game::Global::LevelUI && game::Global::LevelUI->inited) return true;
    world_->tick(0);
  }
  return game::Global::LevelUI && game::Global::LevelUI->inited;
}

std::vector<std::string> HeadlessGame::levels() const {
  std::vector<std::string> out;
  for (const std::string& s : lib_->scenes())
    if (s.rfind("Level", 0) == 0) out.push_back(s);
  // Plain text order: Level10 comes before Level2.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> HeadlessGame::takeProblems() {
  std::vector<std::string> out;
  out.swap(problems_);
  return out;
}

}  // namespace soak
