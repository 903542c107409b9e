#pragma once
// The content check's second pass: every level scene is started headless, in a fresh data
// folder, and looked at as a player would find it.
//
// - the level's needs again, with the names its start-up makes, and names used twice under
//   "Level";
// - every object the player can slide or turn once the level has started stays pressable by a
//   finger in each of its snap states, from some point of view the player can get to;
// - its walkthrough is played; before each step, the object the step presses is pressable by a
//   finger from where it is used, and an object it slides or turns is, in every snap state;
// - the walkthrough plays to the level's end, and the level logs no error meanwhile.
#include <memory>
#include <string>
#include <vector>

namespace eng {
class ContentErrors;
class ContentLibrary;
}  // namespace eng

namespace app {

// The level scenes of the library: those with a level script.
std::vector<std::string> levelScenes(const eng::ContentLibrary& lib);

// Every level scene, one after the other. Scenes with faults of their own in `errors` are left
// out: they cannot start.
void checkStartedLevels(const std::shared_ptr<eng::ContentLibrary>& lib, eng::ContentErrors& errors);

// One of them, as checkStartedLevels checks each (nothing when `scene` is no level scene): each
// level starts in a world and a data folder of its own, so levels can be checked apart.
void checkStartedLevel(const std::shared_ptr<eng::ContentLibrary>& lib, eng::ContentErrors& errors,
                       const std::string& scene);

}  // namespace app
