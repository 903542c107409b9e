// Frames of a level full of interactive objects: idle frames, press frames in which every
// object casts its own ray, and held frames turning one dial.
#include <benchmark/benchmark.h>

#include "engine/camera.hpp"
#include "engine/mesh.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"

using namespace eng;
using namespace game;

namespace {
// n rotable dials on a grid in front of a main camera; the first one sits under the centre.
struct DialLevel {
  World w;
  std::vector<DragableSimple*> dials;
  explicit DialLevel(int n) {
    w.fixedDeltaTime = 1.0 / 60;
    auto cam = Node::create("Main Camera");
    cam->tag = "MainCamera";
    Camera* c = cam->add<Camera>();
    Process* p = cam->add<Process>();
    w.adopt(std::move(cam));
    Node* level = w.adopt(Node::create("Level"));
    auto mesh = Mesh::box({0.8f, 0.8f, 0.1f});
    for (int i = 0; i < n; ++i) {
      Node* d = level->createChild("dial" + std::to_string(i));
      d->setPosition({float(i % 20) - (i % 20 ? 10.f : 0.f), float(i / 20), 5});
      d->add<MeshFilter>()->mesh = mesh;
      d->add<BoxCollider>()->size = {0.8f, 0.8f, 0.1f};
      auto* ds = d->add<DragableSimple>();
      ds->dtype = DragableSimple::DType::isRotable;
      ds->rotAxis = 2;
      ds->snap = 8;
      dials.push_back(ds);
    }
    Global::Camera = c;
    Global::Process = p;
    Global::Level = level;
    DragableSimple::Init(w);
    w.tick(1.0 / 60);
  }
  Vec2 centre() const { return Vec2(w.screenSize.x / 2, w.screenSize.y / 2); }
};
}  // namespace

static void BM_IdleFrame(benchmark::State& state) {
  DialLevel l(static_cast<int>(state.range(0)));
  for (auto _ : state) l.w.tick(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdleFrame)->Arg(50)->Arg(400);

// A tap on the centre dial: a press frame (every object casts) and a release frame.
static void BM_TapFrames(benchmark::State& state) {
  DialLevel l(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    l.w.pointer().press(l.centre());
    l.w.tick(1.0 / 60);
    l.w.pointer().release(l.centre());
    l.w.tick(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TapFrames)->Arg(50)->Arg(400);

// Turning the held centre dial one step per frame, with the others idle.
static void BM_HeldTurnFrame(benchmark::State& state) {
  DialLevel l(static_cast<int>(state.range(0)));
  Vec2 c = l.centre();
  l.w.pointer().press(c + Vec2(20, 0));
  l.w.tick(1.0 / 60);
  float a = 0;
  for (auto _ : state) {
    a += 0.05f;
    l.w.pointer().move(c + 20.f * Vec2(std::cos(a), std::sin(a)));
    l.w.tick(1.0 / 60);
  }
  benchmark::DoNotOptimize(l.dials[0]->Angle);
}
BENCHMARK(BM_HeldTurnFrame)->Arg(50)->Arg(400);
