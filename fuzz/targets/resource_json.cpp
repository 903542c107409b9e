// A packaged JSON resource read outside the content loader (Settings/links), as the menu reads it.
#include <filesystem>

#include "engine/files.hpp"
#include "engine/resources.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    std::string r = fuzz::scratchDir() + "/resources";
    eng::makeDirs(r + "/Settings");
    eng::setResourcesDir(r);
    return r;
  }();
  eng::clearResourceCache();
  eng::writeFileAtomic(root + "/Settings/links.jsonc", fuzz::text(data, size));
  try {
    auto j = eng::loadResourceJson("Settings/links");
    if (j && j->is_object() && j->contains("rate") && (*j)["rate"].is_string())
      (void)(*j)["rate"].get<std::string>();
  } catch (const eng::ResourceError&) {
  }
  return 0;
}
