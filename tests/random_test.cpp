// The world's random numbers and the seed a run takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"

using namespace eng;

TEST(Random, TheSameSeedGivesTheSameNumbersInTheirBounds) {
  // Each call builds a new world, so two equal lists can come only from the seed and not from
  // generator state left by an earlier draw.
  auto draw = [](uint32_t seed) {
    World w;
    Random& r = w.ensureService<Random>();
    r.seed(seed);
    std::vector<float> v;
    for (int i = 0; i < 50; ++i) {
      // The int range includes both ends, so 3 may come up, while the float range below stops
      // short of its upper end.
      int k = r.range(1, 3);
      EXPECT_TRUE(k >= 1 && k <= 3) << k;
      float f = r.range(-2.f, 2.f);
      EXPECT_TRUE(f >= -2.f && f < 2.f) << f;
      v.push_back(static_cast<float>(k));
      v.push_back(f);
    }
    return v;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
  World w;
  EXPECT_EQ(w.ensureService<Random>().range(5, 5), 5);
  EXPECT_EQ(w.ensureService<Random>().range(5, 2), 5) << "an empty range gives its low end";
}

TEST(Random, SeedFromTheCommandLineElseFixedForAutoplayAndRecording) {
  struct Case {
    std::vector<std::string> args;
    std::optional<uint32_t> seed;
  };
  // A seed of 0 counts as given and must win over the fixed one, which is why the absence of a
  // seed is nullopt and not 0.
  for (const Case& c : {Case{{"--seed", "42"}, 42u}, Case{{"--autoplay", "--seed", "0"}, 0u},
                        Case{{"--autoplay"}, app::kFixedSeed},
                        Case{{"--autoplay", "--record"}, app::kFixedSeed},
                        Case{{"--seed", "4294967295"}, 4294967295u}, Case{{}, std::nullopt}}) {
    std::string error;
    auto o = app::parseOptions(c.args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(app::runSeed(*o), c.seed) << (c.args.empty() ? "" : c.args.back());
  }
  // 4294967296 is one more than a uint32_t can hold, so it must be refused, not wrapped to 0.
  for (const char* bad : {"-1", "4294967296", "x", "1.5"}) {
    std::string error;
    EXPECT_FALSE(app::parseOptions({"--seed", bad}, error)) << bad;
    EXPECT_EQ(error, std::string("--seed needs a whole number from 0 to 4294967295, got '") + bad + "'");
  }
}
