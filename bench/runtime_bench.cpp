// Cost of tracking a routine and of a frame full of object motions.
#include <benchmark/benchmark.h>

#include "engine/world.hpp"
#include "runtime/cp.hpp"
#include "levels/level_script.hpp"

using namespace eng;
using namespace game;

namespace {
Routine oneFrame() { co_await nextFrame(); }
}  // namespace

// Start a tracked routine, let it end: one append and one removal on top of the engine's work.
static void BM_TrackedRoutine(benchmark::State& state) {
  World w;
  auto* p = w.adopt(Node::create("Cam"))->add<LevelScript>();
  for (auto _ : state) {
    CP::StartCoroutine2(p, oneFrame());
    w.tick(0.016);
    benchmark::DoNotOptimize(CP::CheckCoroutines());
  }
}
BENCHMARK(BM_TrackedRoutine);

static void BM_UntrackedRoutine(benchmark::State& state) {
  World w;
  auto* p = w.adopt(Node::create("Cam"))->add<LevelScript>();
  for (auto _ : state) {
    p->startRoutine(oneFrame());
    w.tick(0.016);
  }
}
BENCHMARK(BM_UntrackedRoutine);

// One frame in which n tracked motions each take a step.
static void BM_MotionFrame(benchmark::State& state) {
  World w;
  w.fixedDeltaTime = 1e-9;  // the motions never finish during the run
  auto* p = w.adopt(Node::create("Cam"))->add<LevelScript>();
  Node* level = w.adopt(Node::create("Level"));
  for (int i = 0; i < state.range(0); ++i)
    CP::StartCoroutine2(p, p->MoveTo2(level->createChild("n"), {1, 0, 0}, 1e9f));
  for (auto _ : state) w.tick(0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MotionFrame)->Arg(10)->Arg(100);
