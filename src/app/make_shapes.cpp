/*
 * Ticks the world until the level's start-up is over, then takes the root origami figures one at a
 * time. playPlan turns the pieces of the live figure itself, and makeShapes then saves whatever
 * pose that left, so the saving must come after the folding. A figure that fails is logged and
 * skipped while the others still get their files; the failure shows in the exit code.
 */
#include "app/make_shapes.hpp"

#include <cmath>
#include <optional>

#include "app/platform.hpp"
#include "engine/json_fields.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "origami/fold_plan.hpp"
#include "origami/origami.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace app {

namespace {

// Bounds the wait for the start-up, so a level that never settles ends in an error rather than an
// endless loop.
constexpr long kMaxStartFrames = 3600;

// Rounds to one decimal for messages only: 89.96 is shown as 90, so a reported angle can look
// equal to the one asked for.
std::string deg(float a) { return eng::numberText(std::round(a * 10) / 10); }

// Plays one figure's plan; false (and the reason logged) when it cannot be played to its end.
bool playPlan(game::Origami& root, const std::string& scene) {
  const std::string name = root.node()->name;
  const std::string res = scene + "/" + name + ".plan";
  std::optional<std::string> text;
  try {
    text = eng::loadResourceText(res);
  } catch (const eng::ResourceError& e) {
    eng::logError("make-shapes: the fold plan '" + res + "' cannot be read: " + e.what());
    return false;
  }
  if (!text) {
    eng::logError("make-shapes: the figure '" + name + "' has no fold plan (content/" + res +
                  ".jsonc)");
    return false;
  }
  game::FoldPlan plan;
  try {
    plan = eng::parseRecord<game::FoldPlan>(*text);
  } catch (const eng::RecordError& e) {
    eng::logError("make-shapes: content/" + res + ".jsonc: " + e.what());
    return false;
  }
  if (plan.folds.empty()) {
    eng::logError("make-shapes: content/" + res + ".jsonc has no folds");
    return false;
  }
  for (size_t i = 0; i < plan.folds.size(); ++i) {
    const game::FoldPlan::Fold& f = plan.folds[i];
    std::string where = "make-shapes: content/" + res + ".jsonc, fold " + std::to_string(i + 1) + ": ";
    game::Origami* piece = nullptr;
    // The root is left out, so a plan cannot fold it by name. The loop runs on after a match: of
    // pieces sharing a name, the last is taken.
    for (game::Origami* o : root.Pieces())
      if (o->node()->name == f.piece && o != &root) piece = o;
    if (!piece) {
      eng::logError(where + "the figure '" + name + "' has no piece '" + f.piece + "'");
      return false;
    }
    // Each fold starts from the pose the folds before it left, so their order in the plan matters
    // and the first failure ends the plan.
    game::FoldOutcome out = game::PlayFold(*piece, f.angle);
    if (!out.why.empty()) {
      eng::logError(where + out.why);
      return false;
    }
    if (!out.reached) {
      eng::logError(where + "the fold of '" + f.piece + "' to " + deg(f.angle) +
                    " degrees was refused at " + deg(out.refusedAt) + " degrees and it ended at " +
                    deg(out.endAngle));
      return false;
    }
  }
  return true;
}

}  // namespace

int makeShapes(eng::World& w, Platform& platform, const std::string& scene) {
  long n = 0;
  for (; n < kMaxStartFrames; ++n) {
    if (!platform.pumpEvents(w)) return 1;
    w.tick(platform.frameSeconds());
    // The world counts as started from the third tick at the earliest (n is 2), once no tracked
    // routine runs and no "Waiter" is left. Breaking here keeps n below the limit, which is how
    // the test after the loop tells success from a timeout.
    if (n >= 2 && game::CP::CheckCoroutines() && w.findWithTag("Waiter").empty()) break;
  }
  if (n == kMaxStartFrames || !game::Global::Level) {
    eng::logError("make-shapes: '" + scene + "' did not start as a level");
    return 1;
  }
  std::vector<game::Origami*> roots;
  for (game::Origami* o : game::Global::Level->getAllInChildren<game::Origami>())
    if (o->IsRoot()) roots.push_back(o);
  if (roots.empty()) {
    eng::logError("make-shapes: '" + scene + "' has no origami figure");
    return 1;
  }
  int rc = 0;
  for (game::Origami* root : roots) {
    if (!playPlan(*root, scene)) {
      rc = 1;
      continue;
    }
    const std::string res = root->ShapeResource();
    try {
      Utils::SaveJSONRes(root->GenShape(), res);
    } catch (const std::exception& e) {
      eng::logError("make-shapes: cannot write " + res + ".json: " + e.what());
      rc = 1;
      continue;
    }
    eng::logInfo("make-shapes: wrote " + res + ".json (" + std::to_string(root->Pieces().size()) +
                 " pieces)");
  }
  return rc;
}

}  // namespace app
