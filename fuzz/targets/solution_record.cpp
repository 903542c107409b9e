// A recorded solution (Level0/track.json): parsed, checked for replay, and written back as the
// recorder writes it.
#include "record_round_trip.hpp"
#include "state/recorder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::Recorder::Steps steps;
  try {
    steps = game::Recorder::ParseSteps(fuzz::text(data, size));
  } catch (const std::exception&) {
    return 0;
  }
  const std::vector<game::Process::SS> tasks = {{"sunduk", false}, {"setkey", false},
                                                {"openkey", false}, {"spyglass", false}};
  if (!game::Recorder::Unplayable(steps, nullptr).empty()) return 0;
  (void)game::Recorder::Unplayable(steps, &tasks);
  fuzz::expectRoundTrip(steps, "solution");
  return 0;
}
