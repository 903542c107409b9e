// Per-frame cost of the UI: layout, pointer ray cast and event handling, and the draw list, on a
// canvas the size of a busy menu (20 panels of 15 buttons with labels), still or with a panel
// moving.
#include <benchmark/benchmark.h>

#include "engine/ui.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

void buildMenu(World& w) {
  auto root = Node::create("Menu");
  root->add<Canvas>();
  root->add<UIRect>();
  for (int p = 0; p < 20; ++p) {
    Node* panel = root->createChild("Panel" + std::to_string(p));
    auto* r = panel->add<UIRect>();
    r->anchoredPosition = Vec2(p * 10.f, p * 5.f);
    r->sizeDelta = Vec2(600, 400);
    panel->add<CanvasGroup>();
    panel->add<Image>();
    for (int b = 0; b < 15; ++b) {
      Node* btn = panel->createChild("Button" + std::to_string(b));
      auto* br = btn->add<UIRect>();
      br->anchoredPosition = Vec2((b % 5) * 110.f - 220.f, (b / 5) * 110.f - 110.f);
      btn->add<Image>();
      btn->add<Button>();
      Node* label = btn->createChild("Label");
      label->add<UIRect>();
      label->add<Text>()->text = "Level";
    }
  }
  w.adopt(std::move(root));
}

void BM_UIFrame(benchmark::State& st) {
  World w;
  buildMenu(w);
  UIEvents& ui = w.ensureService<UIEvents>();
  float x = 0;
  for (auto _ : st) {
    x = x > 1200 ? 0 : x + 7;
    w.pointer().move(Vec2(x, 360));
    w.tick(1.0 / 60);
    benchmark::DoNotOptimize(ui.isPointerOverUI());
  }
}
BENCHMARK(BM_UIFrame);

// The same with one panel moving every frame, so every frame is laid out again.
void BM_UIFrameMoving(benchmark::State& st) {
  World w;
  buildMenu(w);
  UIEvents& ui = w.ensureService<UIEvents>();
  UIRect* moving = w.find("Panel7")->get<UIRect>();
  float x = 0;
  for (auto _ : st) {
    x = x > 1200 ? 0 : x + 7;
    moving->anchoredPosition.x = x;
    w.tick(1.0 / 60);
    benchmark::DoNotOptimize(ui.isPointerOverUI());
  }
}
BENCHMARK(BM_UIFrameMoving);

void BM_UIDrawList(benchmark::State& st) {
  World w;
  buildMenu(w);
  UIEvents& ui = w.ensureService<UIEvents>();
  for (auto _ : st) benchmark::DoNotOptimize(buildUIDrawList(ui).size());
}
BENCHMARK(BM_UIDrawList);

}  // namespace
