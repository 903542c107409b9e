// A small level built in code for the snapshot and recorder tests: interactive objects, points of
// view, an inventory with slots, a template "Gear" and a level script that logs its trigger
// replays.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "camera/pov.hpp"
#include "engine/animation.hpp"
#include "engine/physics.hpp"
#include "engine/types.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/process.hpp"
#include "runtime_fixture.hpp"

namespace statelevel {

using namespace testlevel;

struct Replay {
  float speed;
  std::vector<std::string> triggers;
};

struct StateLevel : ComponentT<StateLevel, LevelScript> {
  static inline int firsts = 0;
  static inline std::vector<Replay> replays;
  void Init() override { TasksFromArray({"t1", "t2", "t3"}); }
  void First() override { ++firsts; }
  void ProcessTriggers(float speed) override { replays.push_back({speed, Triggers}); }
};

// A node tagged "texter" showing text (defined with the tests: the UI header stays out of here).
void addNumberDisplay(Node* n, const std::string& text);

inline DragableSimple* addDrag(Node* n, DragableSimple::DType t) {
  n->add<BoxCollider>();
  auto* d = n->add<DragableSimple>();
  d->dtype = t;
  return d;
}

inline std::unique_ptr<Node> stateTemplate(const std::string& path) {
  if (path == "Prefabs/CameraUI") {
    auto ui = Node::create("CameraUIRoot");
    ui->add<LevelUI>();
    Node* u = ui->createChild("UI");
    for (const char* b : {"BackButton", "HelpButton", "MenuButton"}) u->createChild(b);
    Node* inv = ui->createChild("Inventory");
    inv->add<Inventory>();
    for (int i = 1; i <= 5; ++i) inv->createChild("slot" + std::to_string(i));
    ui->createChild("Fade")->setActive(false);
    ui->createChild("Oldfilm")->setActive(false);
    ui->createChild("BreakButton")->setActive(false);
    return ui;
  }
  if (path == "Prefabs/Gear") {
    auto g = Node::create("Gear");
    addDrag(g.get(), DragableSimple::DType::isButton);
    g->createChild("Tooth");
    return g;
  }
  return makeTemplate(path);
}

// Level: Box (collider) > Lamp (inactive); Door (turnable about y, 4 snaps); Slider; Key
// (pickable) > Bow; povA (a point of view inside the level). Points: pointStart, point2, point3.
inline void buildStateScene(World& w) {
  auto points = Node::create("Points");
  int i = 0;
  for (const char* name : {"pointStart", "point2", "point3"}) {
    Node* p = points->createChild(name);
    p->setLocalPosition({float(i++), 1.5f, -4});
    p->add<POV>();
    p->add<SphereCollider>();
  }
  auto level = Node::create("Level");
  level->add<Animation>();
  Node* box = level->createChild("Box");
  box->add<BoxCollider>();
  box->createChild("Lamp")->setActive(false);
  auto* door = addDrag(level->createChild("Door"), DragableSimple::DType::isRotable);
  door->rotAxis = 1;
  door->snap = 4;
  auto* slider = addDrag(level->createChild("Slider"), DragableSimple::DType::isDragable);
  slider->boundsMax = {2, 0, 0};
  slider->snap = 2;
  Node* key = level->createChild("Key");
  addDrag(key, DragableSimple::DType::isPickable);
  key->createChild("Bow")->setLocalPosition({0, 0.5f, 0});
  Node* povA = level->createChild("povA");
  povA->add<POV>();
  povA->add<SphereCollider>();
  addNumberDisplay(level->createChild("Numtexter"), "12");

  auto cam = Node::create("Main Camera");
  cam->tag = "MainCamera";
  cam->add<Camera>();
  cam->add<CameraController>()->target = points->findChild("pointStart");
  cam->add<Recorder>();
  cam->add<LevelSaver>();
  cam->add<Container>();
  w.adopt(std::move(cam));
  w.adopt(std::move(level));
  w.adopt(std::move(points));
  w.adopt(Node::create("Effects"));
  w.adopt(Node::create("Subs"));
}

// A LevelWorld whose level scenes are the one above; template requests are logged.
struct StateWorld : LevelWorld {
  std::vector<std::string> requested;
  StateWorld() {
    StateLevel::firsts = 0;
    StateLevel::replays.clear();
    Templates::SetLoader([this](const std::string& path) {
      requested.push_back(path);
      return stateTemplate(path);
    });
    w.sceneLoader = [](World& wd, const std::string&) {
      buildStateScene(wd);
      return true;
    };
  }
  Node* level() const { return Global::Level.get(); }
  Node* at(const std::string& name) const { return Utils::FindChild(Global::Level.get(), name); }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) w.tick(0);
  }
};

}  // namespace statelevel
