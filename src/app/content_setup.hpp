#pragma once
// Where the game's content comes from, and the content check.
#include <filesystem>
#include <memory>

namespace eng {
class ContentLibrary;
class World;
}  // namespace eng

namespace app {

// "resources" next to the binary (the packaged copy of content/); when that folder is missing,
// as in a build tree that never ran the resources step, the source tree's content/ folder.
std::filesystem::path contentRoot();

// Makes the library the world's scene loader and the game's source of templates, and loads the
// clips and timelines scenes may name (faults are logged; scenes that need a bad one fail).
void installGameContent(eng::World& world, const std::shared_ptr<eng::ContentLibrary>& lib);

// Builds every scene, prefab and registered asset, then starts every level scene headless and
// plays its walkthrough (app/live_check.hpp); prints each fault with its place on standard error
// and a one-line summary on standard output. Returns the exit code: 0 clean, 1 faults.
int checkContent(const std::shared_ptr<eng::ContentLibrary>& lib);

}  // namespace app
