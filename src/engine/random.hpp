#pragma once
// The world's random numbers: one generator per world, seeded once. Content and game code draw
// from it rather than from generators of their own, so a run with a fixed seed repeats: the
// autoplayer and the recorder fix it, and their recordings come out the same byte for byte.
#include <cstdint>
#include <random>

namespace eng {

class World;

class Random {
 public:
  // Seeded from the system's entropy until `seed` is called.
  explicit Random(World&);
  void seed(uint32_t s);
  uint32_t seedUsed() const { return seed_; }
  // A whole number in lo … hi, both included (lo when hi < lo).
  int range(int lo, int hi);
  // A number in [lo, hi).
  float range(float lo, float hi);

 private:
  std::mt19937 gen_;
  uint32_t seed_ = 0;
};

}  // namespace eng
