// Origami folding and matching: the fold test of one turning step for a flap of 12 pieces, the
// whole step (test, turn, lift), and the 100-sample match test. Target: each under 0.2 ms, so
// a fold never costs a frame.
#include <benchmark/benchmark.h>

#include "../tests/origami_fixture.hpp"

using namespace origamitest;

namespace {

// The root with a flap on its right and, on its left, a chain of 12 pieces each hinged to the
// far edge of the one before: turning the first turns all 12.
struct ChainFigure : Figure {
  DragableSimple* first = nullptr;
  ChainFigure() {
    flap(root, "origami.R", {0.1f, 0, 0}, 180);
    Node* parent = root;
    Vec3 at(-0.1f, 0, 0);
    for (int i = 0; i < 12; ++i) {
      DragableSimple* d = flap(parent, "origami.c" + std::to_string(i), at, 0, flapOutline(0.05f, 0.2f));
      if (!first) first = d;
      parent = d->node();
      at = {-0.05f, 0, 0};
    }
    w.tick(1.0 / 60);
  }
};

void BM_FoldTest12PieceFlap(benchmark::State& state) {
  ChainFigure f;
  Origami* o = f.first->node()->get<Origami>();
  for (auto _ : state) benchmark::DoNotOptimize(o->CheckAllOrigami(-10));
}
BENCHMARK(BM_FoldTest12PieceFlap)->Unit(benchmark::kMicrosecond);

void BM_TurningStep12PieceFlap(benchmark::State& state) {
  ChainFigure f;
  Origami* o = f.first->node()->get<Origami>();
  float angle = -20;
  for (auto _ : state) {
    // Back and forth between two angles, so every step moves the flap and its colliders; the
    // test is given the change since the press (at 0), as a drag gives it.
    angle = angle == -20 ? -22 : -20;
    if (!o->CheckAllOrigami(angle)) {
      f.first->SetFoldAngle(angle);
      o->ResetOrigami();
    }
  }
  if (f.first->Angle != angle) state.SkipWithError("the flap was refused: the step measured less");
}
BENCHMARK(BM_TurningStep12PieceFlap)->Unit(benchmark::kMicrosecond);

void BM_CheckShape(benchmark::State& state) {
  Figure f;
  f.twoFlaps();
  f.fold("origami.A", -180);
  f.ro->shapes = f.ro->GenShape();
  f.ro->hasShapes = true;
  f.ro->ShowShape();
  f.ro->GenBounds();
  f.board->findChild("PointFigure1")->get<BoxCollider>()->setEnabled(false);
  f.w.tick(1.0 / 60);
  bool matched = f.ro->CheckShape();
  if (!matched) state.SkipWithError("the figure does not match its target");
  for (auto _ : state) benchmark::DoNotOptimize(f.ro->CheckShape());
}
BENCHMARK(BM_CheckShape)->Unit(benchmark::kMicrosecond);

}  // namespace
