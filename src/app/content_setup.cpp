/*
 * Connects the content folder to a world and to the game's templates, and runs the content check.
 * installGameContent() ties the library to one world but sets a template loader that the whole
 * game shares. checkContent() gathers the faults of the static and the live checks in one list,
 * and both its output and its exit code come from that list.
 */
#include "app/content_setup.hpp"

#include <cstdio>
#include <string>

#include "app/live_check.hpp"
#include "engine/content.hpp"
#include "engine/host.hpp"
#include "engine/node.hpp"
#include "runtime/templates.hpp"

namespace app {

std::filesystem::path contentRoot() {
  std::error_code ec;
  // With the error code passed, a folder that cannot be examined counts as missing instead of
  // throwing.
  if (std::string base = eng::host::executableFolder(); !base.empty()) {
    std::filesystem::path p = std::filesystem::path(base) / "resources";
    if (std::filesystem::is_directory(p, ec)) return p;
  }
  return std::filesystem::path(PAPER_SOURCE_DIR) / "content";
}

void installGameContent(eng::World& world, const std::shared_ptr<eng::ContentLibrary>& lib) {
  eng::installContent(world, lib);
  eng::ContentErrors errors;
  lib->loadAssets(errors);
  eng::logContentErrors(errors);
  // Some templates are optional ("Prefabs/Waiter"): a missing one is no fault, a broken one is.
  game::Templates::SetLoader([lib](const std::string& path) -> std::unique_ptr<eng::Node> {
    if (!eng::ContentLibrary::validName(path) || !lib->exists(eng::ContentLibrary::prefabFile(path)))
      return nullptr;
    const eng::Node* t = lib->prefab(path);
    // The caller gets a tree of its own to change; the library's stays as the pattern for the next
    // request.
    return t ? t->cloneTree() : nullptr;
  });
}

int checkContent(const std::shared_ptr<eng::ContentLibrary>& lib) {
  eng::ContentErrors errors(500);
  auto s = lib->checkAll(errors);
  // Must follow checkAll(): levels whose files already have faults in `errors` are not started.
  checkStartedLevels(lib, errors);
  for (auto& line : errors.lines()) std::fprintf(stderr, "%s\n", line.c_str());
  auto plural = [](int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
  };
  std::string counted = plural(s.scenes, "scene") + ", " + plural(s.prefabs, "prefab") + ", " +
                        plural(s.models, "model") + ", " + plural(s.assets, "asset") + ", " + plural(s.otherFiles, "other file");
  if (errors.empty()) {
    std::printf("content check: %s: no faults\n", counted.c_str());
    return 0;
  }
  std::printf("content check: %s in %s\n", plural(static_cast<int>(errors.count()), "fault").c_str(),
              counted.c_str());
  return 1;
}

}  // namespace app
