// The level start-up, the registry it fills and the template cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "engine/audio.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/types.hpp"
#include "levels/level_script.hpp"
#include "runtime/cp.hpp"
#include "runtime/level_scripts.hpp"
#include "runtime/process.hpp"
#include "runtime_fixture.hpp"

using namespace testlevel;

namespace {
// Runs the level start-up, mostly on scenes that LevelWorld builds in memory and once on the
// content folder, and checks which globals it fills and in which frame. A scene named after a
// registered script gets that script on its main camera; Init is called, tracked routines are
// waited for, and then First is called. StartupProbe notes these calls in g_events, which sits
// outside the script because the start-up creates the script itself. The list outlives a test, so
// one that compares it must clear it first. The remaining tests cover template caching, clip names
// and a template that fails to load.
std::vector<std::string> g_events;

// Records when the start-up calls it, and makes Init last three frames through a tracked wait.
struct StartupProbe : ComponentT<StartupProbe, LevelScript> {
  // The suffix " ui" appears once the level UI is inited, so an entry without it proves that the
  // step came earlier.
  std::string at() const {
    return " f" + std::to_string(world()->frame()) + " cp" + std::to_string(CP::Count()) +
           (Global::LevelUI && Global::LevelUI->inited ? " ui" : "");
  }
  void Init() override {
    g_events.push_back("init" + at());
    // Init cannot wait itself, so it starts a tracked routine that the start-up has to wait for.
    // The lambda takes its pointers as parameters because the lambda object is gone before the
    // wait ends.
    CP::StartCoroutine2(this, [](std::vector<std::string>* ev, World* w) -> Routine {
      co_await waitSeconds(0.75);
      ev->push_back("tracked end f" + std::to_string(w->frame()));
    }(&g_events, world()));
  }
  void First() override { g_events.push_back("first" + at()); }
};
// Registers the type by name, which is how loading the scene "StartupProbe" finds it.
PAPER_REGISTER(StartupProbe) { t.base("LevelScript"); }
}  // namespace

TEST(Startup, RunsItsStepsInOrderAndWaitsForTrackedRoutines) {
  g_events.clear();
  LevelWorld lw;
  World& w = lw.w;
  ASSERT_TRUE(w.loadSceneNow("StartupProbe"));
  w.tick(0);  // frame 1: steps 1-13; the first fly has already ended
  EXPECT_EQ(g_events, (std::vector<std::string>{"init f1 cp0"}));
  EXPECT_EQ(CP::Count(), 1u) << "Init's routine is tracked";
  ASSERT_TRUE(Global::Process);
  EXPECT_NE(dynamic_cast<StartupProbe*>(Global::Process.get()), nullptr);
  EXPECT_EQ(Global::Process->node(), Global::CC->node()) << "the script sits on the main camera";
  EXPECT_TRUE(Global::Level && Global::Points && Global::Effects && Global::Subs && Global::UI);
  EXPECT_TRUE(Global::Inventory && Global::Recorder && Global::LevelSaver && Global::Container);
  ASSERT_TRUE(Global::LevelUI);
  EXPECT_EQ(Global::LevelUI->node()->name, "CameraUI");
  Node* fade = Global::LevelUI->node()->findChild("Fade");
  EXPECT_TRUE(fade->activeSelf());
  EXPECT_TRUE(fade->get<Image>()->raycastTarget) << "input held off";
  EXPECT_EQ(Global::CC->gb.get(), Global::UI->findChild("BackButton")->get<Button>());
  EXPECT_FALSE(Global::CC->first) << "the first fly jumps at once";
  EXPECT_EQ(Global::CC->node()->position(), w.find("pointStart")->position());
  EXPECT_EQ(w.targetFrameRate, 60);
  EXPECT_EQ(w.findWithTag("Waiter").size(), 1u);

  // The 0.75 s wait began in frame 1 and ends in frame 4, but the start-up goes on in frame 5, the
  // first to find the list empty.
  for (int f = 2; f <= 4; ++f) w.tick(0);
  EXPECT_FALSE(Global::LevelUI->inited) << "nothing after the wait runs while Init's routine does";
  EXPECT_FALSE(Global::Process->GetTrigger("FirstLaunch"));

  w.tick(0);  // frame 5: the first frame with an empty list
  EXPECT_EQ(g_events, (std::vector<std::string>{"init f1 cp0", "tracked end f4", "first f5 cp0"}))
      << "DoFirst runs after the wait and before the level UI starts";
  EXPECT_TRUE(Global::LevelUI->inited);
  EXPECT_TRUE(Global::Process->GetTrigger("FirstLaunch"));
  // The scene is built with antiAliasing on, so false here shows that the start-up switched it
  // off.
  EXPECT_FALSE(Global::FXAA->antiAliasing);
  EXPECT_TRUE(w.findWithTag("Waiter").empty()) << "the waiter goes at the end of the start-up";
  EXPECT_EQ(Global::CC->runningRoutines(), 1) << "one frame's wait is left";
  EXPECT_FALSE(fade->get<Image>()->raycastTarget) << "the level UI lets go of input";
  EXPECT_FLOAT_EQ(fade->get<Image>()->color.a, 1 - 0.25f / 2) << "fading in, from this frame";
  w.tick(0);
  EXPECT_EQ(Global::CC->runningRoutines(), 0);
  // Frame 5 counted as the first 0.25 s of the fade. The tick above and these seven bring it to
  // 2.25 s, one frame past the two seconds.
  for (int i = 0; i < 7; ++i) w.tick(0);
  EXPECT_FALSE(fade->activeSelf()) << "clear after two seconds";
  EXPECT_FALSE(Global::LevelUI->freeze) << "the fade-in is untracked";
}

