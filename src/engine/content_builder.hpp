#pragma once
// Builds detached node trees from parsed scene and prefab files (used by ContentLibrary).
//
// Faults are collected, never thrown: a bad part becomes an empty node so the rest can still be
// checked, and the caller throws the whole result away when anything was reported.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/content.hpp"
#include "engine/types.hpp"

namespace eng {

class ContentBuilder : public RefResolver {
 public:
  ContentBuilder(ContentLibrary& lib, ContentErrors& errors, World* world)
      : lib_(lib), errors_(errors), world_(world) {}

  // References that point outside what was built and do not resolve are left empty instead of
  // being faults: for a prefab checked or cached on its own.
  bool lenientOutside = false;

  // The roots of a scene file.
  std::vector<std::unique_ptr<Node>> scene(const Document& doc);
  // A whole prefab by name, as an instance of it with nothing overridden.
  std::unique_ptr<Node> prefab(const std::string& name);
  // Resolves the references recorded while building, once every tree is complete.
  void resolve(const std::vector<Node*>& built);

  // RefResolver: records the path for resolve().
  void node(const Json& path, Node* from, std::function<void(Node*)> set) override;

  // Where a fault is: file and JSON pointer (for the line), node path, component, field.
  struct Place {
    const Document* doc = nullptr;
    std::string ptr;
    std::string node;
    std::string component;
    std::string field;
    Place at(std::string p) const {
      Place q = *this;
      q.ptr = std::move(p);
      return q;
    }
  };

 private:
  std::unique_ptr<Node> build(const Document& doc, const Json& j, const std::string& ptr,
                              const std::string& parentPath, size_t index, int depth);
  std::unique_ptr<Node> plain(const Document& doc, const Json& j, const std::string& ptr,
                              const std::string& path, int depth);
  std::unique_ptr<Node> instance(const Document& doc, const Json& j, const std::string& ptr,
                                 const std::string& parentPath, size_t index, int depth);
  std::unique_ptr<Node> prefabTree(const std::string& name, const Place& where, int depth);
  // "Models/Chest#Body": one node of a model (buildModelPart).
  std::unique_ptr<Node> modelPart(const std::string& name, size_t hash, const Place& where);
  // "{name}" in the names of a prefab's nodes becomes the instance's name ("{name}Knob" in
  // "Rychag1" is "Rychag1Knob"), so many instances keep every name in a level unique.
  void nameParts(Node& root);
  void children(Node& n, const Document& doc, const Json& arr, const std::string& ptr,
                const std::string& path, int depth);
  // One entry of a roots or children array: a node, or a family of them.
  void entry(std::vector<std::unique_ptr<Node>>& out, const Document& doc, const Json& j,
             const std::string& ptr, const std::string& parentPath, size_t index, int depth);
  // A family: one node written once, built `count` times with its number in its name and laid
  // out by a rule (content_family.cpp).
  void family(std::vector<std::unique_ptr<Node>>& out, const Document& doc, const Json& j,
              const std::string& ptr, const std::string& parentPath, int depth);
  void memberOverride(Node& n, const Document& doc, const Json& obj, const std::string& ptr,
                      const std::string& path);
  void components(Node& n, const Document& doc, const Json& arr, const std::string& ptr,
                  const std::string& path);
  void overrides(Node& root, const std::string& prefabName, const Document& doc, const Json& obj,
                 const std::string& ptr, const std::string& path);
  void componentOverrides(Node& n, const Document& doc, const Json& obj, const std::string& ptr,
                          const std::string& path);
  // Sets a node property (name, tag, layer, active, position, rotation, scale); false when the
  // key is none of them.
  bool property(Node& n, const std::string& key, const Json& v, const Place& p);
  // The registered type by that name; a fault (with a suggestion) when there is none.
  const TypeInfo* componentType(const std::string& name, const Place& p);
  void fields(Component& c, const TypeInfo& type, const Json& obj, const Place& p);
  void fault(const Place& p, const std::string& message);
  bool checkKeys(const Json& obj, const std::vector<std::string>& allowed, const Place& p,
                 const char* what);

  struct PendingRef {
    Place place;
    std::string path;
    Node* from;
    std::function<void(Node*)> set;
    bool cancelled = false;
  };
  // Finds the node a path names; `outside` tells a miss outside the built trees.
  Node* lookup(const PendingRef& r, const std::vector<Node*>& built, bool& outside) const;

  ContentLibrary& lib_;
  ContentErrors& errors_;
  World* world_;
  Place current_;                     // the field being read, for node()
  const Component* currentComp_ = nullptr;
  std::vector<PendingRef> refs_;
  std::map<std::pair<const Component*, std::string>, std::vector<size_t>> refsByField_;
  std::set<const Node*> instanceRoots_;
  std::vector<std::string> prefabStack_;
  bool prefabMissing_ = false;  // the last prefabTree() could not read its prefab
};

}  // namespace eng
