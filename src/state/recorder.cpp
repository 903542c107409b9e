#include "state/recorder.hpp"

#include "engine/types.hpp"

namespace game {

// The copies for hint playback are taken once the playback itself exists.
void Recorder::Init() {}

PAPER_REGISTER(Recorder) {}

}  // namespace game
