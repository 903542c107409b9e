// Render time of a level's views, offscreen at 1280x720, with the level as the player leaves
// it (every lantern lit): the camera stands at each point of view in turn, walkable ones turned
// as they arrive and close-ups framed, and the slowest is the level's busiest view. The loop then
// renders that view; the counters name it and give every view's mean. Arguments: the level, the
// sun's shadows (0 off, 1 low, 2 high) and whether the camera sways a little every frame, as
// when the player looks round (1), or stands still at the view (0). PAPER_BENCH_HIDE=Water,Palm
// switches those nodes off first, to see what they cost (PAPER_BENCH_NO_GRAIN=1 the UI's
// paper grain); PAPER_BENCH_VIEW=pointStart takes that view alone, so that two builds are
// timed on the same one; PAPER_SAVE_RENDERS=DIR writes the
// busiest view's picture there.
//   LP_NUM_THREADS=2 taskset -c 13,14 build/papershards_bench --benchmark_filter=LevelViews
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/content_setup.hpp"
#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/camera.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/ui_layout.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "levels/level_script.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"
#include "util/utils.hpp"
#include "gl_bench.hpp"

namespace {

// The level's own log lines stay out of the benchmark's table.
struct Quiet {
  eng::LogSink old = eng::setLogSink([](eng::LogLevel, const std::string&) {});
  ~Quiet() { eng::setLogSink(old); }
};

double msOf(eng::gl::Renderer& r, eng::World& w, int frames) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) r.render(w);
  glFinish();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

void BM_LevelViews(benchmark::State& state) {
  const std::string scene = "Level" + std::to_string(state.range(0));
  GlBench gl;
  if (!gl.open(state)) return;
  Quiet quiet;
  {
    eng::gl::Renderer& r = *gl.renderer;
    r.adaptShadows = false;
    r.shadowQuality = static_cast<eng::gl::ShadowQuality>(state.range(1));
    const bool sway = state.range(2) != 0;
    eng::prefs().deleteAll();
    Utils::DeleteSaved(scene);
    eng::setResourcesDir(app::contentRoot().string());
    eng::World w;
    w.fixedDeltaTime = 1.0 / 60;
    w.screenSize = gl.window->drawableSize();
    app::installGameContent(w, std::make_shared<eng::ContentLibrary>(app::contentRoot(), "content"));
    if (!w.loadSceneNow(scene)) {
      state.SkipWithError(("cannot load " + scene).c_str());
      return;
    }
    for (int i = 0; i < 1200; ++i) {
      w.tick(0);
      if (game::Cutscene::isPlaying) game::Cutscene::Skip();
    }
    auto* script = dynamic_cast<game::LevelScript*>(game::Global::Process.get());
    eng::Camera* cam = game::Global::Camera.get();
    if (!script || !cam) {
      state.SkipWithError("the level did not start");
      return;
    }
    script->startRoutine(script->Lanterns(1, 100, true));
    if (const char* hide = std::getenv("PAPER_BENCH_HIDE")) {
      std::istringstream names(hide);
      for (std::string name; std::getline(names, name, ',');)
        if (eng::Node* n = w.find(name)) n->setActive(false);
    }
    if (std::getenv("PAPER_BENCH_NO_GRAIN"))
      for (eng::Canvas* c : w.findAll<eng::Canvas>(true)) c->paperGrain = 0.f;
    for (int i = 0; i < 3; ++i) w.tick(0);
    r.render(w);  // the first frame uploads the meshes
    std::string busiest;
    double worst = 0, sum = 0;
    eng::Vec3 bestPos{0.f};
    eng::Quat bestRot = eng::identityQuat();
    int views = 0;
    const char* only = std::getenv("PAPER_BENCH_VIEW");
    for (game::POV* p : w.findAll<game::POV>()) {
      eng::Node& at = *p->node();
      if (only && at.name != only) continue;
      eng::Vec3 pos;
      eng::Quat rot;
      game::CloseUpPose(at, *cam, pos, rot);
      cam->orthographic = false;
      cam->node()->setPositionAndRotation(pos, rot);
      double ms = msOf(r, w, 8);
      sum += ms;
      ++views;
      if (ms > worst) {
        worst = ms;
        busiest = at.name;
        bestPos = pos;
        bestRot = rot;
      }
    }
    cam->node()->setPositionAndRotation(bestPos, bestRot);
    int frame = 0;
    double r0 = rasterSeconds();
    for (auto _ : state) {
      if (sway) {
        float yaw = (++frame & 1) ? 0.3f : -0.3f;  // degrees either side of the view
        cam->node()->setPositionAndRotation(bestPos, eng::angleAxis(yaw, eng::Vec3(0, 1, 0)) * bestRot);
      }
      r.render(w);
      glFinish();
    }
    // The raster threads' CPU time a frame: what the frame asks of the cores, which a loaded
    // host's wall time overstates.
    state.counters["raster"] = (rasterSeconds() - r0) * 1000.0 / static_cast<double>(state.iterations());
    gl.saveFrame("level_view_" + std::to_string(state.range(0)) + "_" +
                 std::to_string(state.range(1)) + "_" + std::to_string(state.range(2)));
    state.counters["views"] = views;
    state.counters["mean_ms"] = views ? sum / views : 0;
    state.counters["busiest_ms"] = worst;
    state.counters["triangles"] = static_cast<double>(r.stats().triangles);
    state.counters["draws"] = r.stats().draws;
    state.counters["lods"] = r.stats().lods;
    state.counters["casters"] = r.stats().shadowCasters;
    state.counters["maps"] = r.stats().shadowMapDraws;
    state.SetLabel("busiest: " + busiest);
    game::Templates::SetLoader(nullptr);
  }
}
BENCHMARK(BM_LevelViews)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}, {0}})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2}, {1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
