// An origami fold plan (the folds that make a figure's target, read by --make-shapes).
#include "origami/fold_plan.hpp"
#include "record_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::FoldPlan plan;
  try {
    plan = eng::parseRecord<game::FoldPlan>(fuzz::text(data, size));
  } catch (const eng::RecordError&) {
    return 0;
  }
  fuzz::expectRoundTrip(plan, "fold plan");
  return 0;
}
