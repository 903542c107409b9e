/*
 * Finds resource files by name, loads them and keeps texts and images in one process-wide store.
 * The text and image loaders look in the store first, then resolve the name to a path, read the
 * file and store the result under the name as it was asked for. JSON goes through the text cache
 * but is parsed anew on each call. A missing file gives an empty result, while an unreadable or
 * undecodable one throws ResourceError.
 */
#include "engine/resources.hpp"

#include <map>

#include "engine/files.hpp"
#include "engine/json_limits.hpp"
#include "engine/log.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

namespace {

// dir and authoring stay empty until they are set or first asked for. texts and images can be
// loaded again from disk; made cannot, so clearResourceCache() and forgetResource() leave it
// alone.
struct Store {
  std::string dir;
  std::string authoring;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::shared_ptr<const Bitmap>> images;
  std::map<std::string, std::shared_ptr<const Bitmap>> made;
};

Store& store() {
  static Store s;
  return s;
}

const char* const kExtensions[] = {".txt", ".json", ".jsonc", ".wav", ".png", ""};

}  // namespace

const std::string& resourcesDir() {
  Store& s = store();
  if (s.dir.empty()) s.dir = executableDir() + "resources";
  return s.dir;
}

// The caches are keyed by name without the folder, so old entries would otherwise answer for the
// new one.
void setResourcesDir(std::string dir) {
  store().dir = std::move(dir);
  clearResourceCache();
}

std::optional<std::string> resolveResource(const std::string& name) {
  auto base = safeJoin(resourcesDir(), name);
  if (!base) {
    logWarn("resource name refused (outside the resources folder): \"" + name + "\"");
    return std::nullopt;
  }
  for (const char* ext : kExtensions) {
    std::string path = *base + ext;
    if (isRegularFile(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> loadResourceText(const std::string& name) {
  Store& s = store();
  if (auto it = s.texts.find(name); it != s.texts.end()) return it->second;
  auto path = resolveResource(name);
  // A miss is not cached, so a file that appears later is found by the next call.
  if (!path) return std::nullopt;
  std::optional<std::string> text;
  try {
    text = readFile(*path);
  } catch (const FileError& e) {
    throw ResourceError("resource " + name + ": " + e.what());
  }
  if (!text) return std::nullopt;
  s.texts[name] = *text;
  return text;
}

std::optional<Json> loadResourceJson(const std::string& name) {
  auto text = loadResourceText(name);
  if (!text) return std::nullopt;
  // Checked before parsing, so text over the limits never reaches the parser; the fault also gives
  // the line and column for the message.
  if (auto fault = checkJsonLimits(*text, true))
    throw ResourceError("resource " + name + ": not valid JSON: " + fault->what + " at line " +
                        std::to_string(fault->line) + ", column " +
                        std::to_string(fault->column));
  try {
    return Json::parse(*text, nullptr, true, true);
  } catch (const Json::exception& e) {  // also a number too large for a double
    throw ResourceError("resource " + name + ": not valid JSON: " + e.what());
  }
}

std::shared_ptr<const Bitmap> loadResourceImage(const std::string& name) {
  Store& s = store();
  if (auto it = s.made.find(name); it != s.made.end()) return it->second;
  if (auto it = s.images.find(name); it != s.images.end()) return it->second;
  auto path = resolveResource(name);
  if (!path) return nullptr;
  std::optional<std::string> bytes;
  try {
    bytes = readFile(*path);
  } catch (const FileError& e) {
    throw ResourceError("resource " + name + ": " + e.what());
  }
  if (!bytes) return nullptr;
  std::string why;
  auto img = decodeImage(*bytes, &why);
  if (!img) throw ResourceError("resource " + name + ": " + why);
  s.images[name] = img;
  return img;
}

std::shared_ptr<const Bitmap> decodeImage(const std::string& bytes, std::string* why) {
  int w = 0, h = 0, n = 0;
  // stb takes the length as an int, hence the cap of 1 GiB before the cast. The final 4 asks for
  // RGBA whatever the file holds; n only receives the file's own channel count.
  unsigned char* px = bytes.size() > size_t(1) << 30 ? nullptr
      : stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) {
    if (why) *why = "not a readable PNG (" + std::string(stbi_failure_reason()) + ")";
    return nullptr;
  }
  auto img = std::make_shared<Bitmap>();
  img->width = w;
  img->height = h;
  img->rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(px);
  return img;
}

void putResourceImage(const std::string& name, std::shared_ptr<const Bitmap> image) {
  store().made[name] = std::move(image);
}

void clearResourceCache() {
  store().texts.clear();
  store().images.clear();
}

const std::string& authoringDir() {
  Store& s = store();
  if (s.authoring.empty()) s.authoring = std::string(PAPER_SOURCE_DIR) + "/content";
  return s.authoring;
}

void setAuthoringDir(std::string dir) { store().authoring = std::move(dir); }

// Only this exact name is dropped: a text loaded as "Text/en" and again as "Text/en.txt" has two
// entries.
void forgetResource(const std::string& name) {
  store().texts.erase(name);
  store().images.erase(name);
}

}  // namespace eng
