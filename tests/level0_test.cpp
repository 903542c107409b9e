// Level 0 played from its opening cutscene to its end by the autoplayer's pointer gestures,
// with the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "autoplay/autoplayer.hpp"
#include "camera/pov.hpp"
#include "engine/content.hpp"
#include "engine/physics.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/render.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/guide.hpp"
#include "frontend/level_ui.hpp"
#include "engine/camera.hpp"
#include "state/recorder.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"
#include "util/utils.hpp"
#include "level_play.hpp"

using namespace eng;

using level_play::LevelRun;
using level_play::LinesStarting;

namespace {
LevelRun playLevel(const std::string& scene, level_play::Rounds rounds = {},
                   const std::string& from = "", const std::string& to = "") {
  return level_play::Play(scene, rounds, from, to);
}

// A world with the game's content, for Level 0 with no progress kept.
void setUpForFreshLevel0(World& w) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  setResourcesDir(app::contentRoot().string());
  w.fixedDeltaTime = 1.0 / 60.0;
  app::installGameContent(w, std::make_shared<ContentLibrary>(app::contentRoot(), "content"));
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

// Turned the other way round, through 90 rather than 270, the key opens the chest too.
TEST(Level0, TheKeyOpensTurnedEitherWay) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  LevelRun run = playLevel("Level0", {}, R"({"turn": "Key1", "index": 1})", R"({"turn": "Key1", "angle": 100})");
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(LinesStarting(run, "task completed: openkey").size(), 1u);
}

TEST(Level0, EveryHintReplaysAndLeavesTheLevelAsItWas) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  LevelRun run = playLevel("Level0", {.hints = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::HintsReplayed(run), (std::vector<std::string>{"sunduk", "setkey", "openkey", "spyglass"}));
}

TEST(Level0, LeftAndReopenedAfterEveryTaskItStillEnds) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  LevelRun run = playLevel("Level0", {.reopen = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(LinesStarting(run, "autoplay: reopened Level0 from its snapshot").size(), 3u)
      << "after sunduk, setkey and openkey; the last task ends the level";
  EXPECT_EQ(LinesStarting(run, "task completed: ").size(), 4u) << "no task is done twice";
  EXPECT_EQ(prefs().getInt("Level0.shard1", 0), 1);
  EXPECT_EQ(run.sceneAfter, "Title");
}

// The boat is reached by a tap on the sand, the one move of its kind in the level, so Level 0
// teaches it: its point of view has no marker to tap, and once the spyglass is picked the next
// thing to touch in the recorded solution is the sand (the camera turns before it are passed
// over), which the guide knows as a ground tap.
TEST(Level0, TheWayToTheBoatIsATapOnTheSand) {
  World w;
  setUpForFreshLevel0(w);
  ASSERT_TRUE(w.loadSceneNow("Level0"));
  for (int i = 0; i < 600 && !(game::Global::LevelUI && game::Global::LevelUI->inited); ++i) w.tick(0);
  ASSERT_TRUE(game::Global::Recorder);
  Node* boat = w.find("pointBoat");
  ASSERT_TRUE(boat);
  const Collider* marker = boat->get<Collider>();
  EXPECT_TRUE(!marker || !marker->enabled()) << "a marker would be tapped instead";
  const game::Recorder::Touch* next = game::Global::Recorder->FirstPress("spyglass");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->on, "Spyglass");
  Utils::FindChild(game::Global::Level.get(), "Spyglass")->setActive(false);  // as if picked
  next = game::Global::Recorder->FirstPress("spyglass");
  ASSERT_TRUE(next);
  EXPECT_EQ(game::Guide::KindOf(next->on), "ground") << next->on;
  game::Templates::SetLoader(nullptr);
}

TEST(LevelSandbox, EveryInteractionReachesTheScriptByGestures) {
  prefs().deleteAll();
  Utils::DeleteSaved("LevelSandbox");  // a failed run before may have left one
  LevelRun run = playLevel("LevelSandbox");
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  std::vector<std::string> reached;
  for (auto& l : run.log)
    if (l.rfind("sandbox: interaction ", 0) == 0) reached.push_back(l.substr(21, l.find(" at ") - 21));
  EXPECT_EQ(reached, (std::vector<std::string>{"Button Button", "Key Lock", "Slider Slider",
                                               "Dial Dial"}));
  EXPECT_EQ(prefs().getInt("LevelSandbox.shard1", 0), 1);
}

