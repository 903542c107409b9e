/*
 * Keeps one record per scene name in a map and answers questions about numbered levels from it.
 * Totals walk the numbers from 0 up to the count, taking hidden shards from the records and found
 * ones from the preferences.
 */
#include "runtime/level_facts.hpp"

#include <map>

#include "engine/prefs.hpp"

namespace game {

namespace {
// Built on first use, so static initialisers in other source files can register records in
// whatever order they run.
std::map<std::string, LevelFacts>& registry() {
  static std::map<std::string, LevelFacts> r;
  return r;
}
const LevelFacts kNone{};
}  // namespace

bool RegisterLevelFacts(const std::string& scene, LevelFacts facts) {
  // Registering a scene again replaces its earlier record.
  registry()[scene] = std::move(facts);
  return true;
}

namespace levels {

const LevelFacts& Of(const std::string& scene) {
  auto it = registry().find(scene);
  return it == registry().end() ? kNone : it->second;
}

std::string SceneOf(int number) { return "Level" + std::to_string(number); }

int NumberOf(const std::string& scene) {
  const std::string prefix = "Level";
  // Allowing one to four characters after the prefix keeps the number at 9999 or below, so it
  // cannot overflow.
  if (scene.size() <= prefix.size() || scene.size() > prefix.size() + 4 ||
      scene.compare(0, prefix.size(), prefix) != 0)
    return -1;
  int n = 0;
  for (size_t i = prefix.size(); i < scene.size(); ++i) {
    if (scene[i] < '0' || scene[i] > '9') return -1;
    n = n * 10 + (scene[i] - '0');
  }
  // "Level05" is not level 5's scene.
  return SceneOf(n) == scene ? n : -1;
}

// One more than the highest number, not the number of records: Level0 and Level3 alone give 4. The
// map sorts names as text, with Level10 before Level2, so the comparison is needed to keep the
// largest.
int Count() {
  int n = 0;
  for (auto& [scene, f] : registry())
    if (int k = NumberOf(scene); k >= n) n = k + 1;
  return n;
}

const LevelFacts& Numbered(int number) { return Of(SceneOf(number)); }

std::string ShardKey(const std::string& scene, const std::string& shard) {
  return scene + "." + shard;
}

int ShardsFound(int number) {
  int n = 0;
  for (int i = 1; i <= kMaxShardNumber; ++i)
    if (eng::prefs().getInt(ShardKey(SceneOf(number), "shard" + std::to_string(i)), 0) != 0) ++n;
  return n;
}

int ShardsFoundAll() {
  int n = 0;
  for (int l = 0; l < Count(); ++l) n += ShardsFound(l);
  return n;
}

int ShardsHidden() {
  int n = 0;
  for (int l = 0; l < Count(); ++l) n += Numbered(l).shards;
  return n;
}

}  // namespace levels

}  // namespace game
