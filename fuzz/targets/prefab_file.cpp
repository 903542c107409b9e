// A prefab file, built on its own as the content check and an instantiation build it.
#include "content_harness.hpp"
#include "engine/node.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::ContentLibrary& lib = fuzz::content();
  lib.setFile("Prefabs/Fuzz.jsonc", fuzz::text(data, size));
  eng::ContentErrors errors;
  if (!lib.buildPrefab("Fuzz", nullptr, errors) && errors.empty())
    fuzz::fail("a prefab refused without a message");
  return 0;
}
