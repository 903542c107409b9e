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

}  // namespace
