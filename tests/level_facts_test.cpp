// The per-level facts the menu, the recorder and the runtime read.
#include <gtest/gtest.h>

#include <string>

#include "runtime/level_facts.hpp"

using namespace game;

TEST(LevelFacts, EveryLevelHasItsShardsStartAndDisplays) {
  // Hidden shards by level number, 0 to 10. They add up to 28, which ShardsHidden must return as
  // well, so a changed count has to be changed here too.
  const int hidden[] = {1, 2, 2, 3, 3, 4, 3, 3, 4, 1, 2};
  ASSERT_EQ(levels::Count(), 11);
  int sum = 0;
  for (int l = 0; l < 11; ++l) {
    const LevelFacts& f = levels::Numbered(l);
    EXPECT_EQ(f.shards, hidden[l]) << "level " << l;
    sum += f.shards;
    // Levels 0 to 7 start at pointStart, level 8 at point6, levels 9 and 10 at point1.
    const char* start = l == 8 ? "point6" : l >= 9 ? "point1" : "pointStart";
    EXPECT_EQ(f.start, start) << "level " << l;
    EXPECT_EQ(f.numberDisplays, l == 4) << "level " << l;
  }
  EXPECT_EQ(levels::ShardsHidden(), sum);
  EXPECT_EQ(levels::Of("LevelSandbox").shards, 0) << "a scene without facts gets the defaults";
  EXPECT_EQ(levels::Of("LevelSandbox").start, "pointStart");
  EXPECT_EQ(levels::ShardKey("Level3", "shard2"), "Level3.shard2");
}

TEST(LevelFacts, OnlyLevelAndItsNumberNameALevel) {
  struct Case {
    const char* scene;
    int number;
  };
  // -1 means the name gives no level number: a leading zero, no digits, letters after the digits
  // and a number as large as 99999 are all refused.
  for (Case c : {Case{"Level0", 0}, Case{"Level10", 10}, Case{"Level05", -1}, Case{"Level", -1},
                 Case{"LevelTest", -1}, Case{"Level4b", -1}, Case{"Title", -1},
                 Case{"Level99999", -1}})
    EXPECT_EQ(levels::NumberOf(c.scene), c.number) << c.scene;
}
