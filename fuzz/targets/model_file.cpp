// A model file (content/Models/*.glb, or a .gltf text naming no other files), read and built
// into a placement as the content loader does.
#include "engine/model.hpp"
#include "engine/node.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz::text(data, size);
  // The first byte of a binary file is 'g' ("glTF"); anything else is tried as text.
  const std::string path = size >= 4 && bytes.compare(0, 4, "glTF") == 0 ? "Models/Fuzz.glb"
                                                                          : "Models/Fuzz.gltf";
  std::string error;
  auto model = eng::readModel(
      bytes, path, [](const std::string&) { return std::optional<std::string>(); }, error);
  if (!model) {
    if (error.empty()) fuzz::fail("a model refused without a message");
    return 0;
  }
  (void)eng::buildModelTree(*model, "Fuzz");
  return 0;
}
