/*
 * Plays a turn of one piece as a drag would: each step is tested, then applied and lifted, and a
 * refusal ends the stepping. The snap follows in either case, and the outcome is read from where
 * the piece comes to rest.
 */
#include "origami/fold_plan.hpp"

#include <cmath>

#include "engine/math.hpp"
#include "engine/node.hpp"
#include "origami/fold_hinge.hpp"
#include "origami/origami.hpp"

namespace game {

FoldOutcome PlayFold(Origami& piece, float angle, float stepDeg) {
  FoldOutcome out;
  FoldHinge* h = piece.Hinge();
  if (!h) {
    out.why = "'" + piece.node()->name + "' has no turnable draggable";
    return out;
  }
  const float start = h->FoldAngle();
  const float span = std::fabs(angle - start);
  const float dir = angle > start ? 1.f : -1.f;
  // A step of zero or less would skip the loop altogether, so it becomes 2 degrees.
  stepDeg = stepDeg > 0 ? stepDeg : 2.f;
  // c is the distance from start, and the last step is cut to fit: from 0 to -5 in steps of 2 it
  // runs 2, 4, 5.
  for (float c = std::min(stepDeg, span); c > 0;) {
    if (piece.CheckAllOrigami(dir * c)) {
      out.refused = true;
      // The refused step was not applied, so this is the last angle the piece was allowed to
      // reach.
      out.refusedAt = h->FoldAngle();
      break;
    }
    h->SetFoldAngle(start + dir * c);
    piece.ResetOrigami();
    if (c >= span) break;
    c = std::min(c + stepDeg, span);
  }
  h->SnapNow();
  out.endAngle = h->FoldAngle();
  out.reached = std::fabs(eng::deltaAngle(out.endAngle, angle)) < 0.5f;
  return out;
}

}  // namespace game
