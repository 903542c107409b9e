/*
 * Turns parsed scene and prefab JSON into detached node trees and later connects the node
 * references inside them. scene() and prefab() start the work; build() sends each object to
 * plain() or instance(), and both recurse through children() and entry(), with prefabTree()
 * opening further prefab files or models on the way. Field readers call back into node(), which
 * only queues a path, because the target may not be built yet. The caller therefore runs resolve()
 * last, while the trees are still alive, since the queue holds raw node pointers.
 */
#include "engine/content_builder.hpp"

#include "engine/model.hpp"

#include <algorithm>

#include "engine/node.hpp"
#include "engine/world.hpp"

namespace eng {
namespace {

// Scene roots are depth 0 and depth 64 is still accepted; 65 is a fault. Opening a prefab costs a
// level too, so an instance at depth 0 has its prefab's root built at depth 1.
constexpr int kMaxDepth = 64;

// These lists serve only the unknown-key check. A new node property must be added here and to
// property(), or it is either reported or silently ignored.
const std::vector<std::string> kNodeKeys{"name",     "tag",   "layer",      "active", "position",
                                         "rotation", "scale", "components", "children"};
const std::vector<std::string> kInstanceKeys{"prefab",   "name",     "tag",   "layer",
                                             "active",   "position", "rotation", "scale",
                                             "components", "children", "overrides"};
// There is no "prefab" or "overrides" here: nodes of a nested instance are reached with a longer
// path from the outer instance. "components" has another shape than on a node, an object keyed by
// type instead of an array.
const std::vector<std::string> kOverrideKeys{"name",     "tag",   "layer",      "active",  "position",
                                             "rotation", "scale", "components", "children"};

std::string joinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

std::string joinNames(const std::vector<std::string>& v) {
  std::string s;
  for (auto& n : v) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// A type's own fields come before those of its bases, and a name already listed is skipped, so a
// redeclared field shows once. Bases that are not registered add nothing.
void collectFields(const TypeInfo& t, std::vector<std::string>& out) {
  for (auto& f : t.fields)
    if (std::find(out.begin(), out.end(), f.name) == out.end()) out.push_back(f.name);
  for (auto& b : t.bases)
    if (auto* bt = TypeRegistry::instance().find(b)) collectFields(*bt, out);
}

// Empty parts are kept: "/A/B" gives "", "A", "B" and "A//B" gives "A", "", "B". The result has at
// least one part even for an empty string, so callers may read segs[0] without a check.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = s.find('/', start);
    parts.push_back(s.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Among siblings with the same name the first one wins. Null in gives null out, which lets callers
// chain steps.
Node* directChild(Node* n, const std::string& name) {
  if (!n) return nullptr;
  for (auto& c : n->children())
    if (c->name == name) return c.get();
  return nullptr;
}

// Starts at segment `from`, so a caller that has already matched the leading segments skips them.
// When none are left, n itself is the result.
Node* walk(Node* n, const std::vector<std::string>& segs, size_t from) {
  for (size_t i = from; n && i < segs.size(); ++i) n = directChild(n, segs[i]);
  return n;
}

// Checks the form of a reference path; throws a FieldError for the author when it is bad.
void checkPathForm(const std::string& path) {
  if (path.empty()) return;
  auto segs = split(path);
  bool relative = segs[0] == "." || segs[0] == "..";
  // A leading slash makes segs[0] empty by design, so the check for empty names starts at 1 for
  // absolute paths. A trailing slash is still caught: "A/" ends in an empty segment.
  size_t first = path[0] == '/' ? 1 : 0;
  if (first == 1 && path.size() == 1) throw FieldError("bad node path '/': name a root after it");
  for (size_t i = first; i < segs.size(); ++i) {
    if (segs[i].empty()) throw FieldError("bad node path '" + path + "': empty name between slashes");
    // Once a path starts with "." or "..", later dots are accepted too, so "../../Door" passes
    // while "Door/../Lamp" does not.
    if ((segs[i] == "." || segs[i] == "..") && !relative)
      throw FieldError("bad node path '" + path + "': '.' and '..' only start a relative path");
  }
}

// An object's members in the order they stand in the file, so faults come out in that order.
std::vector<std::pair<const std::string*, const Json*>> inFileOrder(const Document& doc,
                                                                   const std::string& ptr,
                                                                   const Json& obj) {
  // The result points into obj, so obj must outlive it and stay unchanged. A member without a
  // recorded offset gets 0 and sorts to the front; the stable sort keeps such members in the
  // object's own iteration order.
  std::vector<std::pair<size_t, std::pair<const std::string*, const Json*>>> v;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    auto off = doc.offsets.find(pointerAppend(ptr, it.key()));
    v.push_back({off == doc.offsets.end() ? 0 : off->second, {&it.key(), &it.value()}});
  }
  std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<std::pair<const std::string*, const Json*>> out;
  for (auto& e : v) out.push_back(e.second);
  return out;
}

}  // namespace

// --- faults ---

void ContentBuilder::fault(const Place& p, const std::string& message) {
  std::string where;
  if (!p.node.empty()) where = "node '" + p.node + "'";
  if (!p.component.empty()) where += ", component " + p.component;
  if (!p.field.empty()) where += ", field '" + p.field + "'";
  int line = p.doc ? p.doc->line(p.ptr) : 0;
  errors_.add(ContentError{p.doc ? p.doc->file : std::string(), line, 0,
                           where.empty() ? message : where + ": " + message});
}

// Needs p.doc and p.ptr to describe obj itself, since the order and the line numbers come from
// them. Unknown keys are only reported; the callers go on with the keys they know.
bool ContentBuilder::checkKeys(const Json& obj, const std::vector<std::string>& allowed,
                               const Place& p, const char* what) {
  bool ok = true;
  for (auto [kp, vp] : inFileOrder(*p.doc, p.ptr, obj)) {
    const std::string& k = *kp;
    if (std::find(allowed.begin(), allowed.end(), k) != allowed.end()) continue;
    fault(p.at(pointerAppend(p.ptr, k)),
          "unknown key '" + k + "' on " + what + didYouMean(k, allowed));
    ok = false;
  }
  return ok;
}

// --- trees ---

std::vector<std::unique_ptr<Node>> ContentBuilder::scene(const Document& doc) {
  std::vector<std::unique_ptr<Node>> roots;
  Place p{&doc, "", "", "", ""};
  if (!doc.root.is_object()) {
    fault(p, "a scene file holds an object with a \"roots\" array, got " + jsonTypeName(doc.root));
    return roots;
  }
  checkKeys(doc.root, {"roots"}, p, "a scene");
  auto it = doc.root.find("roots");
  if (it == doc.root.end() || !it->is_array()) {
    // With the key missing there is nothing to point at but the whole file; with a wrong type the
    // pointer goes to the value.
    fault(p.at(it == doc.root.end() ? "" : "/roots"), "a scene needs a \"roots\" array of nodes");
    return roots;
  }
  for (size_t i = 0; i < it->size(); ++i) entry(roots, doc, (*it)[i], pointerAppend("/roots", i), "", i, 0);
  return roots;
}

std::unique_ptr<Node> ContentBuilder::prefab(const std::string& name) {
  // An empty Place is enough here, as no file asked for this prefab. The "{name}" parts are then
  // filled from the root's own name, because no instance gives another.
  auto root = prefabTree(name, Place{}, 0);
  nameParts(*root);
  return root;
}

// Runs once per instance, innermost first. A nested instance named "{name}Knob" turns its part
// "{name}Cap" into "{name}KnobCap"; the outer instance "Door1" later makes that "Door1KnobCap".
// The root is skipped because its own placeholder belongs to the instance around it.
void ContentBuilder::nameParts(Node& root) {
  static const std::string kName = "{name}";
  root.visit([&](Node& n) {
    if (&n == &root) return;
    // Past each replacement: a nested instance's own name may still hold "{name}" for the
    // instance around it.
    for (size_t at = 0; (at = n.name.find(kName, at)) != std::string::npos; at += root.name.size())
      n.name.replace(at, kName.size(), root.name);
  });
}

std::unique_ptr<Node> ContentBuilder::build(const Document& doc, const Json& j,
                                            const std::string& ptr, const std::string& parentPath,
                                            size_t index, int depth) {
  // A node without a usable name is shown in messages by its position, for example "Room/#2" for
  // the third entry.
  std::string unnamed = joinPath(parentPath, "#" + std::to_string(index));
  Place p{&doc, ptr, unnamed, "", ""};
  if (!j.is_object()) {
    fault(p, "expected a node (an object), got " + jsonTypeName(j));
    return Node::create(unnamed);
  }
  // Checked before "prefab" is looked at, so instances that nest too deeply stop here as well.
  if (depth > kMaxDepth) {
    fault(p, "nodes nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return Node::create(unnamed);
  }
  if (j.contains("prefab")) return instance(doc, j, ptr, parentPath, index, depth);
  auto name = j.find("name");
  if (name == j.end() || !name->is_string()) {
    fault(name == j.end() ? p : p.at(ptr + "/name"),
          name == j.end() ? "a node needs a \"name\"" : "\"name\" must be a string");
    // Goes on without a name so that faults in the node's components and children are reported in
    // the same run.
    return plain(doc, j, ptr, unnamed, depth);
  }
  return plain(doc, j, ptr, joinPath(parentPath, name->get<std::string>()), depth);
}

std::unique_ptr<Node> ContentBuilder::plain(const Document& doc, const Json& j,
                                            const std::string& ptr, const std::string& path,
                                            int depth) {
  auto n = Node::create(j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                                                                    : std::string("Node"));
  Place p{&doc, ptr, path, "", ""};
  checkKeys(j, kNodeKeys, p, "a node");
  // Every key except the name, which was set at creation, is offered to property(). Its result is
  // ignored: "components" and "children" are handled below, and unknown keys have already been
  // reported by checkKeys().
  for (auto [k, v] : inFileOrder(doc, ptr, j))
    if (*k != "name") property(*n, *k, *v, p.at(pointerAppend(ptr, *k)));
  if (auto c = j.find("components"); c != j.end()) components(*n, doc, *c, ptr + "/components", path);
  if (auto c = j.find("children"); c != j.end()) children(*n, doc, *c, ptr + "/children", path, depth);
  return n;
}

// The order of steps matters. The instance's own name is set first, because nameParts() copies it
// into the parts; overrides come next, so their paths use the filled-in names; components and
// children are added last, so they lie outside what "{name}" and the override paths can reach.
std::unique_ptr<Node> ContentBuilder::instance(const Document& doc, const Json& j,
                                               const std::string& ptr,
                                               const std::string& parentPath, size_t index,
                                               int depth) {
  const Json& pj = j["prefab"];
  // Until the prefab is read, an unnamed instance goes by the last part of the prefab's name.
  std::string shownName = "#" + std::to_string(index);
  if (j.contains("name") && j["name"].is_string())
    shownName = j["name"].get<std::string>();
  else if (pj.is_string())
    shownName = pj.get<std::string>().substr(pj.get<std::string>().rfind('/') + 1);
  std::string path = joinPath(parentPath, shownName);
  Place p{&doc, ptr, path, "", ""};
  checkKeys(j, kInstanceKeys, p, "a prefab instance");
  std::unique_ptr<Node> root;
  // Stays empty when the prefab could not be read, which is the signal below to skip the overrides
  // and avoid a fault for each path into a tree that isn't there.
  std::string prefabName;
  if (!pj.is_string()) {
    fault(p.at(ptr + "/prefab"), "\"prefab\" must be a prefab name, got " + jsonTypeName(pj));
    root = Node::create(shownName);
  } else {
    root = prefabTree(pj.get<std::string>(), p.at(ptr + "/prefab"), depth + 1);
    // Override paths mean nothing without the prefab's tree.
    if (!prefabMissing_) prefabName = pj.get<std::string>();
  }
  // "name" is included here, unlike in plain(): it replaces the name the prefab gave its root. An
  // instance without one keeps the prefab's name.
  for (auto [k, v] : inFileOrder(doc, ptr, j))
    if (*k != "prefab") property(*root, *k, *v, p.at(pointerAppend(ptr, *k)));
  nameParts(*root);
  if (auto c = j.find("overrides"); c != j.end() && !prefabName.empty())
    overrides(*root, prefabName, doc, *c, ptr + "/overrides", path);
  if (auto c = j.find("components"); c != j.end()) components(*root, doc, *c, ptr + "/components", path);
  if (auto c = j.find("children"); c != j.end()) children(*root, doc, *c, ptr + "/children", path, depth);
  return root;
}

std::unique_ptr<Node> ContentBuilder::modelPart(const std::string& name, size_t hash,
                                                const Place& where) {
  // For "Models/Chest#Body" hash is 12, fileName is "Models/Chest", nodeName is "Body" and stem is
  // "Chest". The stem only names the empty node returned after a failure.
  std::string fileName = name.substr(0, hash), nodeName = name.substr(hash + 1);
  std::string stem = fileName.substr(fileName.rfind('/') + 1);
  stem = stem.substr(0, stem.find('.'));
  std::string modelFile = lib_.modelFile(fileName);
  if (modelFile.empty()) {
    fault(where, "model '" + fileName + "' not found");
    return Node::create(stem);
  }
  // The library gets errors_ itself, so a null model adds no fault here.
  auto model = lib_.model(modelFile, errors_);
  if (!model) return Node::create(stem);
  int node = findModelNode(*model, nodeName);
  if (node < 0) {
    std::vector<std::string> names;
    for (auto& n : model->nodes) names.push_back(n.name);
    fault(where, "model '" + fileName + "' has no node '" + nodeName + "'" + didYouMean(nodeName, names));
    return Node::create(stem);
  }
  auto root = buildModelPart(*model, node, nodeName);
  instanceRoots_.insert(root.get());
  prefabMissing_ = false;
  return root;
}

// Returns a node in every case, an empty one after a failure, so callers may use the result
// unchecked. prefabMissing_ tells the two apart and must be read right after the call, since the
// next prefabTree() overwrites it.
std::unique_ptr<Node> ContentBuilder::prefabTree(const std::string& name, const Place& where,
                                                 int depth) {
  prefabMissing_ = true;
  std::string why;
  if (!ContentLibrary::validName(name, &why)) {
    fault(where, "bad prefab name '" + name + "': " + why);
    return Node::create(name);
  }
  if (size_t hash = name.find('#'); hash != std::string::npos) return modelPart(name, hash, where);
  std::string file = ContentLibrary::prefabFile(name);
  // A prefab file wins over a model of the same name; the model is tried only when no such file
  // exists.
  if (!lib_.exists(file)) {
    if (std::string modelFile = lib_.modelFile(name); !modelFile.empty()) {
      auto model = lib_.model(modelFile, errors_);
      if (!model) return Node::create(name);
      std::string stem = name.substr(name.rfind('/') + 1);
      stem = stem.substr(0, stem.find('.'));
      auto root = buildModelTree(*model, stem);
      instanceRoots_.insert(root.get());
      prefabMissing_ = false;
      return root;
    }
    fault(where, "prefab '" + name + "' not found" + didYouMean(name, lib_.prefabs()));
    return Node::create(name);
  }
  // Only files still being built are on the stack, so using one prefab twice side by side is fine.
  // The chain starts at the first occurrence: with A, B, C on the stack and B asked for again, the
  // message reads "B -> C -> B".
  if (std::find(prefabStack_.begin(), prefabStack_.end(), file) != prefabStack_.end()) {
    std::string chain;
    auto from = std::find(prefabStack_.begin(), prefabStack_.end(), file);
    for (auto it = from; it != prefabStack_.end(); ++it) {
      std::string shown = it->substr(0, it->size() - 6);  // without ".jsonc"
      if (shown.rfind("Prefabs/", 0) == 0) shown = shown.substr(8);
      chain += shown + " -> ";
    }
    fault(where, "prefab cycle: " + chain + name);
    return Node::create(name);
  }
  auto doc = lib_.document(file, errors_);
  if (!doc) return Node::create(name);
  prefabStack_.push_back(file);
  // Node paths start afresh with the prefab's own root, because faults found in here are reported
  // against the prefab's file.
  auto root = build(*doc, doc->root, "", "", 0, depth);
  prefabStack_.pop_back();
  instanceRoots_.insert(root.get());
  // Set only after build(), because instances nested in this prefab change the flag while it runs.
  prefabMissing_ = false;
  return root;
}

void ContentBuilder::children(Node& n, const Document& doc, const Json& arr,
                              const std::string& ptr, const std::string& path, int depth) {
  if (!arr.is_array()) {
    fault(Place{&doc, ptr, path, "", ""}, "\"children\" must be an array of nodes, got " + jsonTypeName(arr));
    return;
  }
  // Adopted only after the loop, because an entry may add several nodes: a family appends its
  // members to the same list.
  std::vector<std::unique_ptr<Node>> built;
  for (size_t i = 0; i < arr.size(); ++i) entry(built, doc, arr[i], pointerAppend(ptr, i), path, i, depth + 1);
  for (auto& c : built) n.adoptChild(std::move(c));
}

void ContentBuilder::entry(std::vector<std::unique_ptr<Node>>& out, const Document& doc,
                           const Json& j, const std::string& ptr, const std::string& parentPath,
                           size_t index, int depth) {
  // A family beyond the depth limit goes to build() instead, which reports the depth fault.
  if (j.is_object() && j.contains("family") && depth <= kMaxDepth)
    family(out, doc, j, ptr, parentPath, depth);
  else
    out.push_back(build(doc, j, ptr, parentPath, index, depth));
}

// Returns true for a known key even if its value was bad; the fault is reported here. Each value
// is checked or read before it is assigned, so the node then keeps what it had, such as the
// prefab's value.
bool ContentBuilder::property(Node& n, const std::string& key, const Json& v, const Place& where) {
  Place p = where;
  p.field = key;
  try {
    if (key == "name") {
      if (!v.is_string()) throw FieldError("expected a string, got " + jsonTypeName(v));
      n.name = v.get<std::string>();
    } else if (key == "tag") {
      if (!v.is_string()) throw FieldError("expected a string, got " + jsonTypeName(v));
      n.tag = v.get<std::string>();
    } else if (key == "layer") {
      int layer = -1;
      if (v.is_number_integer()) {
        // The range is tested at full width before narrowing to int; 4294967301 would otherwise
        // usually pass as 5. A value such as 3.0 is not an integer to the JSON library and is
        // refused further down.
        bool inRange = v.is_number_unsigned() ? v.get<unsigned long long>() <= 31
                                              : v.get<long long>() >= 0 && v.get<long long>() <= 31;
        if (!inRange) throw FieldError("a layer is 0 to 31, got " + v.dump());
        layer = v.get<int>();
      } else if (v.is_string()) {
        layer = layerByName(v.get<std::string>());
        if (layer < 0)
          throw FieldError("unknown layer '" + v.get<std::string>() + "' (layers: " +
                           joinNames(layerNames()) + ")");
      } else {
        throw FieldError("expected a layer number or name, got " + jsonTypeName(v));
      }
      n.layer = layer;
    } else if (key == "active") {
      if (!v.is_boolean()) throw FieldError("expected true or false, got " + jsonTypeName(v));
      n.setActive(v.get<bool>());
    } else if (key == "position") {
      n.setLocalPosition(readVec3(v));
    } else if (key == "rotation") {
      n.setLocalEulerAngles(readVec3(v));
    } else if (key == "scale") {
      n.setLocalScale(readVec3(v));
    } else {
      return false;
    }
  } catch (const std::exception& e) {
    fault(p, e.what());
  }
  return true;
}

// --- components ---

const TypeInfo* ContentBuilder::componentType(const std::string& name, const Place& p) {
  auto& reg = TypeRegistry::instance();
  const TypeInfo* info = reg.find(name);
  // A type registered without a create function counts as unknown, for overrides as well as for
  // new components.
  if (!info || !info->create) {
    fault(p, "unknown component type '" + name + "'" + didYouMean(name, reg.names()));
    return nullptr;
  }
  return info;
}

void ContentBuilder::components(Node& n, const Document& doc, const Json& arr,
                                const std::string& ptr, const std::string& path) {
  Place p{&doc, ptr, path, "", ""};
  if (!arr.is_array()) {
    fault(p, "\"components\" must be an array, got " + jsonTypeName(arr));
    return;
  }
  for (size_t i = 0; i < arr.size(); ++i) {
    const Json& cj = arr[i];
    std::string cptr = pointerAppend(ptr, i);
    if (!cj.is_object()) {
      fault(p.at(cptr), "expected a component (an object), got " + jsonTypeName(cj));
      continue;
    }
    auto type = cj.find("type");
    if (type == cj.end() || !type->is_string()) {
      fault(p.at(type == cj.end() ? cptr : cptr + "/type"), "a component needs a \"type\" name");
      continue;
    }
    std::string typeName = type->get<std::string>();
    const TypeInfo* info = componentType(typeName, p.at(cptr + "/type"));
    if (!info) continue;
    Component* c = nullptr;
    try {
      // The component joins its node before its fields are read, so a bad field leaves it in place
      // with the other fields still checked.
      c = n.addComponent(info->create());
    } catch (const std::exception& e) {
      fault(p.at(cptr + "/type"), "component " + typeName + " could not be created: " + e.what());
      continue;
    }
    Place cp = p.at(cptr);
    cp.component = typeName;
    fields(*c, *info, cj, cp);
  }
}

// Shared by new components and overrides. "type" and "enabled" are taken before the type's fields
// are searched, so a registered field with either name cannot be set from a file.
void ContentBuilder::fields(Component& c, const TypeInfo& type, const Json& obj, const Place& p) {
  for (auto [kp, vp] : inFileOrder(*p.doc, p.ptr, obj)) {
    const std::string& k = *kp;
    const Json& v = *vp;
    if (k == "type") continue;
    Place fp = p.at(pointerAppend(p.ptr, k));
    fp.field = k;
    if (k == "enabled") {
      if (!v.is_boolean())
        fault(fp, "expected true or false, got " + jsonTypeName(v));
      else
        c.setEnabled(v.get<bool>());
      continue;
    }
    const FieldInfo* fi = type.field(k);
    if (!fi) {
      std::vector<std::string> names;
      collectFields(type, names);
      fp.field.clear();
      fp.component.clear();  // the message names it
      fault(fp, "unknown field '" + k + "' on " + type.name + " (fields: " +
                    (names.empty() ? std::string("none") : joinNames(names)) + ")");
      continue;
    }
    // A value set again (an override) replaces the references read for it before.
    auto key = std::make_pair(static_cast<const Component*>(&c), k);
    if (auto it = refsByField_.find(key); it != refsByField_.end()) {
      // Marked and not erased, because refsByField_ holds indices into refs_ and removing an entry
      // would shift the later ones. If a prefab sets a field to "Lamp" and an override sets it to
      // "Door", only "Door" is resolved.
      for (size_t i : it->second) refs_[i].cancelled = true;
      it->second.clear();
    }
    // node() has no place parameter, so the field being read is handed to it through these two
    // members. They must be set before read(), which may call node() any number of times.
    current_ = fp;
    currentComp_ = &c;
    try {
      fi->read(c, v, this);
    } catch (const std::exception& e) {
      fault(fp, e.what());
    }
    currentComp_ = nullptr;
  }
}

// --- overrides ---

void ContentBuilder::overrides(Node& root, const std::string& prefabName, const Document& doc,
                               const Json& obj, const std::string& ptr, const std::string& path) {
  Place p{&doc, ptr, path, "", ""};
  if (!obj.is_object()) {
    fault(p, "\"overrides\" must be an object of node paths, got " + jsonTypeName(obj));
    return;
  }
  // Entries apply in file order to the live tree, so after one renames a node, later paths must
  // use the new name. Both "" and "." mean the instance's root.
  for (auto [relp, entryp] : inFileOrder(doc, ptr, obj)) {
    const std::string& rel = *relp;
    const Json& entry = *entryp;
    std::string eptr = pointerAppend(ptr, rel);
    Node* target = &root;
    if (!rel.empty() && rel != ".") {
      auto segs = split(rel);
      target = walk(&root, segs, 0);
    }
    if (!target) {
      fault(p.at(eptr), "override '" + rel + "': no node at that path in prefab '" + prefabName + "'");
      continue;
    }
    std::string tpath = target == &root ? path : joinPath(path, rel);
    Place tp{&doc, eptr, tpath, "", ""};
    if (!entry.is_object()) {
      fault(tp, "an override is an object of node properties, got " + jsonTypeName(entry));
      continue;
    }
    checkKeys(entry, kOverrideKeys, tp, "an override");
    for (auto [k, v] : inFileOrder(doc, eptr, entry))
      property(*target, *k, *v, tp.at(pointerAppend(eptr, *k)));
    if (auto c = entry.find("components"); c != entry.end())
      componentOverrides(*target, doc, *c, eptr + "/components", tpath);
    if (auto c = entry.find("children"); c != entry.end())
      children(*target, doc, *c, eptr + "/children", tpath, 0);
  }
}

void ContentBuilder::componentOverrides(Node& n, const Document& doc, const Json& obj,
                                        const std::string& ptr, const std::string& path) {
  Place p{&doc, ptr, path, "", ""};
  if (!obj.is_object()) {
    fault(p, "override \"components\" is an object keyed by component type, got " + jsonTypeName(obj));
    return;
  }
  for (auto [tp, fp] : inFileOrder(doc, ptr, obj)) {
    const std::string& typeName = *tp;
    const Json& fj = *fp;
    std::string cptr = pointerAppend(ptr, typeName);
    const TypeInfo* info = componentType(typeName, p.at(cptr));
    if (!info) continue;
    Component* target = nullptr;
    // Takes the first component that is an instance of the named type; with two that match, the
    // second cannot be reached. Fields are then looked up on the named type, not on the
    // component's actual one.
    for (auto& c : n.components())
      if (info->isInstance && info->isInstance(*c)) {
        target = c.get();
        break;
      }
    if (!target) {
      fault(p.at(cptr), "no component " + typeName + " to override");
      continue;
    }
    Place cp = p.at(cptr);
    cp.component = typeName;
    if (!fj.is_object()) {
      fault(cp, "expected an object of field values, got " + jsonTypeName(fj));
      continue;
    }
    fields(*target, *info, fj, cp);
  }
}

// --- references ---

void ContentBuilder::node(const Json& path, Node* from, std::function<void(Node*)> set) {
  // Null and "" both end as an empty path, which resolve() turns into set(nullptr). A malformed
  // path throws, and fields() reports it as a fault of that field.
  std::string s;
  if (path.is_string())
    s = path.get<std::string>();
  else if (!path.is_null())
    throw FieldError("expected a node path (a string), got " + jsonTypeName(path));
  checkPathForm(s);
  size_t index = refs_.size();
  // Called while no field is being read, the reference is queued but not indexed, so a later value
  // cannot cancel it.
  refs_.push_back(PendingRef{current_, s, from, std::move(set)});
  if (currentComp_) refsByField_[{currentComp_, current_.field}].push_back(index);
}

// The path must not be empty. `outside` becomes true only when the search leaves the known trees;
// once a first name has matched, a miss further down is a plain miss, and no other node of that
// name is tried.
Node* ContentBuilder::lookup(const PendingRef& r, const std::vector<Node*>& built,
                             bool& outside) const {
  outside = false;
  auto segs = split(r.path);
  if (r.path[0] == '/') {
    for (Node* root : built)
      if (root->name == segs[1]) return walk(root, segs, 2);
    if (world_)
      for (Node* root : world_->roots())
        if (root->name == segs[1]) return walk(root, segs, 2);
    outside = true;
    return nullptr;
  }
  if (segs[0] == "." || segs[0] == "..") {
    Node* n = r.from;
    for (auto& s : segs) {
      if (s == ".") continue;
      if (s == "..") {
        // Stepping above the top of a detached tree counts as outside, since the tree may get a
        // parent later.
        n = n->parent();
        if (!n) {
          outside = true;
          return nullptr;
        }
        continue;
      }
      n = directChild(n, s);
      if (!n) return nullptr;
    }
    return n;
  }
  // A plain name: the nearest prefab instance around the field first, then outwards, then all
  // that was built, then what the world already holds.
  for (Node* n = r.from; n; n = n->parent())
    if (instanceRoots_.count(n))
      if (Node* f = n->findChild(segs[0])) return walk(f, segs, 1);
  for (Node* root : built)
    if (Node* f = root->findChild(segs[0])) return walk(f, segs, 1);
  if (world_)
    if (Node* f = world_->find(segs[0])) return walk(f, segs, 1);
  outside = true;
  return nullptr;
}

// Works through the queue and empties it, so each reference is set at most once. An empty path
// skips the lookup and hands null to the setter; a path that finds nothing leaves the setter
// uncalled.
void ContentBuilder::resolve(const std::vector<Node*>& built) {
  for (auto& r : refs_) {
    if (r.cancelled) continue;
    Node* target = nullptr;
    if (!r.path.empty()) {
      bool outside = false;
      target = lookup(r, built, outside);
      if (!target) {
        // Leniency covers only misses outside the built trees; a wrong name below a node that was
        // found is still a fault.
        if (!(outside && lenientOutside)) fault(r.place, "no node at '" + r.path + "'");
        continue;
      }
    }
    try {
      r.set(target);
    } catch (const std::exception& e) {
      fault(r.place, e.what());
    }
  }
  refs_.clear();
  refsByField_.clear();
}

}  // namespace eng
