#pragma once
// Scene nodes: name, tag, layer, active flags, ordered children, a transform and components.
//
// A node tree can be built detached (no world): nothing runs on it until it is adopted by a
// world, which then wakes and enables its behaviours. Content loading and instantiate both
// build detached and adopt, so behaviours always see their fields set before `awake`.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace eng {

class Component;
class World;

// Counts changes to the shape of any tree (children added, removed, moved or reordered), to
// active flags, to component lists and to components' enabled flags, so that a cache over a
// tree can tell with one comparison that none of these happened.
uint64_t treeVersion();
void treeChanged();

class Node : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::unique_ptr<Node> create(std::string name = "Node") {
    return std::make_unique<Node>(std::move(name));
  }

  std::string name;
  std::string tag;
  int layer = 0;  // 0..31

  // --- hierarchy ---
  // The parent, or null for a root (the hidden scene root is never returned).
  Node* parent() const;
  World* world() const { return world_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Node* child(size_t i) const { return children_[i].get(); }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  // Creates a child at the end of the children list.
  Node* createChild(std::string childName);
  // Moves a detached tree under this node (lifecycle runs when this node is in a world).
  Node* adoptChild(std::unique_ptr<Node> child);
  // Reparents. A null parent makes the node a root of its world's scene.
  void setParent(Node* newParent, bool keepWorldPose = true);
  bool isAncestorOf(const Node* other) const;
  Node* root();

  // Depth-first, pre-order, this node first, inactive nodes included.
  Node* findChild(const std::string& name);
  Node* findChildContaining(const std::string& part);
  // "A/B/C": A found as findChild does, then B below A, then C below B; a name without "/" is
  // findChild itself. Tells same-named nodes apart by a parent's name.
  Node* findPath(const std::string& path);
  Node* findParentContaining(const std::string& part);
  template <class F>
  void visit(F&& f) {  // pre-order
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->visit(f);
  }

  // --- active flags ---
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  // --- transform ---
  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return quatToEuler(localRot_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(eulerToQuat(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return quatToEuler(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(eulerToQuat(e)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.f)); }
  Vec3 inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.f)); }
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));
  // Bumped on every change of this node's world pose (own or an ancestor's).
  uint64_t poseVersion() const { return poseVersion_; }

  // --- components ---
  template <class T, class... A>
  T* add(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    addComponent(std::move(c));
    return raw;
  }
  Component* addComponent(std::unique_ptr<Component> c);
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Pre-order over the subtree, this node included.
  template <class T>
  T* getInChildren(bool includeInactive = false) {
    T* found = nullptr;
    findInChildren<T>(includeInactive, found);
    return found;
  }
  template <class T>
  std::vector<T*> getAllInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    collectInChildren<T>(includeInactive, out);
    return out;
  }
  template <class T>
  T* getInParent() {
    for (Node* n = this; n; n = n->parent())
      if (auto* t = n->get<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Removes and deletes a component now (no deferral; the world's destroy defers).
  void removeComponentNow(Component* c);

  // Copies this subtree with all components, detached. References held in registered fields
  // that point into the subtree are remapped onto the copy.
  std::unique_ptr<Node> cloneTree() const;

  bool pendingDestroy() const { return pendingDestroy_; }

 private:
  friend class World;
  friend class Component;
  template <class T>
  bool findInChildren(bool inc, T*& found) {
    if (!inc && !activeInHierarchy_ && world_) return false;
    if ((found = get<T>())) return true;
    for (auto& c : children_)
      if (c->findInChildren<T>(inc, found)) return true;
    return false;
  }
  template <class T>
  void collectInChildren(bool inc, std::vector<T*>& out) {
    if (!inc && !activeInHierarchy_ && world_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& c : children_) c->collectInChildren<T>(inc, out);
  }
  std::unique_ptr<Node> detachFromParent();
  void markDirty();
  void refreshActive(bool parentActive, bool notify);
  void setWorldRecursive(World* w);

  Node* parent_ = nullptr;
  World* world_ = nullptr;
  bool isSceneRoot_ = false;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool pendingDestroy_ = false;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  Vec3 localPos_{0.f};
  Quat localRot_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  mutable Mat4 world_m_{1.f};
  mutable Quat worldRot_{1.f, 0.f, 0.f, 0.f};
  mutable bool dirty_ = true;
  mutable uint64_t poseVersion_ = 0;
  int poseWatchers_ = 0;  // components told of pose changes (colliders)
};

}  // namespace eng
