#pragma once
// What the game knows of each level beyond its rules, one record per level scene, registered
// next to the level's script (RegisterLevelFacts, beside RegisterLevelNeeds) and read by the
// menu, the recorder and the runtime: how many shards the level hides, the point of view a
// recording rewinds to, and whether its number displays belong to its recorded state. A level's
// number is in its scene's name, "Level" followed by it.
//
// Shards are scene objects named "shard" 1, 2 …; a found one is remembered as the preference
// ShardKey(scene, name) = 1.
#include <string>

namespace game {

struct LevelFacts {
  int shards = 0;  // shards hidden in the level
  std::string start = "pointStart";  // under "Points"
  bool numberDisplays = false;  // its text displays tagged "texter" are recorded and replayed
};

// Returns true, for use as a static initialiser.
bool RegisterLevelFacts(const std::string& scene, LevelFacts facts);

namespace levels {

// The highest shard number a level may use; found shards are counted up to it.
constexpr int kMaxShardNumber = 10;

// The facts of a scene; the defaults (no shards, "pointStart") for one without any.
const LevelFacts& Of(const std::string& scene);
// "Level" followed by the number; and back, -1 for a scene that is no numbered level.
std::string SceneOf(int number);
int NumberOf(const std::string& scene);
// The numbered levels with facts are 0 … Count() − 1.
int Count();
// The facts of level `number`; defaults when it has none.
const LevelFacts& Numbered(int number);
// The preference that remembers a found shard: scene, ".", the shard's name.
std::string ShardKey(const std::string& scene, const std::string& shard);
// Shards found in level `number`, and in all levels; shards hidden in all levels.
int ShardsFound(int number);
int ShardsFoundAll();
int ShardsHidden();

}  // namespace levels

}  // namespace game
