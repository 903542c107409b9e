// A scene file, built as a level start builds it (prefabs and clips from the packaged content).
#include "content_harness.hpp"
#include "engine/node.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::ContentLibrary& lib = fuzz::content();
  lib.setFile("Scenes/Fuzz.jsonc", fuzz::text(data, size));
  eng::ContentErrors errors;
  std::vector<std::unique_ptr<eng::Node>> roots;
  if (!lib.buildScene("Fuzz", nullptr, roots, errors) && errors.empty())
    fuzz::fail("a scene refused without a message");
  return 0;
}
