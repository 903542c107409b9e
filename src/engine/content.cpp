/*
 * Turns the files under one root folder into scenes, prefabs, models and other assets. A request
 * goes from a checked name through the file listing to raw text, where setFile() text wins over
 * the disk, then to a parsed document, and on to a ContentBuilder or a registered parser.
 * Documents, models and assets are cached with their faults, so a repeated request reports the
 * same faults without reading again. Built nodes stay detached until loadScene() or instantiate()
 * hands them to a world. Kinds, layer names and scene checks sit in process-wide tables, to be
 * filled before the content that needs them is loaded.
 */
#include "engine/content.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/content_builder.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/model.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

namespace eng {

namespace fs = std::filesystem;

namespace {
// 64 << 20 is 67,108,864 bytes, the limit text() passes to readFile() for one file.
constexpr size_t kMaxFileBytes = size_t(64) << 20;
constexpr const char* kExt = ".jsonc";

bool endsWith(const std::string& s, const std::string& end) {
  // The size test comes first because the subtraction would wrap round for a string shorter than
  // the ending.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string joinNames(const std::vector<std::string>& v) {
  std::string s;
  for (auto& n : v) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// Parsers name the place of a fault as "curves[2].keys[1]: ..."; the JSON pointer of the
// deepest part of it the file has, for the line.
std::string placeOf(const Document& doc, const std::string& message) {
  // Only the text before the first ": " can be a place; without one the fault belongs to the whole
  // file.
  size_t end = message.find(": ");
  if (end == std::string::npos) return "";
  std::string pointer, best;
  std::string token;
  auto flush = [&] {
    if (token.empty()) return;
    pointer = pointerAppend(pointer, token);
    token.clear();
    // A part the file lacks does not end the walk, it only leaves best at the last pointer found.
    // For "curves[2].keys[1]: ..." with no second key, best stays at the pointer to keys.
    if (doc.offsets.count(pointer)) best = pointer;
  };
  // A character that fits no path, such as the space in "bad value: 3", ends the walk before the
  // pending token is flushed, so ordinary prose gives no place.
  for (size_t i = 0; i < end; ++i) {
    char c = message[i];
    // "]." causes two flushes in a row; the second finds an empty token and does nothing.
    if (c == '.' || c == '[' || c == ']')
      flush();
    else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
      token += c;
    else
      return best;
  }
  // The last part has no separator after it when the place ends in a field name, as in
  // "curves[2].time: ...".
  flush();
  return best;
}

// A static inside a function is made on first use, so registrations from another file's static
// initialisers find the table ready.
std::vector<std::pair<std::string, int>>& layerTable() {
  static std::vector<std::pair<std::string, int>> t{{"Default", 0}, {"UI", 5}};
  return t;
}

std::vector<std::pair<std::string, std::function<void(const SceneCheck&)>>>& sceneChecks() {
  static std::vector<std::pair<std::string, std::function<void(const SceneCheck&)>>> v;
  return v;
}
}  // namespace

// --- registries ---

void registerLayerName(const std::string& name, int layer) {
  for (auto& [n, l] : layerTable())
    if (n == name) {
      // A known name takes the new number in place, so the table never holds a name twice.
      l = layer;
      return;
    }
  layerTable().emplace_back(name, layer);
}

int layerByName(const std::string& name) {
  for (auto& [n, l] : layerTable())
    if (n == name) return l;
  return -1;
}

std::vector<std::string> layerNames() {
  std::vector<std::string> v;
  for (auto& [n, l] : layerTable()) v.push_back(n);
  return v;
}

// Names are not compared here: registering the same name twice makes the check run twice on each
// scene.
void registerSceneCheck(std::string name, std::function<void(const SceneCheck&)> check) {
  sceneChecks().emplace_back(std::move(name), std::move(check));
}

AssetKinds& AssetKinds::instance() {
  static AssetKinds k;
  return k;
}

void AssetKinds::add(AssetKind kind) {
  std::string folder = kind.folder;
  // A later kind for the same folder replaces the earlier one.
  kinds_[folder] = std::move(kind);
}

std::vector<const AssetKind*> AssetKinds::all() const {
  std::vector<const AssetKind*> v;
  for (auto& [folder, kind] : kinds_) v.push_back(&kind);
  // The map yields kinds sorted by folder and the stable sort keeps that for equal orders: folders
  // B (order 0), C (1) and A (1) come out as B, A, C.
  std::stable_sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->order < b->order; });
  return v;
}

const AssetKind* AssetKinds::find(const std::string& folder) const {
  auto it = kinds_.find(folder);
  return it == kinds_.end() ? nullptr : &it->second;
}

