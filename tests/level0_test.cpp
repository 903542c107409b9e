// Level 0 played from its opening cutscene to its end by the autoplayer's pointer gestures,
// with the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "autoplay/autoplayer.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"
#include "util/utils.hpp"

using namespace eng;

namespace {
struct LevelRun {
  autoplay::Autoplayer::Result result = autoplay::Autoplayer::Result::Running;
  std::string finalLine;
  std::vector<std::string> log;
  std::string sceneAfter;
};

struct Rounds {
  bool hints = false, reopen = false;
};

LevelRun playLevel(const std::string& scene, Rounds rounds = {}) {
  setResourcesDir(app::contentRoot().string());
  auto lib = std::make_shared<ContentLibrary>(app::contentRoot(), "content");
  World w;
  w.fixedDeltaTime = 1.0 / 60.0;
  app::installGameContent(w, lib);
  LevelRun run;
  auto old = setLogSink([&](LogLevel, const std::string& l) { run.log.push_back(l); });
  EXPECT_TRUE(w.loadSceneNow(scene));
  ContentErrors errors;
  auto wt = autoplay::loadWalkthrough(*lib, scene, errors);
  EXPECT_TRUE(wt);
  if (wt) {
    autoplay::Autoplayer* ap = autoplay::Autoplayer::Start(w, wt);
    ap->hints = rounds.hints;
    ap->reopen = rounds.reopen;
    Ref<autoplay::Autoplayer> ref(ap);
    for (int i = 0; i < 60 * 600 && ref && ref->running(); ++i) w.tick(0);
    if (ref) {
      run.result = ref->result();
      run.finalLine = ref->finalLine();
    }
  }
  run.sceneAfter = w.sceneName();
  setLogSink(old);
  game::Templates::SetLoader(nullptr);
  return run;
}
}  // namespace

TEST(Level0, PlaysThroughItsWalkthroughByGestures) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  LevelRun run = playLevel("Level0");
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;

  std::vector<std::string> tasks;
  for (auto& l : run.log)
    if (l.rfind("task completed: ", 0) == 0) tasks.push_back(l.substr(16));
  EXPECT_EQ(tasks, (std::vector<std::string>{"sunduk", "setkey", "openkey", "spyglass"}));
  EXPECT_EQ(prefs().getInt("Level0.shard1", 0), 1) << "the shard was picked";
  EXPECT_EQ(prefs().getInt("level", 0), 1) << "level 1 is open";
  EXPECT_EQ(game::Global::curlevel, 1);
  EXPECT_EQ(run.sceneAfter, "Title");
  auto first = std::find(run.log.begin(), run.log.end(), "trigger set: FirstLaunch");
  EXPECT_NE(first, run.log.end()) << "the opening ran";
}

std::vector<std::string> linesStarting(const LevelRun& run, const std::string& head) {
  std::vector<std::string> out;
  for (auto& l : run.log)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

TEST(Level0, EveryHintReplaysAndLeavesTheLevelAsItWas) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  LevelRun run = playLevel("Level0", {.hints = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  std::vector<std::string> replayed;
  for (auto& l : linesStarting(run, "autoplay: hint for task '"))
    if (l.find("replayed; the level is as it was") != std::string::npos) replayed.push_back(l.substr(25, l.find('\'', 25) - 25));
  EXPECT_EQ(replayed, (std::vector<std::string>{"sunduk", "setkey", "openkey", "spyglass"}));
}

TEST(Level0, LeftAndReopenedAfterEveryTaskItStillEnds) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  LevelRun run = playLevel("Level0", {.reopen = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(linesStarting(run, "autoplay: reopened Level0 from its snapshot").size(), 3u)
      << "after sunduk, setkey and openkey; the last task ends the level";
  EXPECT_EQ(linesStarting(run, "task completed: ").size(), 4u) << "no task is done twice";
  EXPECT_EQ(prefs().getInt("Level0.shard1", 0), 1);
  EXPECT_EQ(run.sceneAfter, "Title");
}

TEST(LevelSandbox, EveryInteractionReachesTheScriptByGestures) {
  prefs().deleteAll();
  LevelRun run = playLevel("LevelSandbox");
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  std::vector<std::string> reached;
  for (auto& l : run.log)
    if (l.rfind("sandbox: interaction ", 0) == 0) reached.push_back(l.substr(21, l.find(" at ") - 21));
  EXPECT_EQ(reached, (std::vector<std::string>{"Button Button", "Key Lock", "Slider Slider",
                                               "Dial Dial"}));
  EXPECT_EQ(prefs().getInt("LevelSandbox.shard1", 0), 1);
}