TEST(Startup, ReusesAnExistingWaiterAndTheSoundManagerAcrossLevels) {
  LevelWorld lw;
  World& w = lw.w;
  ASSERT_TRUE(lw.startLevel("StartupProbe"));
  Ref<Sound> first = Global::Sound;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->node()->name, "Sound");

  // A waiter left in the scene: none is added, and it is gone at the end.
  w.sceneLoader = [](World& wd, const std::string&) {
    buildLevelScene(wd);
    auto waiter = Node::create("OldWaiter");
    waiter->tag = "Waiter";
    wd.adopt(std::move(waiter));
    return true;
  };
  ASSERT_TRUE(w.loadSceneNow("StartupProbe"));
  w.tick(0);
  ASSERT_EQ(w.findWithTag("Waiter").size(), 1u);
  EXPECT_EQ(w.findWithTag("Waiter")[0]->name, "OldWaiter");
  // Stops in the very frame the UI is inited, so the waiter has to be gone by then.
  for (int i = 0; i < 10 && !Global::LevelUI->inited; ++i) w.tick(0);
  EXPECT_TRUE(w.findWithTag("Waiter").empty());
  EXPECT_EQ(Global::Sound.get(), first.get()) << "the manager lives for the run";
  EXPECT_EQ(w.findAll<Sound>(true).size(), 1u);
  EXPECT_EQ(lw.loads["prefabs/Sound"], 1);
  // Just the first level loaded it; the second scene brought its own waiter.
  EXPECT_EQ(lw.loads["Prefabs/Waiter"], 1);
}

TEST(Startup, SceneWithoutItsLevelScriptStillStarts) {
  LevelWorld lw;
  EXPECT_EQ(MakeLevelScript("Level99"), nullptr);
  EXPECT_EQ(MakeLevelScript("Container"), nullptr) << "a registered type that is no level script";
  EXPECT_NE(MakeLevelScript("LevelTest"), nullptr);
  ASSERT_TRUE(lw.startLevel("Level99"));
  // Although no script matches the name, Process is still set and still gets its FirstLaunch
  // trigger.
  ASSERT_TRUE(Global::Process);
  EXPECT_TRUE(Global::Process->GetTrigger("FirstLaunch"));
}

