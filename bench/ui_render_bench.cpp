// Frame time of the UI drawing, offscreen at 1280x720: N buttons (image + two-language label)
// on a screen-space canvas over a cleared camera, glFinish per frame. After the first frame
// every glyph is in the atlas, so this is layout, vertex building and the draws.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/camera.hpp"
#include "engine/gl/renderer.hpp"
#include "engine/sdl/gl_window.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"

namespace {

void BM_RenderUIButtons(benchmark::State& state) {
  std::string error;
  eng::sdl::WindowConfig c;
  c.offscreen = true;
  auto window = eng::sdl::GlWindow::open(c, error);
  if (!window) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  {
    eng::gl::Renderer r;
    if (!r.init(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    eng::World w;
    w.screenSize = window->drawableSize();
    auto cam = eng::Node::create("Camera");
    cam->add<eng::Camera>();
    w.adopt(std::move(cam));
    auto root = eng::Node::create("Canvas");
    root->add<eng::Canvas>();
    root->add<eng::UIRect>();
    eng::Node* canvas = w.adopt(std::move(root));
    int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
      eng::Node* b = canvas->createChild("Button" + std::to_string(i));
      auto* rect = b->add<eng::UIRect>();
      rect->anchoredPosition = eng::Vec2(-560.f + (i % 8) * 160.f, 300.f - (i / 8) * 70.f);
      rect->sizeDelta = eng::Vec2(150, 60);
      b->add<eng::Image>()->color = eng::Color(0.9f, 0.8f, 0.4f, 1);
      b->add<eng::Button>();
      eng::Node* l = b->createChild("Label");
      auto* lr = l->add<eng::UIRect>();
      lr->setAnchors(eng::Vec2(0), eng::Vec2(1));
      lr->sizeDelta = eng::Vec2(0);
      auto* t = l->add<eng::Text>();
      t->text = "Уровень " + std::to_string(i) + " Level " + std::to_string(i);
      t->fontSize = 20;
      t->color = eng::Color(0, 0, 0, 1);
    }
    r.render(w);  // first frame rasterises the glyphs
    glFinish();
    for (auto _ : state) {
      r.render(w);
      glFinish();
    }
    state.counters["uiItems"] = r.stats().uiItems;
  }
}
BENCHMARK(BM_RenderUIButtons)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
