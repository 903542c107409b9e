// An origami figure file (the target shape of a figure): read as the level start reads it.
#include "origami/origami.hpp"
#include "record_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::Origami::Shapes shapes;
  try {
    shapes = eng::parseRecord<game::Origami::Shapes>(fuzz::text(data, size));
  } catch (const eng::RecordError&) {
    return 0;
  }
  fuzz::expectRoundTrip(shapes, "figure");
  return 0;
}
