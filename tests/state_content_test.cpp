// Snapshot and hints on the shipped Level 0: a solution recorded from its walkthrough, every
// task's hint replayed, and a save that reloads to the same scene.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/content_setup.hpp"
#include "autoplay/autoplayer.hpp"
#include "camera/camera_controller.hpp"
#include "engine/camera.hpp"
#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/level_ui.hpp"
#include "objects/inventory.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "runtime/templates.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"
#include "temp_dir.hpp"
#include "util/utils.hpp"

using namespace eng;
using namespace game;

namespace {

std::string describe(Node* root) {
  std::ostringstream s;
  if (!root) return "none";
  root->visit([&](Node& n) {
    Vec3 p = n.localPosition(), sc = n.localScale();
    Quat q = n.localRotation();
    if (q.w < 0) q = -q;  // q and -q are the same orientation
    // A turn rebuilt from its angle may differ in the last bits: compare to 5 decimals.
    for (int k = 0; k < 4; ++k) q[k] = std::round(q[k] * 1e5f) / 1e5f + 0.f;
    s << n.name << "<" << (n.parent() ? n.parent()->name : "") << " " << p.x << "," << p.y << ","
      << p.z << " " << q.w << "," << q.x << "," << q.y << "," << q.z << " " << sc.x << "," << sc.y
      << "," << sc.z << " a" << n.activeSelf() << " l" << n.layer << "\n";
  });
  return s.str();
}

std::vector<std::string> lines(const std::string& t) {
  std::vector<std::string> out;
  std::istringstream in(t);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The lines of `after` for the nodes that did not move between `before` and `later` (looping
// animations keep some objects moving) must equal those of `before`.
void expectStillNodesKept(const std::string& before, const std::string& later,
                          const std::string& after) {
  auto b = lines(before), l = lines(later), a = lines(after);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(l.size(), b.size());
  int still = 0;
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i] == l[i]) {
      EXPECT_EQ(a[i], b[i]);
      ++still;
    }
  EXPECT_GT(still, 30);
}

struct ContentLevel {
  std::shared_ptr<ContentLibrary> lib;
  World w;
  std::vector<std::string> errors;
  LogSink old;
  std::string oldAuth = authoringDir();
  explicit ContentLevel(const std::string& authoring) {
    setResourcesDir(app::contentRoot().string());
    setAuthoringDir(authoring);
    lib = std::make_shared<ContentLibrary>(app::contentRoot(), "content");
    w.fixedDeltaTime = 1.0 / 60.0;
    app::installGameContent(w, lib);
    old = setLogSink([this](LogLevel l, const std::string& t) {
      if (l != LogLevel::Info && (t.rfind("save:", 0) == 0 || t.rfind("recorder:", 0) == 0))
        errors.push_back(t);
    });
  }
  ~ContentLevel() {
    setLogSink(old);
    setAuthoringDir(oldAuth);
    clearResourceCache();
    Templates::SetLoader(nullptr);
  }
  bool start(const std::string& scene) { return w.loadSceneNow(scene) && settle(); }
  // Until the opening cutscene is over and the level has been quiet for a second.
  bool settle() {
    int quiet = 0;
    for (int i = 0; i < 60 * 60 && quiet < 60; ++i) {
      w.tick(0);
      bool busy = !Global::LevelUI || !Global::LevelUI->inited || Global::LevelUI->freeze ||
                  Cutscene::isPlaying;
      quiet = busy ? 0 : quiet + 1;
    }
    return quiet >= 60;
  }
};

// Plays Level 0 by its walkthrough until two tasks are done, then lets it settle.
bool playHalfway(ContentLevel& c) {
  if (!c.w.loadSceneNow("Level0")) return false;
  ContentErrors errors;
  auto wt = autoplay::loadWalkthrough(*c.lib, "Level0", errors);
  if (!wt) return false;
  Ref<autoplay::Autoplayer> ap(autoplay::Autoplayer::Start(c.w, wt));
  auto done = [] {
    return Global::Process && Global::Process->Tasks.size() > 1 && Global::Process->Tasks[1].value;
  };
  for (int i = 0; i < 60 * 600 && ap && ap->running() && !done(); ++i) c.w.tick(0);
  if (!done() || !ap) return false;
  ap->stop("enough for the test");
  return c.settle();
}

}  // namespace

