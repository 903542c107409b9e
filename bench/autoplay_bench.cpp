// Cost of aiming a tap: sampling an object's projected bounds with scene and UI ray casts, in a
// level-sized scene with a level-UI-sized canvas.
#include <benchmark/benchmark.h>

#include <string>

#include "autoplay/aim.hpp"
#include "engine/physics.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

struct AimScene {
  World w;
  Camera* cam = nullptr;
  Node* target = nullptr;
  // `boxes` props scattered behind the target, a blocker over part of it, and a screen canvas
  // of 40 buttons along the edges.
  AimScene(int boxes, bool hidden) {
    auto c = Node::create("Main Camera");
    cam = c->add<Camera>();
    w.adopt(std::move(c));
    for (int i = 0; i < boxes; ++i) {
      auto n = Node::create("Prop" + std::to_string(i));
      n->setLocalPosition({static_cast<float>(i % 20) - 10, static_cast<float>(i / 20 % 10) - 5,
                           12.f + static_cast<float>(i / 200)});
      n->add<BoxCollider>();
      w.adopt(std::move(n));
    }
    auto t = Node::create("Chest");
    t->setLocalPosition({0, 0, 6});
    t->add<BoxCollider>();
    target = w.adopt(std::move(t));
    auto b = Node::create("Boat");
    b->setLocalPosition({hidden ? 0.f : -0.4f, 0, 4});
    b->add<BoxCollider>()->size = Vec3(hidden ? 3.f : 1.f);
    w.adopt(std::move(b));
    auto ui = Node::create("CameraUI");
    ui->add<Canvas>();
    ui->add<UIRect>();
    for (int i = 0; i < 40; ++i) {
      Node* n = ui->createChild("Button" + std::to_string(i));
      auto* r = n->add<UIRect>();
      r->setAnchors(Vec2(0), Vec2(0));
      r->pivot = Vec2(0);
      r->anchoredPosition = {static_cast<float>(i % 20) * 64, i < 20 ? 0.f : 660.f};
      r->sizeDelta = {60, 60};
      n->add<Image>();
      n->add<Button>();
    }
    w.ensureService<UIEvents>();
    w.adopt(std::move(ui));
  }
};

}  // namespace

// Range: props in the scene. The visible case stops after the coarse grid; the hidden one
// samples the fine grid as well before it reports the blocker.
static void BM_AimAtPartlyHiddenObject(benchmark::State& state) {
  AimScene s(static_cast<int>(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(autoplay::aimAtNode(s.w, *s.cam, *s.target, 9));
}
BENCHMARK(BM_AimAtPartlyHiddenObject)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_AimAtHiddenObject(benchmark::State& state) {
  AimScene s(static_cast<int>(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(autoplay::aimAtNode(s.w, *s.cam, *s.target, 9));
}
BENCHMARK(BM_AimAtHiddenObject)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
