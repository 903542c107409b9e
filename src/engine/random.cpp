/*
 * Draws whole and fractional numbers from one generator and remembers the seed it was given.
 */
#include "engine/random.hpp"

namespace eng {

Random::Random(World&) { seed(std::random_device{}()); }

void Random::seed(uint32_t s) {
  seed_ = s;
  gen_.seed(s);
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi)(gen_);
}

float Random::range(float lo, float hi) {
  // Written negated so that a NaN bound also returns lo.
  if (!(hi > lo)) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(gen_);
}

}  // namespace eng