namespace {
// Level 0 from its start to the end of its opening cutscene, watched or skipped as soon as the
// skip button shows; what the level and the camera are like afterwards.
struct Opening {
  std::vector<game::Recorder::Tfm> state;
  Vec3 camPos{0.f};
  Quat camRot = identityQuat();
  bool subtitleInTheDark = false;  // a line showed while the screen was still fading in
  bool subtitleSeen = false;
  bool skipOffered = false;
  uint64_t frames = 0;  // when the state was taken: looping animations go on meanwhile
  int markersDuring = 0;  // walk-here markers shown in the cutscene's frames, at the most
  int markersAfter = 0;
};

// Walk-here markers drawn now: points of view with the marker's look on.
int markersShown(World& w) {
  int n = 0;
  for (game::POV* p : w.findAll<game::POV>()) {
    auto* r = p->node()->get<MeshRenderer>();
    n += r && r->enabled() && r->sharedMaterial->name == "PovMarker";
  }
  return n;
}

Opening playOpening(bool skip, uint64_t until = 0) {
  World w;
  setUpForFreshLevel0(w);
  Opening o;
  EXPECT_TRUE(w.loadSceneNow("Level0"));
  auto sub = [&] {
    Node* subs = w.find("Subs");
    Node* s = subs ? subs->findChild("Sub") : nullptr;
    return s && s->activeInHierarchy();
  };
  int i = 0;
  for (; i < 600 && !game::Cutscene::isPlaying; ++i) w.tick(0);
  EXPECT_TRUE(game::Cutscene::isPlaying) << "the opening plays";
  for (; i < 60 * 60 && game::Cutscene::isPlaying; ++i) {
    w.tick(0);
    game::LevelUI* ui = game::Global::LevelUI.get();
    if (ui && ui->fadingIn() && sub()) o.subtitleInTheDark = true;
    o.subtitleSeen = o.subtitleSeen || sub();
    if (game::Cutscene::isPlaying) o.markersDuring = std::max(o.markersDuring, markersShown(w));
    Node* button = ui ? Utils::FindChild(ui->node(), "SkipButton") : nullptr;
    if (button && button->activeSelf()) {
      o.skipOffered = true;
      if (skip) ui->ButtonSkip();
    }
  }
  EXPECT_FALSE(game::Cutscene::isPlaying);
  for (int k = 0; k < 120 || w.frame() < until; ++k) w.tick(0);
  o.frames = w.frame();
  o.markersAfter = markersShown(w);
  o.state = game::Global::Recorder->GetState();
  o.camPos = game::Global::Camera->node()->position();
  o.camRot = game::Global::Camera->node()->rotation();
  EXPECT_FALSE(sub()) << "no line is left on screen";
  game::Templates::SetLoader(nullptr);
  return o;
}
}  // namespace

// A skipped opening leaves the level exactly as a watched one; its lines wait for the picture.
TEST(Level0, ASkippedOpeningLeavesTheLevelAsAWatchedOne) {
  Opening watched = playOpening(false);
  Opening skipped = playOpening(true, watched.frames);
  ASSERT_EQ(skipped.frames, watched.frames);
  EXPECT_TRUE(watched.skipOffered && skipped.skipOffered) << "the skip button shows after a second";
  EXPECT_TRUE(watched.subtitleSeen);
  EXPECT_EQ(watched.markersDuring, 0) << "a walk-here marker in the cutscene";
  EXPECT_GT(watched.markersAfter, 0);
  EXPECT_EQ(skipped.markersAfter, watched.markersAfter);
  EXPECT_FALSE(watched.subtitleInTheDark) << "subtitles start after the fade-in";
  EXPECT_FALSE(skipped.subtitleSeen && skipped.subtitleInTheDark);
  ASSERT_EQ(watched.state.size(), skipped.state.size());
  for (size_t k = 0; k < watched.state.size(); ++k) {
    EXPECT_EQ(watched.state[k].name, skipped.state[k].name);
    EXPECT_TRUE(game::Recorder::SameState(watched.state[k], skipped.state[k])) << watched.state[k].name;
  }
  EXPECT_LT(glm::length(watched.camPos - skipped.camPos), 1e-4f);
  // The view settles by its own smoothing after the cutscene gives it back: a hair apart.
  EXPECT_LT(angleBetween(watched.camRot, skipped.camRot), 0.1f);
}

TEST(LevelSandbox, LeftAndReopenedAfterEveryTaskItStillEnds) {
  prefs().deleteAll();
  Utils::DeleteSaved("LevelSandbox");
  LevelRun run = playLevel("LevelSandbox", {.reopen = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(LinesStarting(run, "autoplay: reopened LevelSandbox from its snapshot").size(), 3u);
}
