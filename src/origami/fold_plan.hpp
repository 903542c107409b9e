#pragma once
// Folding by the figure's own rules without a finger: a turn played in small steps, each one
// put to the fold test first and lifted after, then the snap and the settling, exactly as a
// drag ends. The figure-file command plays a figure's fold plan with it, so target figures are
// made by the game's rules rather than typed in.
#include <string>
#include <vector>

namespace game {

class Origami;

// The folds that make a figure's target, stored beside its figure file as
// <Scene>/<root>.plan.jsonc: {"folds": [{"piece": "origami.A", "angle": -180}, ...]}.
struct FoldPlan {
  struct Fold {
    std::string piece;
    float angle = 0;  // the fold angle to turn the piece to, degrees
    template <class V>
    void fields(V& v) {
      v("piece", piece);
      v("angle", angle);
    }
  };
  std::vector<Fold> folds;
  template <class V>
  void fields(V& v) {
    v("folds", folds);
  }
};

struct FoldOutcome {
  bool reached = false;  // the piece ended at the angle asked for
  bool refused = false;  // a step was refused on the way (the snap may still get there)
  float refusedAt = 0;   // the angle of the refused step
  float endAngle = 0;
  std::string why;       // set when the piece cannot be turned at all
};

// Turns the piece to `angle` in steps of `stepDeg`.
FoldOutcome PlayFold(Origami& piece, float angle, float stepDeg = 2);

}  // namespace game
