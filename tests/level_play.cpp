/*
 * Runs shipped levels without a screen, in two ways. Play drives a whole scene with its
 * walkthrough and gathers the log, the result and the last scene name, which the list functions
 * then filter by line prefix. LevelWorld reports single interactions instead, and its start() has
 * to succeed before its other methods are used. Both point the process-wide resources folder at
 * the content root and clear the shared template loader when they finish.
 */
#include "level_play.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/content_setup.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "levels/level_script.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "runtime/templates.hpp"

namespace level_play {

LevelRun Play(const std::string& scene, Rounds rounds, const std::string& from,
              const std::string& to, int minutes) {
  eng::setResourcesDir(app::contentRoot().string());
  auto lib = std::make_shared<eng::ContentLibrary>(app::contentRoot(), "content");
  if (!from.empty()) {
    const std::string file = "Walkthroughs/" + scene + ".jsonc";
    // A missing walkthrough file reads as empty text, so the search below fails and the
    // expectation reports `from`.
    std::string text = lib->text(file).value_or("");
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Replaces the first match only, and in the library's copy, so it has to come before
    // loadWalkthrough reads it.
    if (at != std::string::npos) lib->setFile(file, text.replace(at, from.size(), to));
  }
  eng::World w;
  w.fixedDeltaTime = 1.0 / 60.0;
  app::installGameContent(w, lib);
  LevelRun run;
  // The sink writes into the local `run`, so the old one must be back in place before Play
  // returns.
  auto old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { run.log.push_back(l); });
  EXPECT_TRUE(w.loadSceneNow(scene));
  eng::ContentErrors errors;
  auto wt = autoplay::loadWalkthrough(*lib, scene, errors);
  EXPECT_TRUE(wt);
  if (wt) {
    autoplay::Autoplayer* ap = autoplay::Autoplayer::Start(w, wt);
    ap->hints = rounds.hints;
    ap->reopen = rounds.reopen;
    eng::Ref<autoplay::Autoplayer> ref(ap);
    // One tick is 1/60 s, so 10 minutes allow 36000 ticks. If the autoplayer goes away, the result
    // stays Running.
    for (int i = 0; i < 60 * 60 * minutes && ref && ref->running(); ++i) w.tick(0);
    if (ref) {
      run.result = ref->result();
      run.finalLine = ref->finalLine();
    }
  }
  run.sceneAfter = w.sceneName();
  eng::setLogSink(old);
  game::Templates::SetLoader(nullptr);
  return run;
}

std::vector<std::string> LinesStarting(const LevelRun& run, const std::string& head) {
  std::vector<std::string> out;
  // rfind from position 0 can match only at the line's start.
  for (auto& l : run.log)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

std::vector<std::string> TasksCompleted(const LevelRun& run) {
  std::vector<std::string> out;
  // The head is 16 characters long, so "task completed: door" gives "door".
  for (auto& l : LinesStarting(run, "task completed: ")) out.push_back(l.substr(16));
  return out;
}

std::vector<std::string> HintsReplayed(const LevelRun& run) {
  const std::string head = "autoplay: hint for task '";
  std::vector<std::string> out;
  // The task's name runs from the end of the head to the next quote.
  for (auto& l : LinesStarting(run, head))
    if (l.find("replayed; the level is as it was") != std::string::npos)
      out.push_back(l.substr(head.size(), l.find('\'', head.size()) - head.size()));
  return out;
}

LevelWorld::LevelWorld(std::string scene, double frameSeconds) : scene_(std::move(scene)) {
  eng::setResourcesDir(app::contentRoot().string());
  app::installGameContent(w, std::make_shared<eng::ContentLibrary>(app::contentRoot(), "content"));
  w.fixedDeltaTime = frameSeconds;
}

LevelWorld::~LevelWorld() { game::Templates::SetLoader(nullptr); }

bool LevelWorld::start() {
  if (!w.loadSceneNow(scene_)) return false;
  // Gives up after 400 ticks, about 13 s at the default step.
  for (int i = 0; i < 400; ++i) {
    w.tick(0);
    if (game::Global::LevelUI && game::Global::LevelUI->inited) return true;
  }
  return false;
}

void LevelWorld::settle() {
  // Also stops after 3000 ticks, without reporting that the level is still busy.
  for (int i = 0; i < 3000 && (!game::CP::CheckCoroutines() || game::level::Busy()); ++i) w.tick(0);
}

game::LevelScript& LevelWorld::script() {
  return *dynamic_cast<game::LevelScript*>(game::Global::Process.get());
}

eng::Node* LevelWorld::at(const std::string& name) { return script().BN(name); }

void LevelWorld::interact(eng::Node* t1, eng::Node* t2) {
  script().startRoutine(script().Interaction(t1, t2));
  // The routine first runs in this tick; without it settle could find the level idle and return at
  // once.
  w.tick(0);
  settle();
  // A task completes in the first quiet frame.
  for (int i = 0; i < 3; ++i) w.tick(0);
}

bool LevelWorld::done(const std::string& task) {
  // An unknown key gives false, just like an unfinished task.
  for (auto& t : script().Tasks)
    if (t.key == task) return t.value;
  return false;
}

}  // namespace level_play
