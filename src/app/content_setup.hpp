#pragma once
// Where the game's content comes from, and the content check.
#include <filesystem>

namespace eng {
class ContentLibrary;
}

namespace app {

// "resources" next to the binary (the packaged copy of content/); when that folder is missing,
// as in a build tree that never ran the resources step, the source tree's content/ folder.
std::filesystem::path contentRoot();

// Builds every scene, prefab and registered asset; prints each fault with its place on standard
// error and a one-line summary on standard output. Returns the exit code: 0 clean, 1 faults.
int checkContent(eng::ContentLibrary& lib);

}  // namespace app
