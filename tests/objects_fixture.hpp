// A small level built in code for the interactive objects: a main camera at the origin looking
// down +z, the level root, a level script that logs its interactions, an inventory bar of six
// slots and a "Flash" template. Objects are boxes with a collider placed in front of the camera,
// driven by pointer gestures at their screen points.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera_controller.hpp"
#include "engine/camera.hpp"
#include "engine/content.hpp"
#include "engine/mesh.hpp"
#include "engine/physics.hpp"
#include "engine/prefs.hpp"
#include "engine/render.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "runtime/container.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "runtime/templates.hpp"

namespace objtest {

using namespace eng;
using namespace game;

// Logs "t1/t2" per interaction, with the frame and the press state of t2 as the level sees it.
struct Rules : ComponentT<Rules, LevelScript> {
  std::vector<std::string> log;
  std::vector<uint64_t> frames;
  std::vector<bool> pressed;
  std::function<void(Node*)> onDrag;
  Routine InteractionLevel(Node* t1, Node* t2) override {
    log.push_back((t1 ? t1->name : "null") + "/" + (t2 ? t2->name : "null"));
    frames.push_back(world()->frame());
    pressed.push_back(GetPress(t2));
    co_await nextFrame();
  }
  void DragUpdate(Node* t) override {
    if (onDrag) onDrag(t);
  }
};

// The camera controller without its level start-up: the fixture fills Global itself.
struct QuietCC : CameraController {
  void start() override {}
};

class ObjectsTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.05;  // a snap takes 1 / (4 * kDt) = 5 frames, plus one
  World w;
  Camera* cam = nullptr;
  Rules* rules = nullptr;
  Inventory* inv = nullptr;
  Node* level = nullptr;
  CameraController* cc = nullptr;
  LevelUI* ui = nullptr;

  ObjectsTest() {
    eng::prefs().deleteAll();
    w.fixedDeltaTime = kDt;
    w.setSceneName("Level3");
    Templates::SetLoader([](const std::string& path) -> std::unique_ptr<Node> {
      if (path == "Prefabs/Flash") return Node::create("FlashTemplate");
      if (path == "Prefabs/LanternGlow") return Node::create("GlowTemplate");
      return nullptr;
    });
    auto camNode = Node::create("Main Camera");
    camNode->tag = "MainCamera";
    cam = camNode->add<Camera>();
    camNode->add<Container>();
    rules = camNode->add<Rules>();
    cc = camNode->add<QuietCC>();
    Node* c = w.adopt(std::move(camNode));
    level = w.adopt(Node::create("Level"));
    auto bar = Node::create("Inventory");
    inv = bar->add<Inventory>();
    for (int i = 0; i < 6; ++i) bar->createChild("slot" + std::to_string(i))->add<Image>()->color =
        Color(0.2f, 0.3f, 0.4f, 1.f);
    w.adopt(std::move(bar));
    ui = w.adopt(Node::create("CameraUI"))->add<LevelUI>();
    Global::Camera = cam;
    Global::Process = rules;
    Global::Level = level;
    Global::Inventory = inv;
    Global::LevelUI = ui;
    Global::Container = c->get<Container>();
    Global::CC = cc;
    w.tick(kDt);  // starts the inventory: its normal colour comes from the first slot
  }
  ~ObjectsTest() override { Templates::SetLoader(nullptr); }

  // A box of the given size at a world position under parent (the level by default).
  DragableSimple* object(const std::string& name, Vec3 pos, DragableSimple::DType kind,
                         Vec3 size = Vec3(1.f), Node* parent = nullptr) {
    Node* n = (parent ? parent : level)->createChild(name);
    n->setPosition(pos);
    n->add<MeshFilter>()->mesh = Mesh::box(size);
    n->add<BoxCollider>()->size = size;
    auto* d = n->add<DragableSimple>();
    d->dtype = kind;
    return d;
  }

  Vec2 screen(Vec3 p) const {
    Vec3 s = cam->worldToScreenPoint(p);
    return {s.x, s.y};
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) w.tick(kDt);
  }
  void press(Vec3 p) {
    w.pointer().press(screen(p));
    frames();
  }
  void move(Vec3 p) {
    w.pointer().move(screen(p));
    frames();
  }
  void release(Vec3 p) {
    w.pointer().release(screen(p));
    frames();
  }
  void tap(Vec3 p) {
    press(p);
    release(p);
  }
  // Frames until every object's snap has ended (at most n).
  void settle(int n = 20) {
    auto idle = [] {
      if (!Global::Level) return true;
      for (DragableSimple* d : Global::Level->getAllInChildren<DragableSimple>())
        if (d->enabled() && d->tm < 10) return false;
      return true;
    };
    for (int i = 0; i < n && !idle(); ++i) frames();
    frames(2);  // the reports run at the end of the last snap frame and one frame after
  }
};

}  // namespace objtest
