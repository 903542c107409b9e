#pragma once
// The one content loader: scenes, prefabs and other content files under one root folder
// (the packaged resources, a copy of content/). docs/content-format.md describes the files.
//
// Resource names map to files case-sensitively, on every file system: "Prefabs/Chest" is
// Prefabs/Chest.jsonc and "prefabs/Sound" is prefabs/Sound.jsonc, a different folder. A name
// never leaves the root: "..", ".", empty parts, backslashes and absolute names are refused.
//
//   auto lib = std::make_shared<ContentLibrary>(root, "content");
//   installContent(world, lib);          // world.loadScene("Level0") now reads Scenes/Level0.jsonc
//   lib->instantiate(world, "Prefabs/Chest", parent);
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/content_document.hpp"
#include "engine/content_errors.hpp"

namespace eng {

class Node;
class World;
class ContentLibrary;

// Logs each fault as an error line.
void logContentErrors(const ContentErrors& errors);

// Layer names content may use in place of numbers: "Default" 0 and "UI" 5 to begin with.
void registerLayerName(const std::string& name, int layer);
// -1 when the name is not known.
int layerByName(const std::string& name);
std::vector<std::string> layerNames();

// What an asset parser gets besides the file's JSON: the place to report faults and the library
// (for assets that refer to other content).
class AssetContext {
 public:
  AssetContext(const Document& doc, ContentLibrary& lib, ContentErrors& errors)
      : doc_(doc), lib_(lib), errors_(errors) {}
  const Document& document() const { return doc_; }
  ContentLibrary& library() const { return lib_; }
  ContentErrors& errors() const { return errors_; }
  // A fault at the value the JSON pointer names ("" for the whole file).
  void error(const std::string& pointer, const std::string& message) const;

 private:
  const Document& doc_;
  ContentLibrary& lib_;
  ContentErrors& errors_;
};

// A kind of content other code reads: every .jsonc file under its folder ("Clips",
// "Timelines") is parsed by its parser, which returns null after reporting what is wrong.
// A parser may also throw FieldError; the fault is reported against the file.
// Kinds load in `order`, then by folder: a kind whose files name another kind's assets (timelines
// naming clips) loads after it, and all of them before any scene.
struct AssetKind {
  std::string folder;
  std::type_index type = typeid(void);
  std::function<std::shared_ptr<const void>(const nlohmann::json&, AssetContext&)> parse;
  int order = 0;
};

class AssetKinds {
 public:
  static AssetKinds& instance();
  void add(AssetKind kind);
  const AssetKind* find(const std::string& folder) const;
  // In load order.
  std::vector<const AssetKind*> all() const;

 private:
  std::map<std::string, AssetKind> kinds_;
};

template <class T>
void registerAssetKind(
    std::string folder,
    std::function<std::shared_ptr<const T>(const nlohmann::json&, AssetContext&)> parse,
    int order = 0) {
  AssetKinds::instance().add(AssetKind{
      std::move(folder), typeid(T),
      [parse = std::move(parse)](const nlohmann::json& j, AssetContext& c) -> std::shared_ptr<const void> {
        return parse(j, c);
      },
      order});
}

// Extra checks run on every scene by the content check (what a level script needs, say).
struct SceneCheck {
  const std::string& scene;
  const std::string& file;  // shown name of the scene file
  const std::vector<Node*>& roots;
  ContentErrors& errors;
  ContentLibrary& library;  // for the templates and other files a scene relies on
};
void registerSceneCheck(std::string name, std::function<void(const SceneCheck&)> check);

class ContentLibrary {
 public:
  // `shownRoot` is how file names start in messages ("content"); the root itself when empty.
  explicit ContentLibrary(std::filesystem::path root, std::string shownRoot = {});
  ~ContentLibrary();
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Shown name of a file under the root.
  std::string shown(const std::string& relPath) const;

  // Text for a file under the root that replaces (or adds to) what is on disk: for tests and
  // tools. Forgets what was read or built from it.
  void setFile(const std::string& relPath, std::string text);
  // Forgets parsed files and built templates (after content changed on disk).
  void clearCache();

