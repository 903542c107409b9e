// A sound clip file (packaged .wav), decoded as the sound service decodes it.
#include <span>

#include "engine/audio_clip.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto clip = eng::parseWav(std::span<const uint8_t>(data, size), "fuzz", error);
  if (!clip && error.empty()) fuzz::fail("a sound refused without a message");
  return 0;
}
