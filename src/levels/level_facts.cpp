// The facts of the levels whose scripts are still to be written. When a level's script is
// written, its entry moves into the script's file, beside its needs.
#include "runtime/level_facts.hpp"

namespace game {

namespace {
const bool kFacts = [] {
  RegisterLevelFacts("Level5", {.shards = 4});
  RegisterLevelFacts("Level6", {.shards = 3});
  RegisterLevelFacts("Level7", {.shards = 3});
  RegisterLevelFacts("Level8", {.shards = 4, .start = "point6"});
  RegisterLevelFacts("Level9", {.shards = 1, .start = "point1"});
  RegisterLevelFacts("Level10", {.shards = 2, .start = "point1"});
  return true;
}();
}  // namespace

}  // namespace game