void AssetContext::error(const std::string& pointer, const std::string& message) const {
  errors_.add(ContentError{doc_.file, doc_.line(pointer), 0, message});
}

void logContentErrors(const ContentErrors& errors) {
  for (auto& line : errors.lines()) logError(line);
}

// --- the library ---

struct ContentLibrary::Cached {
  bool listed = false;
  std::vector<std::string> files;
  // The set answers exists() and keeps the order; files is its copy as a vector and must be
  // reassigned whenever the set grows.
  std::set<std::string> fileSet;
  struct Doc {
    std::shared_ptr<const Document> doc;
    std::vector<ContentError> faults;
  };
  std::map<std::string, Doc> docs;
  struct Asset {
    std::shared_ptr<const void> value;
    // Stays void until a parser is about to run, so an entry that failed earlier has no value and
    // no real type.
    std::type_index type = typeid(void);
    std::vector<ContentError> faults;
  };
  std::map<std::string, Asset> assets;
  // A null entry marks a prefab that failed to build.
  std::map<std::string, std::unique_ptr<Node>> templates;
  struct ModelEntry {
    std::shared_ptr<const Model> model;
    std::vector<ContentError> faults;
  };
  std::map<std::string, ModelEntry> models;
};

// The shown root is taken from root_, not from the moved-from parameter, which relies on root_
// being declared before shownRoot_.
ContentLibrary::ContentLibrary(fs::path root, std::string shownRoot)
    : root_(std::move(root)),
      shownRoot_(shownRoot.empty() ? root_.generic_string() : std::move(shownRoot)),
      cache_(std::make_unique<Cached>()) {}

// Defined here because unique_ptr needs the complete Cached type to delete it.
ContentLibrary::~ContentLibrary() = default;

std::string ContentLibrary::shown(const std::string& relPath) const {
  return shownRoot_.empty() ? relPath : shownRoot_ + "/" + relPath;
}

void ContentLibrary::setFile(const std::string& relPath, std::string text) {
  memory_[relPath] = std::move(text);
  // The folder listing and the other files' parsed documents stay true, and so do the models
  // when a document changed (a model reads only its own files); what is built from documents
  // may depend on this one.
  Cached& c = *cache_;
  // Before the first listing nothing needs adding, since files() merges memory_ itself. After it,
  // the vector is rebuilt only when the name is new.
  if (c.listed && c.fileSet.insert(relPath).second) c.files.assign(c.fileSet.begin(), c.fileSet.end());
  c.docs.erase(relPath);
  c.assets.clear();
  c.templates.clear();
  // Any other file may be one that a model pulls in, and which model reads it is not recorded, so
  // all of them go.
  if (!endsWith(relPath, kExt)) c.models.clear();
}

// Text given to setFile() survives, as memory_ lies outside the cache. Pointers from prefab() and
// the list returned by files() do not.
void ContentLibrary::clearCache() { cache_ = std::make_unique<Cached>(); }

bool ContentLibrary::validName(const std::string& name, std::string* why) {
  auto fail = [&](const char* w) {
    if (why) *why = w;
    return false;
  };
  if (name.empty()) return fail("the name is empty");
  if (name.find('\\') != std::string::npos) return fail("use '/' between folders");
  if (name.find(':') != std::string::npos || name.find('\0') != std::string::npos)
    return fail("the name has a character not allowed in resource names");
  if (name[0] == '/') return fail("resource names are relative to the content folder");
  // Takes the name part by part: "Clips/Open" gives "Clips", then "Open" from position 6. A
  // trailing slash, as in "a/", leaves an empty last part and is refused like "a//b".
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty()) return fail("the name has an empty folder part");
    if (part == "." || part == "..") return fail("'.' and '..' are not allowed in resource names");
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string ContentLibrary::prefabFile(const std::string& name) {
  return (name.find('/') == std::string::npos ? "Prefabs/" + name : name) + kExt;
}

const std::vector<std::string>& ContentLibrary::files() const {
  // A const method may fill the cache because constness does not reach through the unique_ptr.
  Cached& c = *cache_;
  if (c.listed) return c.files;
  // Set before the scan, so a missing root is not searched again on every call; only clearCache()
  // brings a new scan.
  c.listed = true;
  std::error_code ec;
  if (fs::is_directory(root_, ec)) {
    // The error_code forms keep file system faults from throwing; a failed step ends the scan with
    // the files found so far.
    fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code fec;
      if (it->is_regular_file(fec)) c.fileSet.insert(it->path().lexically_relative(root_).generic_string());
    }
  }
  for (auto& [p, t] : memory_) c.fileSet.insert(p);
  c.files.assign(c.fileSet.begin(), c.fileSet.end());
  return c.files;
}

bool ContentLibrary::exists(const std::string& relPath) const {
  // Called for its effect: it fills fileSet on first use.
  files();
  return cache_->fileSet.count(relPath) > 0;
}

std::vector<std::string> ContentLibrary::list(const std::string& folder) const {
  std::vector<std::string> out;
  std::string prefix = folder + "/";
  // The 6 is the length of ".jsonc": for "Clips", "Clips/Door/Open.jsonc" has 21 characters, less
  // 6 for the prefix and 6 for the ending, which leaves the 9 of "Door/Open".
  for (auto& f : files())
    if (f.rfind(prefix, 0) == 0 && endsWith(f, kExt))
      out.push_back(f.substr(prefix.size(), f.size() - prefix.size() - 6));
  return out;
}

std::vector<std::string> ContentLibrary::prefabs() const {
  std::vector<std::string> out;
  for (auto& f : files()) {
    auto slash = f.find('/');
    if (slash == std::string::npos || !endsWith(f, kExt)) continue;
    std::string top = f.substr(0, slash);
    std::string lowered = top;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
    // The test ignores case so that "prefabs" counts too, while top keeps the real spelling for
    // the name.
    if (lowered != "prefabs") continue;
    std::string name = f.substr(0, f.size() - 6);
    out.push_back(top == "Prefabs" ? name.substr(slash + 1) : name);
  }
  return out;
}

