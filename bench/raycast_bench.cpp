// Ray casts into a room-sized scene of about 3000 box and mesh colliders.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "engine/physics.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

struct Field {
  World w;
  std::vector<Ray> rays;
  explicit Field(int count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-50.f, 50.f), size(0.2f, 2.f), turn(0.f, 360.f);
    auto sheet = Mesh::box({1, 1, 0.001f});
    auto ball = Mesh::sphere(0.5f, 8, 12);
    for (int i = 0; i < count; ++i) {
      auto n = Node::create("N" + std::to_string(i));
      n->setLocalPosition({pos(rng), pos(rng) * 0.2f, pos(rng)});
      n->setLocalEulerAngles({turn(rng), turn(rng), 0});
      n->setLocalScale({size(rng), size(rng), size(rng)});
      n->layer = i % 4;
      if (i % 2)
        n->add<BoxCollider>();
      else
        n->add<MeshCollider>()->mesh = i % 4 ? sheet : ball;
      w.adopt(std::move(n));
    }
    for (int i = 0; i < 256; ++i) {
      Vec3 o(pos(rng), pos(rng) * 0.2f, pos(rng));
      Vec3 d(pos(rng), pos(rng) * 0.1f, pos(rng));
      rays.push_back(Ray{o, glm::normalize(d)});
    }
  }
};

// Colliders spread over the same room, so 3000 is ten times as dense as 300.
Field& field(int count = 3000) {
  static std::map<int, std::unique_ptr<Field>> fields;
  auto& f = fields[count];
  if (!f) f = std::make_unique<Field>(count);
  return *f;
}

void BM_RaycastFirst(benchmark::State& s) {
  Field& f = field(static_cast<int>(s.range(0)));
  size_t i = 0, hits = 0;
  for (auto _ : s) {
    RaycastHit h;
    hits += physics::raycast(f.w, f.rays[i++ % f.rays.size()], h);
    benchmark::DoNotOptimize(h);
  }
  s.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(s.iterations());
}
BENCHMARK(BM_RaycastFirst)->Arg(300)->Arg(3000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RaycastFirstShort(benchmark::State& s) {
  Field& f = field();
  size_t i = 0;
  for (auto _ : s) {
    RaycastHit h;
    benchmark::DoNotOptimize(physics::raycast(f.w, f.rays[i++ % f.rays.size()], h, 9.f));
  }
}
BENCHMARK(BM_RaycastFirstShort)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RaycastAll(benchmark::State& s) {
  Field& f = field();
  size_t i = 0;
  for (auto _ : s) benchmark::DoNotOptimize(physics::raycastAll(f.w, f.rays[i++ % f.rays.size()]));
}
BENCHMARK(BM_RaycastAll)->Repetitions(5)->ReportAggregatesOnly(true);

// The engine target: 10 000 first-hit casts against 1000 colliders, one iteration a frame. The
// moving variant shifts a tenth of the colliders and ticks the world before each frame's casts.
void castFrame(benchmark::State& s, bool moving) {
  Field& f = field(1000);
  std::vector<Ray> rays;
  for (int i = 0; i < 10000; ++i) {
    const Ray& r = f.rays[static_cast<size_t>(i) % f.rays.size()];
    rays.push_back(Ray{r.origin + Vec3(0.f, 0.01f * static_cast<float>(i % 97), 0.f), r.direction});
  }
  std::vector<Node*> movers;
  for (Node* r : f.w.roots())
    if (movers.size() < 100) movers.push_back(r);
  size_t hits = 0, frame = 0;
  for (auto _ : s) {
    if (moving) {
      float dx = (frame++ % 2) ? 0.05f : -0.05f;
      for (Node* n : movers) n->setLocalPosition(n->localPosition() + Vec3(dx, 0.f, 0.f));
      f.w.tick(1.0 / 60.0);  // a new frame: the index also compares every collider's shape
    }
    for (const Ray& r : rays) {
      RaycastHit h;
      hits += physics::raycast(f.w, r, h);
      benchmark::DoNotOptimize(h);
    }
  }
  s.SetItemsProcessed(s.iterations() * static_cast<int64_t>(rays.size()));
  s.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(s.iterations() * rays.size());
}

void BM_RaycastTarget(benchmark::State& s) { castFrame(s, false); }
BENCHMARK(BM_RaycastTarget)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RaycastTargetMoving(benchmark::State& s) { castFrame(s, true); }
BENCHMARK(BM_RaycastTargetMoving)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {
// What keeping the tree costs a frame: 100 of 1000 colliders moved, a tick, then one cast, which
// refits the moved boxes and compares every collider's shape. Against the same without moves.
void upkeep(benchmark::State& s, bool moving) {
  Field& f = field(1000);
  std::vector<Node*> movers;
  for (Node* r : f.w.roots())
    if (movers.size() < 100) movers.push_back(r);
  size_t frame = 0;
  for (auto _ : s) {
    if (moving) {
      float dx = (frame++ % 2) ? 0.05f : -0.05f;
      for (Node* n : movers) n->setLocalPosition(n->localPosition() + Vec3(dx, 0.f, 0.f));
    }
    f.w.tick(1.0 / 60.0);
    RaycastHit h;
    benchmark::DoNotOptimize(physics::raycast(f.w, f.rays[frame % f.rays.size()], h));
  }
}
void BM_RaycastIndexUpkeep(benchmark::State& s) { upkeep(s, true); }
BENCHMARK(BM_RaycastIndexUpkeep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_RaycastIndexStill(benchmark::State& s) { upkeep(s, false); }
BENCHMARK(BM_RaycastIndexStill)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace
