// Frame time of the GL renderer on the demo scene, offscreen at 1280x720: scene walk, culling,
// sorting, instanced draws and the FXAA pass, with glFinish so the GPU work is counted.
// PAPER_SAVE_RENDERS=DIR also writes the last frame of each size to DIR.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/gl/demo_scene.hpp"
#include "engine/world.hpp"
#include "gl_bench.hpp"

namespace {
void BM_RenderDemoScene(benchmark::State& state) {
  GlBench gl;
  if (!gl.open(state)) return;
  {
    eng::gl::Renderer& r = *gl.renderer;
    eng::World w;
    w.screenSize = gl.window->drawableSize();
    eng::gl::buildDemoScene(w, static_cast<int>(state.range(0)));
    if (state.range(1) >= 1) {
      // As a level is played: one camera, anti-aliasing off (the start-up switches it off).
      if (eng::Node* map = w.find("Map Camera")) map->setActive(false);
      if (eng::Node* cam = w.find("Main Camera")) cam->get<eng::Camera>()->antiAliasing = false;
    }
    // Without the sky: what the meshes alone cost.
    if (state.range(1) == 2) w.service<eng::RenderSettings>()->skybox.reset();
    // Third argument: the sun's shadows, 0 off, 1 low, 2 high; never stepped down here.
    r.shadowQuality = static_cast<eng::gl::ShadowQuality>(state.range(2));
    r.adaptShadows = false;
    r.render(w);  // first frame uploads the meshes
    glFinish();
    // submit: until the renderer's calls return; finish: the driver's work left after them. A
    // large submit means the driver stalled mid-frame. raster: the raster threads' CPU time.
    double sub = 0, fin = 0;
    double r0 = rasterSeconds();
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      r.render(w);
      auto t1 = std::chrono::steady_clock::now();
      glFinish();
      auto t2 = std::chrono::steady_clock::now();
      sub += std::chrono::duration<double, std::milli>(t1 - t0).count();
      fin += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["raster"] = (rasterSeconds() - r0) * 1000.0 / state.iterations();
    state.counters["submit"] = sub / state.iterations();
    state.counters["finish"] = fin / state.iterations();
    state.counters["drawn"] = r.stats().drawn;
    state.counters["culled"] = r.stats().culled;
    state.counters["batches"] = r.stats().batches;
    state.counters["draws"] = r.stats().draws;
    state.counters["fogged"] = r.stats().fogged;
    state.counters["vertexLit"] = r.stats().vertexLit;
    state.counters["lods"] = r.stats().lods;
    state.counters["bakes"] = r.stats().skyBakes;
    state.counters["sun"] = r.stats().skySun;
    state.counters["flushes"] = r.stats().flushes;
    state.counters["casters"] = r.stats().shadowCasters;
    state.counters["maps"] = r.stats().shadowMapDraws;
    state.counters["triangles"] = static_cast<double>(r.stats().triangles);
    gl.saveFrame("render_demo_" + std::to_string(state.range(0)));
  }
}
// Second argument: 0 = two cameras with FXAA, 1 = the game's own view (one camera, no FXAA),
// 2 = the game's view without the sky. Third: shadow quality.
BENCHMARK(BM_RenderDemoScene)
    ->Args({0, 0, 0})->Args({300, 0, 0})->Args({3000, 0, 0})
    ->Args({0, 1, 0})->Args({3000, 1, 0})
    ->Args({0, 2, 0})->Args({3000, 2, 0})
    ->Args({300, 1, 0})->Args({300, 1, 1})->Args({300, 1, 2})
    ->Args({3000, 1, 1})->Args({3000, 1, 2})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