std::optional<std::string> ContentLibrary::text(const std::string& relPath) const {
  // Stands before both sources, so a bad path gets neither setFile() text nor a file from disk.
  if (!validName(relPath)) return std::nullopt;
  if (auto it = memory_.find(relPath); it != memory_.end()) return it->second;
  // Checking the listing keeps names case-sensitive even where the file system would open "chest"
  // for "Chest".
  if (!exists(relPath)) return std::nullopt;
  try {
    return readFile((root_ / relPath).string(), kMaxFileBytes);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::shared_ptr<const Document> ContentLibrary::document(const std::string& relPath,
                                                         ContentErrors& errors) {
  auto& docs = cache_->docs;
  auto it = docs.find(relPath);
  if (it == docs.end()) {
    Cached::Doc entry;
    auto t = text(relPath);
    if (!t) {
      entry.faults.push_back(ContentError{shown(relPath), 0, 0, "cannot read the file"});
    } else {
      // Faults are collected apart from the caller's list, so that the cache entry holds just this
      // file's own.
      ContentErrors found;
      entry.doc = parseDocument(shown(relPath), *t, found);
      entry.faults = found.list();
    }
    // Failures are stored too: a file that could not be read stays so until setFile() names it or
    // clearCache() runs.
    it = docs.emplace(relPath, std::move(entry)).first;
  }
  for (auto& f : it->second.faults) errors.add(f);
  return it->second.doc;
}

// --- models ---

std::string ContentLibrary::modelFile(const std::string& name) const {
  if (!validName(name)) return "";
  if (endsWith(name, ".glb") || endsWith(name, ".gltf")) return exists(name) ? name : "";
  for (const char* ext : {".glb", ".gltf"})
    if (exists(name + ext)) return name + ext;
  return "";
}

std::vector<std::string> ContentLibrary::modelFiles() const {
  std::vector<std::string> out;
  for (auto& f : files())
    if (endsWith(f, ".glb") || endsWith(f, ".gltf")) out.push_back(f);
  return out;
}

std::shared_ptr<const Model> ContentLibrary::model(const std::string& relPath, ContentErrors& errors) {
  auto& models = cache_->models;
  auto it = models.find(relPath);
  if (it == models.end()) {
    Cached::ModelEntry entry;
    auto bytes = text(relPath);
    std::string error;
    if (!bytes) {
      error = "cannot read the file";
    } else {
      // The reader fetches further files through text(), so they obey the same name rules and
      // setFile() replacements.
      entry.model = readModel(*bytes, relPath, [this](const std::string& p) { return text(p); }, error);
    }
    if (!entry.model) entry.faults.push_back(ContentError{shown(relPath), 0, 0, error});
    it = models.emplace(relPath, std::move(entry)).first;
  }
  for (auto& f : it->second.faults) errors.add(f);
  return it->second.model;
}

// --- scenes ---

bool ContentLibrary::buildScene(const std::string& name, World* world,
                                std::vector<std::unique_ptr<Node>>& roots, ContentErrors& errors) {
  roots.clear();
  // The caller's list may already hold faults, so success means that the count did not grow, not
  // that the list is empty.
  size_t before = errors.reported();
  std::string why;
  if (!validName(name, &why)) {
    errors.add("", 0, "scene name '" + name + "' is not valid: " + why);
    return false;
  }
  std::string file = sceneFile(name);
  if (!exists(file)) {
    auto all = scenes();
    errors.add("", 0,
               "scene '" + name + "' not found in " + shown("Scenes") + didYouMean(name, all) +
                   (all.empty() ? " (there are no scenes)" : " (scenes: " + joinNames(all) + ")"));
    return false;
  }
  auto doc = document(file, errors);
  if (!doc) return false;
  ContentBuilder b(*this, errors, world);
  roots = b.scene(*doc);
  // References are resolved after every root is built, so one root may refer to a later one. On a
  // fault found here roots stays filled although the result is false.
  std::vector<Node*> built;
  for (auto& r : roots) built.push_back(r.get());
  b.resolve(built);
  return errors.reported() == before;
}

bool ContentLibrary::loadScene(World& world, const std::string& name, ContentErrors& errors) {
  std::vector<std::unique_ptr<Node>> roots;
  if (!buildScene(name, &world, roots, errors)) return false;
  // Adopt every root asleep, then wake them in order: a behaviour's awake can find every node
  // of the scene, whichever root it is under.
  std::vector<std::pair<Node*, bool>> adopted;
  for (auto& r : roots) {
    // The root's own flag is saved first, so one the scene marks inactive is not woken below.
    bool active = r->activeSelf();
    r->setActive(false);
    adopted.emplace_back(world.adopt(std::move(r)), active);
  }
  for (auto& [n, active] : adopted)
    if (active) n->setActive(true);
  return true;
}

// --- prefabs ---

std::unique_ptr<Node> ContentLibrary::buildPrefab(const std::string& name, World* world,
                                                  ContentErrors& errors) {
  size_t before = errors.reported();
  ContentBuilder b(*this, errors, world);
  auto root = b.prefab(name);
  b.resolve({root.get()});
  // Leaving here destroys the faulty tree, so a caller never gets a partly resolved prefab.
  if (errors.reported() != before) return nullptr;
  return root;
}

Node* ContentLibrary::instantiate(World& world, const std::string& name, Node* parent,
                                  ContentErrors& errors) {
  // Tested before building, so a refused parent costs no work and leaves no nodes.
  if (parent && parent->world() != &world) {
    errors.add("", 0, "prefab '" + name + "': the parent to put it under is not in this world");
    return nullptr;
  }
  auto root = buildPrefab(name, &world, errors);
  return root ? world.adopt(std::move(root), parent) : nullptr;
}

Node* ContentLibrary::instantiate(World& world, const std::string& name, Node* parent) {
  ContentErrors errors;
  Node* n = instantiate(world, name, parent, errors);
  logContentErrors(errors);
  return n;
}

const Node* ContentLibrary::prefab(const std::string& name) {
  auto& t = cache_->templates;
  if (auto it = t.find(name); it != t.end()) return it->second.get();
  ContentErrors errors;
  ContentBuilder b(*this, errors, nullptr);
  b.lenientOutside = true;
  auto root = b.prefab(name);
  b.resolve({root.get()});
  // The list is local and starts empty, so any entry is this prefab's fault. The null is cached
  // below, and the faults are logged once rather than on each request. The returned template
  // belongs to the cache and lasts until setFile() or clearCache().
  if (!errors.empty()) root.reset();
  logContentErrors(errors);
  return t.emplace(name, std::move(root)).first->second.get();
}

// --- other kinds ---

std::shared_ptr<const void> ContentLibrary::assetOf(const std::string& name, std::type_index type,
                                                    ContentErrors& errors) {
  auto& assets = cache_->assets;
  // The key is the name alone; the type asked for is compared on each call, after the lookup.
  auto it = assets.find(name);
  if (it == assets.end()) {
    Cached::Asset entry;
    ContentErrors found;
    std::string why;
    // Declared ahead of the chain because one condition sets it and the later branches use it. The
    // folder is the part before the first slash, "Clips" for "Clips/Open".
    const AssetKind* kind = nullptr;
    if (!validName(name, &why)) {
      found.add("", 0, "asset name '" + name + "' is not valid: " + why);
    } else if (!(kind = AssetKinds::instance().find(name.substr(0, name.find('/'))))) {
      // This fault is cached like the others, so a kind has to be registered before the first
      // request for its assets.
      found.add("", 0, "no kind of content is registered for the folder of '" + name + "'");
    } else if (!exists(name + kExt)) {
      // list() gives names without the folder, so it is put back to make the suggestions
      // comparable with the full name.
      found.add("", 0, "asset '" + name + "' not found" + didYouMean(name, [&] {
                         std::vector<std::string> v;
                         for (auto& n : list(kind->folder)) v.push_back(kind->folder + "/" + n);
                         return v;
                       }()));
    } else if (auto doc = document(name + kExt, found)) {
      entry.type = kind->type;
      AssetContext ctx(*doc, *this, found);
      try {
        entry.value = kind->parse(doc->root, ctx);
        // A parser that returns null without reporting anything would otherwise fail silently.
        if (!entry.value && found.empty()) ctx.error("", "the file could not be read as " + kind->folder);
      } catch (const std::exception& e) {
        // The exception carries only text, so placeOf() recovers the position from the start of
        // the message.
        ctx.error(placeOf(*doc, e.what()), e.what());
      }
      // One reported fault discards the value even when the parser returned one, so a cached value
      // always comes from a parse without faults.
      if (!found.empty()) entry.value.reset();
    }
    entry.faults = found.list();
    it = assets.emplace(name, std::move(entry)).first;
  }
  for (auto& f : it->second.faults) errors.add(f);
  if (!it->second.value) return nullptr;
  // asset<T>() casts the untyped pointer without checking, so this test is what makes the cast
  // valid. The mismatch is the caller's and is not stored with the asset.
  if (it->second.type != type) {
    errors.add("", 0, "asset '" + name + "' is not of the type asked for");
    return nullptr;
  }
  return it->second.value;
}

// --- the content check ---

int ContentLibrary::loadAssets(ContentErrors& errors) {
  int n = 0;
  for (const AssetKind* kind : AssetKinds::instance().all())
    for (auto& name : list(kind->folder)) {
      // Counts files that fail as well as those that load.
      ++n;
      assetOf(kind->folder + "/" + name, kind->type, errors);
    }
  return n;
}

ContentLibrary::CheckSummary ContentLibrary::checkAll(ContentErrors& errors) {
  CheckSummary s;
  s.assets = loadAssets(errors);
  // Holds the files checked under their own kind, so the last loop does not parse them again and
  // repeat their faults.
  std::set<std::string> covered;
  for (const AssetKind* kind : AssetKinds::instance().all())
    for (auto& name : list(kind->folder)) covered.insert(kind->folder + "/" + name + kExt);
  for (auto& name : scenes()) {
    ++s.scenes;
    covered.insert(sceneFile(name));
    std::vector<std::unique_ptr<Node>> roots;
    // Checks of what a scene holds mean little on a scene that did not build.
    if (!buildScene(name, nullptr, roots, errors)) continue;
    // The nodes belong to roots and are destroyed at the end of this turn, and SceneCheck holds
    // references to these locals, so a check must not keep either.
    std::vector<Node*> raw;
    for (auto& r : roots) raw.push_back(r.get());
    std::string file = shown(sceneFile(name));
    for (auto& [checkName, check] : sceneChecks()) check(SceneCheck{name, file, raw, errors, *this});
  }
  for (auto& name : prefabs()) {
    ++s.prefabs;
    covered.insert(prefabFile(name));
    // Built directly rather than through prefab(), which would log the faults instead of adding
    // them to errors.
    ContentBuilder b(*this, errors, nullptr);
    b.lenientOutside = true;  // where its outside references lead is up to each scene
    auto root = b.prefab(name);
    b.resolve({root.get()});
  }
  for (auto& f : modelFiles()) {
    ++s.models;
    model(f, errors);
  }
  for (auto& f : files()) {
    if (!endsWith(f, kExt) || covered.count(f)) continue;
    ++s.otherFiles;
    document(f, errors);
  }
  return s;
}

// --- the world's side ---

void installContent(World& world, std::shared_ptr<ContentLibrary> library) {
  world.ensureService<ContentService>().library = library;
  // The loader captures its own shared_ptr, so the library lives at least as long as the loader
  // does.
  world.sceneLoader = [library](World& w, const std::string& name) {
    ContentErrors errors;
    bool ok = library->loadScene(w, name, errors);
    logContentErrors(errors);
    if (ok) logInfo("scene '" + name + "' loaded");
    return ok;
  };
}

ContentLibrary* contentOf(World& world) {
  auto* s = world.service<ContentService>();
  // The caller gets no ownership: the pointer is good only while something still holds the
  // library.
  return s ? s->library.get() : nullptr;
}

}  // namespace eng