TEST(Startup, LevelTestWaitsForItsSlideThenEnds) {
  LevelWorld lw;
  World& w = lw.w;
  // Set beforehand, so the check after the menu load can tell an untouched value from a reset one.
  Global::curlevel = 3;
  ASSERT_TRUE(lw.startLevel("LevelTest"));
  Node* box = Global::Level->findChild("Box");
  EXPECT_FLOAT_EQ(box->localPosition().y, 1.f) << "the start-up waited for the slide";
  // Held as a Ref because the image goes with its scene; the loop tests it before each read.
  Ref<Image> fade = Global::LevelUI->node()->findChild("Fade")->get<Image>();
  Color last{0.f};
  int frames = 0;
  while (w.sceneName() != "Title" && frames < 40) {
    // Sampled before the tick, so after the loop it holds the colour from the end of the last
    // frame before the menu loaded.
    if (fade) last = fade->color;
    w.tick(0);
    ++frames;
  }
  EXPECT_EQ(last, Color(0, 0, 0, 1)) << "black before the menu loads";
  ASSERT_EQ(w.sceneName(), "Title");
  // 2 s at 0.25 s per frame is 8 frames.
  EXPECT_GE(frames, 8) << "two seconds of fade before the menu loads";
  EXPECT_TRUE(Global::gotolevel);
  EXPECT_EQ(Global::curlevel, 3) << "a scene without a level number opens nothing";
  EXPECT_FALSE(eng::prefs().hasKey("level"));
}

TEST(Container, CachesLoadedTemplatesButNotMissingOnes) {
  LevelWorld lw;
  Node* n = lw.w.adopt(Node::create("Cam"));
  auto* c = n->add<Container>();
  const Node* a = c->Get("CameraUI");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(c->Get("CameraUI"), a);
  // Get puts "Prefabs/" in front of the name, and the second call came from the cache.
  EXPECT_EQ(lw.loads["Prefabs/CameraUI"], 1);
  EXPECT_EQ(c->Get("LanternGlow"), nullptr);
  EXPECT_EQ(c->Get("LanternGlow"), nullptr);
  EXPECT_EQ(lw.loads["Prefabs/LanternGlow"], 2) << "a missing template is looked for again";
  // Just CameraUI was kept; the failed lookups left no entry.
  EXPECT_EQ(c->cached(), 1u);
}

TEST(Startup, ClipNames) {
  EXPECT_EQ(CameraController::AmbientClip("Level4"), "level4");
  EXPECT_EQ(CameraController::AmbientClip("Level10"), "level10");
  EXPECT_EQ(CameraController::MusicClip(3), "bgm3");
}

TEST(Startup, ABrokenTemplateIsReportedAndTheLevelStillStarts) {
  LevelWorld lw;
  // Replaces the loader LevelWorld installed, so the waiter throws while the other templates still
  // load.
  Templates::SetLoader([](const std::string& path) -> std::unique_ptr<Node> {
    if (path == "Prefabs/Waiter") throw FieldError("Waiter.jsonc: line 3: expected a number");
    return makeTemplate(path);
  });
  std::vector<std::string> errors;
  LogSink old = setLogSink([&](LogLevel l, const std::string& t) {
    if (l == LogLevel::Error) errors.push_back(t);
  });
  bool started = lw.startLevel("StartupProbe");
  // Restored before the first ASSERT: a failed one leaves the test at once, and the sink would
  // then still refer to the local errors list.
  setLogSink(old);
  EXPECT_TRUE(started);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("Prefabs/Waiter"), std::string::npos);
  EXPECT_NE(errors[0].find("line 3"), std::string::npos);
}

TEST(Startup, TheLevelTestSceneFromContentPlaysToItsEnd) {
  World w;
  w.fixedDeltaTime = 0.25;
  auto lib = std::make_shared<ContentLibrary>(std::filesystem::path(PAPER_SOURCE_DIR) / "content",
                                              "content");
  app::installGameContent(w, lib);
  ASSERT_TRUE(w.loadSceneNow("LevelTest"));
  std::string requested;
  auto loader = w.sceneLoader;
  // Wrapped after the level has loaded. Title is noted and answered with true without building a
  // scene, so the level's globals can still be read below; other names go to the real loader.
  w.sceneLoader = [&](World& wd, const std::string& n) {
    requested = n;
    return n == "Title" ? true : loader(wd, n);
  };
  // Gives up after 60 frames, 15 s of game time, and the check below then fails on an empty name.
  for (int i = 0; i < 60 && requested.empty(); ++i) w.tick(0);
  EXPECT_EQ(requested, "Title");
  EXPECT_TRUE(Global::gotolevel);
  EXPECT_EQ(Global::Sound->node()->getAll<AudioSource>().size(), 8u);
  // There is no LevelWorld here to clear the loader in its destructor, so it is done by hand
  // before the next test.
  Templates::SetLoader(nullptr);
}
