#pragma once
// Every clip the game plays, by name, with the function that makes it.
#include <functional>
#include <string>
#include <vector>

#include "dsp.hpp"

namespace synth {

enum class Kind { Effect, Music, Ambience };

struct ClipMaker {
  std::string name;
  Kind kind;
  std::function<Buffer(Rng&)> make;
};

constexpr int kEffectRate = 44100;
constexpr int kLoopRate = 22050;

std::vector<ClipMaker> effectClips();
std::vector<ClipMaker> musicClips();
std::vector<ClipMaker> ambienceClips();

}  // namespace synth
