// A packaged picture (Sprites/*.png, level previews), read as the renderer's texture cache reads it.
#include "engine/files.hpp"
#include "engine/resources.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    std::string r = fuzz::scratchDir() + "/images";
    eng::makeDirs(r);
    eng::setResourcesDir(r);
    return r;
  }();
  eng::clearResourceCache();
  eng::writeFileAtomic(root + "/fuzz.png", fuzz::text(data, size));
  try {
    (void)eng::loadResourceImage("fuzz");
  } catch (const eng::ResourceError&) {
  }
  return 0;
}