  // --- names and files ---
  // True when a resource name stays inside the root; otherwise `why` says what is wrong.
  static bool validName(const std::string& name, std::string* why = nullptr);
  // File of a prefab: "Chest" is Prefabs/Chest.jsonc, a name with a folder is taken as it is
  // ("prefabs/Sound" -> prefabs/Sound.jsonc).
  static std::string prefabFile(const std::string& name);
  static std::string sceneFile(const std::string& name) { return "Scenes/" + name + ".jsonc"; }
  // Exact, case-sensitive test against the folder listing.
  bool exists(const std::string& relPath) const;
  // Every file under the root, relative, '/'-separated, sorted.
  const std::vector<std::string>& files() const;
  // Names (relative to folder, without ".jsonc") of the content files under a folder.
  std::vector<std::string> list(const std::string& folder) const;
  std::vector<std::string> scenes() const { return list("Scenes"); }
  // Prefab names as content refers to them: "Chest", and "prefabs/Sound" for other folders.
  std::vector<std::string> prefabs() const;

  // The raw text of a file under the root; nullopt when missing or the path is unsafe.
  std::optional<std::string> text(const std::string& relPath) const;
  // The parsed file, cached; null (with the faults added) when missing or malformed.
  std::shared_ptr<const Document> document(const std::string& relPath, ContentErrors& errors);

  // --- scenes ---
  // Builds a scene's roots detached, references resolved against them and then against what
  // `world` already holds (may be null). False when any fault was found.
  bool buildScene(const std::string& name, World* world, std::vector<std::unique_ptr<Node>>& roots,
                  ContentErrors& errors);
  // Builds, then adopts every root into the world; on a fault nothing is adopted. All roots are
  // in the world before the first awake runs.
  bool loadScene(World& world, const std::string& name, ContentErrors& errors);

  // --- prefabs ---
  // A fresh detached instance; references resolved in it, then against `world` (may be null).
  std::unique_ptr<Node> buildPrefab(const std::string& name, World* world, ContentErrors& errors);
  // Builds and adopts under parent (a scene root when null); null on a fault.
  Node* instantiate(World& world, const std::string& name, Node* parent, ContentErrors& errors);
  // The same, logging the faults.
  Node* instantiate(World& world, const std::string& name, Node* parent = nullptr);
  // A cached detached template to copy with World::instantiate; its references may only point
  // inside it. Null (faults logged) when it cannot be built.
  const Node* prefab(const std::string& name);

  // --- models ---
  // The model file a prefab name stands for: "Models/Chest" is Models/Chest.glb or, failing
  // that, Models/Chest.gltf; a name that carries its extension is taken as it is. Empty when
  // there is no such file.
  std::string modelFile(const std::string& name) const;
  // Every model file under the root (.glb, .gltf).
  std::vector<std::string> modelFiles() const;
  // The parsed model, cached; null (with the fault naming the file) when it cannot be read.
  std::shared_ptr<const struct Model> model(const std::string& relPath, ContentErrors& errors);

  // --- other kinds ---
  // "Clips/Open" is parsed by the kind registered for "Clips"; cached. Null on a fault, a
  // missing file, or when the kind's type is not T.
  template <class T>
  std::shared_ptr<const T> asset(const std::string& name, ContentErrors& errors) {
    return std::static_pointer_cast<const T>(assetOf(name, typeid(T), errors));
  }
  template <class T>
  std::shared_ptr<const T> asset(const std::string& name);

  // Loads every file of every registered kind, in the kinds' order (cached). Scenes may name
  // these assets, so this runs before the first scene loads. Returns how many files it read.
  int loadAssets(ContentErrors& errors);

  // --- the content check ---
  struct CheckSummary {
    int scenes = 0, prefabs = 0, models = 0, assets = 0, otherFiles = 0;
  };
  // Loads every asset of a registered kind, then builds every scene (and runs the registered
  // scene checks) and every prefab on its own, and parses every other .jsonc file.
  CheckSummary checkAll(ContentErrors& errors);

 private:
  friend class ContentBuilder;
  std::shared_ptr<const void> assetOf(const std::string& name, std::type_index type,
                                      ContentErrors& errors);
  struct Cached;
  std::filesystem::path root_;
  std::string shownRoot_;
  std::map<std::string, std::string> memory_;
  std::unique_ptr<Cached> cache_;
};

template <class T>
std::shared_ptr<const T> ContentLibrary::asset(const std::string& name) {
  ContentErrors errors;
  auto a = asset<T>(name, errors);
  logContentErrors(errors);
  return a;
}

// The world's content service: the library its scenes come from.
class ContentService {
 public:
  explicit ContentService(World&) {}
  std::shared_ptr<ContentLibrary> library;
};

// Makes the library the world's scene loader (logging faults, and the scene loaded) and its
// content service.
void installContent(World& world, std::shared_ptr<ContentLibrary> library);
// The installed library, or null.
ContentLibrary* contentOf(World& world);

}  // namespace eng
