// One frame of a synthetic scene: 5000 nodes and 1000 behaviours, most of them idle, a few doing
// small work in update, some running a routine that waits for the next frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/world.hpp"

using namespace eng;

namespace {

// Most behaviours in a level only react to events: their frame passes find nothing to do.
struct Idle : BehaviourT<Idle> {};

// Turns its node a little each frame, which dirties the node's subtree.
struct Spinner : BehaviourT<Spinner> {
  float angle = 0;
  void update() override {
    angle += 30.f * world()->deltaTime();
    node()->setLocalRotation(angleAxis(angle, Vec3(0, 1, 0)));
  }
};

// Counts frames and reads its node's world position, as a trigger check would.
struct Watcher : BehaviourT<Watcher> {
  int frames = 0;
  float seen = 0;
  void update() override { ++frames; }
  void lateUpdate() override { seen += node()->position().y; }
};

Routine pulse(Node* n, float* acc) {
  for (;;) {
    *acc += n->localPosition().x;
    co_await nextFrame();
  }
}

struct Pulser : BehaviourT<Pulser> {
  float acc = 0;
  void start() override { startRoutine(pulse(node(), &acc)); }
};

struct Scene {
  World w;
  std::vector<Node*> nodes;
  Scene() {
    w.fixedDeltaTime = 1.0 / 60.0;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-20.f, 20.f);
    // 50 roots of 100 nodes: a few levels deep, as prefabs nest.
    for (int r = 0; r < 50; ++r) {
      auto root = Node::create("Root" + std::to_string(r));
      std::vector<Node*> tree{root.get()};
      for (int i = 1; i < 100; ++i) {
        Node* parent = tree[std::uniform_int_distribution<size_t>(0, tree.size() - 1)(rng)];
        if (tree.size() > 10 && parent == tree[0]) parent = tree[1];
        Node* n = parent->createChild("N" + std::to_string(i));
        n->setLocalPosition({pos(rng), pos(rng) * 0.1f, pos(rng)});
        tree.push_back(n);
      }
      // A few switched-off parts, as a level keeps hidden pieces for later.
      if (r % 10 == 3) tree[5]->setActive(false);
      nodes.insert(nodes.end(), tree.begin(), tree.end());
      w.adopt(std::move(root));
    }
    // 1000 behaviours on distinct nodes: 850 idle (some disabled), 50 spinners, 50 watchers,
    // 50 routines.
    std::vector<Node*> hosts = nodes;
    std::shuffle(hosts.begin(), hosts.end(), rng);
    for (int i = 0; i < 1000; ++i) {
      Node* n = hosts[static_cast<size_t>(i)];
      if (i < 50)
        n->add<Spinner>();
      else if (i < 100)
        n->add<Watcher>();
      else if (i < 150)
        n->add<Pulser>();
      else if (auto* b = n->add<Idle>(); i % 17 == 0)
        b->setEnabled(false);
    }
    w.tick(0);  // start runs
  }
};

void BM_WorldTick(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.w.tick(0);
  state.counters["nodes"] = static_cast<double>(s.nodes.size());
  state.counters["routines"] = static_cast<double>(s.w.routineCount());
}
BENCHMARK(BM_WorldTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
