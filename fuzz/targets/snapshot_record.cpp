// A level snapshot as read from the data folder: parsed, checked for its version, and written
// back the way a save writes it.
#include "record_round_trip.hpp"
#include "state/level_saver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::LevelSaver::AllData snapshot;
  try {
    snapshot = eng::parseRecord<game::LevelSaver::AllData>(fuzz::text(data, size));
  } catch (const eng::RecordError&) {
    return 0;
  }
  fuzz::expectRoundTrip(snapshot, "snapshot");
  return 0;
}
