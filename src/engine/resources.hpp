#pragma once
// Packaged resources, addressed by name: a path below the resources folder with "/" separators
// and usually without extension ("Text/en", "Level0/track", "Prefabs/Door").
//
// A name resolves to the first regular file among name + ".txt", ".json", ".jsonc", ".wav",
// ".png", and then name as given (for names that carry their extension, like
// "Fonts/DejaVuSans.ttf"). Names that could leave the resources folder ("..", absolute paths,
// backslashes, NUL) resolve to nothing and log a warning. Loaded texts and images are cached by
// name until the folder changes or clearResourceCache() is called.
#include "engine/json.hpp"
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/json_record.hpp"

namespace eng {

// A resource that exists but cannot be used (bad JSON, undecodable picture, unreadable file).
class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decoded picture.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// "resources" next to the executable unless set (tests, tools).
const std::string& resourcesDir();
void setResourcesDir(std::string dir);

// The file a name resolves to, or nothing.
std::optional<std::string> resolveResource(const std::string& name);
// Nothing when the resource does not exist; ResourceError when it cannot be read.
std::optional<std::string> loadResourceText(const std::string& name);
// Parsed with comments allowed. Nothing when missing; ResourceError naming the resource and the
// place of the fault when the text is not JSON.
std::optional<Json> loadResourceJson(const std::string& name);
// Decoded to RGBA. Null when missing; ResourceError when the file is not a readable picture.
std::shared_ptr<const Bitmap> loadResourceImage(const std::string& name);
void clearResourceCache();
// Decodes a PNG held in memory; null with `why` set when it is not one.
std::shared_ptr<const Bitmap> decodeImage(const std::string& bytes, std::string* why = nullptr);
// A picture made in memory (a model's embedded texture) under a resource name: found by
// loadResourceImage before any file, and kept when the cache is cleared.
void putResourceImage(const std::string& name, std::shared_ptr<const Bitmap> image);

// Where the authoring tools write resources: the source content folder unless set. Writing
// through it drops the cached copy of what was written.
const std::string& authoringDir();
void setAuthoringDir(std::string dir);
void forgetResource(const std::string& name);

}  // namespace eng
