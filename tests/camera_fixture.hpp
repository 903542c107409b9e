// A level with walkable points, a close-up, a floor and a back button, driven through the
// pointer at the screen points the camera sees.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/camera_controller.hpp"
#include "camera/ground.hpp"
#include "camera/pov.hpp"
#include "engine/physics.hpp"
#include "engine/ui.hpp"
#include "levels/level_script.hpp"
#include "runtime/cp.hpp"
#include "runtime/process.hpp"
#include "util/utils.hpp"
#include "runtime_fixture.hpp"

namespace camtest {

using namespace testlevel;

// Level script that records the interactions reported to it.
struct CamLevel : ComponentT<CamLevel, LevelScript> {
  static std::vector<std::string>& log() {
    static std::vector<std::string> l;
    return l;
  }
  Routine InteractionLevel(Node* t1, Node* t2) override {
    log().push_back((t1 ? t1->name : "") + "," + (t2 ? t2->name : ""));
    co_await nextFrame();
  }
};

// Stands in for an interactive object: takes a press on its collider in its update and holds
// the camera's input until the release, like the real ones.
struct Grabber : BehaviourT<Grabber> {
  void update() override {
    World& w = *world();
    if (w.pointer().down()) {
      RaycastHit hit;
      Vec2 px = w.pointer().position();
      if (physics::raycast(w, Global::Camera->screenPointToRay(px), hit) && hit.node() == node())
        Global::CC->inact = holding = true;
    }
    if (w.pointer().up() && holding) Global::CC->inact = holding = false;
  }
  bool holding = false;
};

inline Node* addPoint(Node* parent, const std::string& name, Vec3 pos, float radius = 0.5f) {
  Node* p = parent->findChild(name);
  if (!p) p = parent->createChild(name);
  p->setLocalPosition(pos);
  p->add<SphereCollider>()->radius = radius;
  p->add<POV>();
  return p;
}

// The start-up's level scene, with the camera on pointStart at the origin (eye height 1.5)
// looking along +z. Walkable points ahead: pointA (z 10), pointB (x 6, z 10), pointC (x -6,
// z 10); pointSide far to the right; pointBehind behind. Close-ups under "Level": closeNear (a
// 1 x 0.5 x 2 box ahead, left) and closeFar (30 units ahead, above the line of sight to pointA).
inline void buildCameraScene(World& w) {
  buildLevelScene(w);
  Node* points = w.find("Points");
  addPoint(points, "pointStart", {0, 1.5f, 0});
  addPoint(points, "pointA", {0, 1.5f, 10});
  addPoint(points, "pointB", {6, 1.5f, 10});
  addPoint(points, "pointC", {-6, 1.5f, 10});
  addPoint(points, "pointSide", {30, 1.5f, 0});
  addPoint(points, "pointBehind", {0, 1.5f, -10});
  Node* level = w.find("Level");
  Node* floor = level->createChild("Floor");
  floor->add<BoxCollider>()->size = {200, 0.1f, 200};
  floor->setLocalPosition({0, -0.05f, 0});
  floor->add<Ground>();
  Node* near = level->createChild("closeNear");
  near->setLocalPosition({-2, 1.f, 4});
  near->add<BoxCollider>()->size = {1, 0.5f, 2};
  POV* np = near->add<POV>();
  np->orbit = true;
  np->tarlook = {0, 0, -1};
  Node* far = addPoint(level, "closeFar", {0, 4, 30}, 2.f);
  far->get<POV>()->orbit = true;
  far->get<POV>()->tarlook = {0, 0, -1};
}

struct CameraLevel : ::testing::Test {
  static constexpr float kDt = 1.f / 60.f;
  LevelWorld lw;
  World& w = lw.w;

  void SetUp() override {
    CamLevel::log().clear();
    w.fixedDeltaTime = kDt;
    Templates::SetLoader([](const std::string& path) {
      auto t = makeTemplate(path);
      if (path == "Prefabs/CameraUI") {
        t->findChild("BackButton")->createChild("Label")->add<Text>()->color = Color(1.f);
      }
      return t;
    });
    w.sceneLoader = [](World& wd, const std::string&) {
      buildCameraScene(wd);
      return true;
    };
    ASSERT_TRUE(lw.startLevel("CamLevel", 200));
    settle();
  }

  CameraController& cc() { return *Global::CC; }
  Node& camNode() { return *Global::CC->node(); }
  Camera& camera() { return *Global::Camera; }
  Node* find(const std::string& n) { return w.find(n); }
  Button& backButton() { return *Global::UI->findChild("BackButton")->get<Button>(); }

  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) w.tick(kDt);
  }
  void tickSeconds(float s) { tick(static_cast<int>(s / kDt + 0.5f)); }
  // Until the level is quiet again (flights and interactions over).
  void settle(int max = 600) {
    for (int i = 0; i < max && (!CP::CheckCoroutines() || cc().infly); ++i) tick();
    tick();
  }

  Vec2 screenOf(const Vec3& p) {
    Vec3 s = camera().worldToScreenPoint(p);
    return {s.x, s.y};
  }
  Vec2 screenOf(Node* n) { return screenOf(n->position()); }
  // Viewport units to pixels of the whole screen (the camera fills it unless told otherwise).
  Vec2 px(Vec2 v) { return v * w.screenSize; }

  void tap(Vec2 at) {
    w.pointer().press(at);
    tick();
    w.pointer().release(at);
    tick();
  }
  // Press, then one move a frame through `path`, then release at its last point.
  void gesture(Vec2 from, const std::vector<Vec2>& path) {
    w.pointer().press(from);
    tick();
    for (Vec2 p : path) {
      w.pointer().move(p);
      tick();
    }
    w.pointer().release(path.empty() ? from : path.back());
    tick();
  }
  float yaw() { return camNode().localEulerAngles().y; }
  float pitch() { return Utils::NormAngle2(camNode().localEulerAngles().x); }
};

}  // namespace camtest
