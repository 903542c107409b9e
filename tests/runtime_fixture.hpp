// A level scene built in code, with the templates the start-up fetches served from memory.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "camera/camera_controller.hpp"
#include "engine/camera.hpp"
#include "engine/prefs.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "frontend/sound.hpp"
#include "objects/inventory.hpp"
#include "runtime/container.hpp"
#include "runtime/global.hpp"
#include "levels/level_script.hpp"
#include "runtime/process.hpp"
#include "runtime/templates.hpp"
#include "state/level_saver.hpp"
#include "startup/run_state.hpp"
#include "state/recorder.hpp"

namespace testlevel {

using namespace eng;
using namespace game;

inline std::unique_ptr<Node> makeTemplate(const std::string& path) {
  if (path == "Prefabs/CameraUI") {
    auto ui = Node::create("CameraUIRoot");
    ui->add<LevelUI>();
    ui->createChild("UI")->createChild("BackButton")->add<Button>();
    ui->createChild("Inventory")->add<Inventory>();
    Node* fade = ui->createChild("Fade");
    fade->add<Image>()->raycastTarget = false;
    fade->setActive(false);
    return ui;
  }
  if (path == "Prefabs/Waiter") {
    auto w = Node::create("Waiter");
    w->tag = "Waiter";
    return w;
  }
  if (path == "prefabs/Sound") {
    auto s = Node::create("SoundTemplate");
    s->add<Sound>();
    return s;
  }
  return nullptr;
}

// Main camera with its behaviours, the start point, and the four level roots; "Box" is a
// plain object under "Level".
inline void buildLevelScene(World& w) {
  auto points = Node::create("Points");
  Node* start = points->createChild("pointStart");
  start->setLocalPosition({0, 1.5f, -4});
  auto level = Node::create("Level");
  level->add<Animation>();
  level->createChild("Box");
  auto cam = Node::create("Main Camera");
  cam->tag = "MainCamera";
  cam->add<Camera>()->antiAliasing = true;
  cam->add<CameraController>()->target = start;
  cam->add<Recorder>();
  cam->add<LevelSaver>();
  cam->add<Container>();
  w.adopt(std::move(cam));
  w.adopt(std::move(level));
  w.adopt(std::move(points));
  w.adopt(Node::create("Effects"));
  w.adopt(Node::create("Subs"));
}

// A world whose scene loader builds level scenes (anything but "Title") and counts template
// loads; run-wide state starts fresh for each test.
struct LevelWorld {
  World w;
  std::map<std::string, int> loads;

  LevelWorld() {
    ResetRunState();
    eng::prefs().deleteAll();
    w.fixedDeltaTime = 0.25;
    Templates::SetLoader([this](const std::string& path) {
      ++loads[path];
      return makeTemplate(path);
    });
    w.sceneLoader = [](World& wd, const std::string& name) {
      if (name == "Title") {
        wd.adopt(Node::create("Menu"));
        return true;
      }
      buildLevelScene(wd);
      return true;
    };
  }
  ~LevelWorld() { Templates::SetLoader(nullptr); }

  // Ticks until the start-up has handed over the level (LevelUI inited), at most n frames.
  bool startLevel(const std::string& scene, int n = 40) {
    if (!w.loadSceneNow(scene)) return false;
    for (int i = 0; i < n; ++i) {
      w.tick(0);
      if (Global::LevelUI && Global::LevelUI->inited) return true;
    }
    return false;
  }

  // The script of a level without rules of its own, started and past its fade-in's first
  // frames; null when it did not start.
  LevelScript* playingLevel() {
    if (!startLevel("Level99")) return nullptr;
    for (int i = 0; i < 3; ++i) w.tick(0);
    return dynamic_cast<LevelScript*>(Global::Process.get());
  }
};

}  // namespace testlevel
