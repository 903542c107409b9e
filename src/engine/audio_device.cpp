/*
 * Advances the mixer by whole device frames counted from the start time, so rounding in one call
 * never adds to the next.
 */
#include "engine/audio_device.hpp"

#include <cmath>

namespace eng {

void NullAudioDevice::sync(Mixer& mixer, double seconds) {
  double elapsed = seconds - start_;
  if (!(elapsed > 0)) return;
  auto target = static_cast<uint64_t>(std::floor(elapsed * mixer.deviceRate() + 1e-6));
  if (target <= done_) return;
  mixer.advance(static_cast<size_t>(target - done_));
  done_ = target;
}

}  // namespace eng
