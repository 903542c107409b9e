// Level 4 played from its opening cutscene to its end by the autoplayer's pointer gestures,
// with the shipped content: plain, with a hint at every task, and left and reopened after
// every task.
#include <gtest/gtest.h>

#include <memory>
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
const std::vector<std::string> kTasks{
    "enter",      "leftcor",    "leftroom", "leftrays",  "leftsunduk",   "rightpiece",
    "rightcor",   "rightroom",  "rightrays1", "rightrays2", "origami",   "cavesunduk",
    "forwardpiece", "forwardcor", "water",  "forward1",  "forward2",     "endpuzzle"};

struct LevelRun {
  autoplay::Autoplayer::Result result = autoplay::Autoplayer::Result::Running;
  std::string finalLine, sceneAfter;
  std::vector<std::string> log;
  std::vector<std::string> starting(const std::string& head) const {
    std::vector<std::string> out;
    for (auto& l : log)
      if (l.rfind(head, 0) == 0) out.push_back(l.substr(head.size()));
    return out;
  }
};

LevelRun play(bool hints, bool reopen) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level4");
  setResourcesDir(app::contentRoot().string());
  auto lib = std::make_shared<ContentLibrary>(app::contentRoot(), "content");
  World w;
  w.fixedDeltaTime = 1.0 / 60.0;
  app::installGameContent(w, lib);
  LevelRun run;
  auto old = setLogSink([&](LogLevel, const std::string& l) { run.log.push_back(l); });
  EXPECT_TRUE(w.loadSceneNow("Level4"));
  ContentErrors errors;
  auto wt = autoplay::loadWalkthrough(*lib, "Level4", errors);
  EXPECT_TRUE(wt);
  if (wt) {
    Ref<autoplay::Autoplayer> ap(autoplay::Autoplayer::Start(w, wt));
    ap->hints = hints;
    ap->reopen = reopen;
    for (int i = 0; i < 60 * 3600 && ap && ap->running(); ++i) w.tick(0);
    if (ap) {
      run.result = ap->result();
      run.finalLine = ap->finalLine();
    }
  }
  run.sceneAfter = w.sceneName();
  setLogSink(old);
  game::Templates::SetLoader(nullptr);
  return run;
}
}  // namespace

TEST(Level4, PlaysThroughItsWalkthroughByGestures) {
  LevelRun run = play(false, false);
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(run.starting("task completed: "), kTasks);
  for (const char* shard : {"Level4.shard1", "Level4.shard2", "Level4.shard3"})
    EXPECT_EQ(prefs().getInt(shard, 0), 1) << shard;
  EXPECT_EQ(run.starting("level ended: "), std::vector<std::string>{"Level4"});
  EXPECT_EQ(prefs().getInt("level", 0), 5) << "level 5 is open";
  EXPECT_EQ(run.sceneAfter, "Title");
}

TEST(Level4, EveryHintReplaysAndLeavesTheLevelAsItWas) {
  LevelRun run = play(true, false);
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  std::vector<std::string> replayed;
  for (const std::string& l : run.starting("autoplay: hint for task '"))
    if (l.find("replayed; the level is as it was") != std::string::npos)
      replayed.push_back(l.substr(0, l.find('\'')));
  EXPECT_EQ(replayed, kTasks);
}

TEST(Level4, LeftAndReopenedAfterEveryTaskItStillEnds) {
  LevelRun run = play(false, true);
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(run.starting("autoplay: reopened Level4 from its snapshot").size(), kTasks.size() - 1);
  EXPECT_EQ(run.starting("task completed: "), kTasks) << "no task is done twice";
  EXPECT_EQ(run.sceneAfter, "Title");
}