TEST(StateContent, Level0SolutionRecordsAndEveryHintGivesTheLevelBack) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  TempDir authoring;
  {
    ContentLevel c(authoring.path);
    ASSERT_TRUE(c.w.loadSceneNow("Level0"));
    ContentErrors errors;
    auto wt = autoplay::loadWalkthrough(*c.lib, "Level0", errors);
    ASSERT_TRUE(wt);
    Ref<autoplay::Autoplayer> ap(autoplay::Autoplayer::Start(c.w, wt));
    Ref<Recorder> rec(c.w.findFirst<Recorder>());
    ASSERT_TRUE(rec->StartRecording());
    for (int i = 0; i < 60 * 600 && ap && ap->running(); ++i) c.w.tick(0);
    ASSERT_TRUE(ap);
    ASSERT_EQ(ap->result(), autoplay::Autoplayer::Result::LevelEnded) << ap->finalLine();
    EXPECT_TRUE(c.errors.empty()) << c.errors.front();
  }
  auto text = readFile(authoring / "Level0/track.json");
  ASSERT_TRUE(text) << "the level's end stops the recording and writes the solution";
  Recorder::Steps steps = Recorder::ParseSteps(*text);
  std::vector<std::string> tasks;
  for (auto& t : steps.tasks) tasks.push_back(t.name);
  EXPECT_EQ(tasks, (std::vector<std::string>{"sunduk", "setkey", "openkey", "spyglass"}));
  EXPECT_GT(steps.track.size(), 10u);

  // Replay each task's hint on a fresh visit, with the solution as packaged content.
  TempDir res;
  std::filesystem::copy(app::contentRoot(), res.path, std::filesystem::copy_options::recursive);
  res.write("Level0/track.json", *text);
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  ContentLevel c(authoring.path);
  setResourcesDir(res.path);
  ASSERT_TRUE(c.start("Level0"));
  Camera* cam = Global::Camera.get();
  for (const std::string& task : tasks) {
    SCOPED_TRACE(task);
    const std::string before = describe(Global::Level.get());
    for (int i = 0; i < 30; ++i) c.w.tick(0);
    const std::string later = describe(Global::Level.get());
    const std::string inv = describe(Global::Inventory->node());
    const Vec3 pos = cam->node()->position();
    const Quat rot = cam->node()->rotation();
    const bool ortho = cam->orthographic;
    const float nearClip = cam->nearClip, farClip = cam->farClip;
    Node* level = Global::Level.get();
    Global::Recorder->Play(task, 0, 0);
    ASSERT_TRUE(Global::Recorder->play);
    int frames = 0;
    while (Global::Recorder->play && frames < 60 * 120) c.w.tick(0), ++frames;
    c.w.tick(0);
    EXPECT_GE(frames, 120) << "at least the 2 s hold";
    EXPECT_EQ(Global::Level.get(), level);
    EXPECT_TRUE(level->activeSelf());
    expectStillNodesKept(before, later, describe(level));
    EXPECT_EQ(describe(Global::Inventory->node()), inv);
    EXPECT_EQ(cam->node()->position(), pos);
    EXPECT_EQ(cam->node()->rotation(), rot);
    EXPECT_EQ(cam->orthographic, ortho);
    EXPECT_EQ(cam->nearClip, nearClip);
    EXPECT_EQ(cam->farClip, farClip);
    EXPECT_TRUE(Global::UI->findChild("HelpButton")->activeSelf());
  }
  EXPECT_TRUE(c.errors.empty()) << c.errors.front();
}

// Halfway through the shipped level (two tasks done by the walkthrough's gestures), a save and a
// fresh visit give back the same scene, tasks, triggers, inventory and camera.
TEST(StateContent, Level0SnapshotMidwayReloadsToTheSameScene) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  TempDir authoring;
  ContentLevel c(authoring.path);
  ASSERT_TRUE(playHalfway(c));

  // Looping animations keep some objects moving; they are left out of the comparison.
  const std::string before = describe(Global::Level.get());
  for (int i = 0; i < 30; ++i) c.w.tick(0);
  const std::string later = describe(Global::Level.get());
  const std::string inv = describe(Global::Inventory->node());
  const auto tasks = Global::Process->Tasks;
  const auto triggers = Global::Process->Triggers;
  const std::string target = Global::CC->target->name;
  const Quat camrot = Global::Camera->node()->rotation();
  ASSERT_TRUE(Global::LevelSaver->Save("Level0"));

  ASSERT_TRUE(c.start("Level0"));
  expectStillNodesKept(before, later, describe(Global::Level.get()));
  EXPECT_EQ(describe(Global::Inventory->node()), inv);
  ASSERT_EQ(Global::Process->Tasks.size(), tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) EXPECT_EQ(Global::Process->Tasks[i].value, tasks[i].value);
  EXPECT_EQ(Global::Process->Triggers, triggers);
  EXPECT_EQ(Global::CC->target->name, target);
  EXPECT_GT(std::abs(glm::dot(Global::Camera->node()->rotation(), camrot)), 0.99999f);
  EXPECT_TRUE(c.errors.empty()) << c.errors.front();
  Utils::DeleteSaved("Level0");
}

// A damaged midway snapshot that still parses (a null in the camera's rotation, which would
// leave a camera that sees nothing) is kept aside, and the level plays from fresh to its end.
TEST(StateContent, Level0DamagedSnapshotIsKeptAsideAndTheLevelPlaysFromFresh) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level0");
  TempDir authoring;
  ContentLevel c(authoring.path);
  ASSERT_TRUE(playHalfway(c));
  ASSERT_TRUE(Global::LevelSaver->Save("Level0"));
  const std::string path = dataDir() + "/Level0.json";
  RecordJson j = RecordJson::parse(*readFile(path));
  j["camrot"]["y"] = nullptr;
  writeFileAtomic(path, j.dump());

  ASSERT_TRUE(c.w.loadSceneNow("Level0"));
  ContentErrors errors;
  auto wt = autoplay::loadWalkthrough(*c.lib, "Level0", errors);
  ASSERT_TRUE(wt);
  Ref<autoplay::Autoplayer> ap(autoplay::Autoplayer::Start(c.w, wt));
  for (int i = 0; i < 60 * 600 && ap && ap->running(); ++i) c.w.tick(0);
  ASSERT_TRUE(ap);
  EXPECT_EQ(ap->result(), autoplay::Autoplayer::Result::LevelEnded) << ap->finalLine();
  ASSERT_EQ(c.errors.size(), 1u);
  EXPECT_NE(c.errors[0].find("the camera's rotation is not of unit length"), std::string::npos)
      << c.errors[0];
  EXPECT_NE(c.errors[0].find("kept as"), std::string::npos) << c.errors[0];
  for (auto& e : std::filesystem::directory_iterator(dataDir()))
    if (e.path().filename().string().rfind("Level0.json.bad-", 0) == 0)
      std::filesystem::remove(e.path());
  Utils::DeleteSaved("Level0");
}
