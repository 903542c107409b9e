/*
 * Keeps a tree in which each node owns its children and components, and derives world poses,
 * active state and copies from it. A change to a local pose marks the whole subtree dirty, and a
 * world matrix is rebuilt when it is next read, parents first. Nodes inside a World report
 * activation and component changes to it; detached nodes have nobody to tell. Two counters shared
 * by the nodes stamp pose and structure changes, so a reader can compare numbers instead of
 * walking the tree.
 */
#include "engine/node.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/component.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

namespace eng {
namespace {
uint64_t g_poseCounter = 0;
uint64_t g_treeCounter = 0;
}

uint64_t treeVersion() { return g_treeCounter; }
void treeChanged() { ++g_treeCounter; }

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() {
  // Components first (they may look at children), then children.
  components_.clear();
  children_.clear();
}

// The scene root is hidden, so a top-level node reports no parent and root() stops at it. Code
// that needs the real link uses parent_.
Node* Node::parent() const { return parent_ && !parent_->isSceneRoot_ ? parent_ : nullptr; }

int Node::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  int cur = siblingIndex();
  auto self = std::move(sib[cur]);
  sib.erase(sib.begin() + cur);
  // The index counts places after the node has been taken out: in A, B, C, moving A to 1 gives B,
  // A, C. Values outside the list go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, std::move(self));
  treeChanged();
}

Node* Node::createChild(std::string childName) { return adoptChild(create(std::move(childName))); }

Node* Node::adoptChild(std::unique_ptr<Node> child) {
  // In a world the adoption is left to the World; the lines below link only detached trees, which
  // is why they refresh the active state without notifying.
  if (world_) return world_->adopt(std::move(child), this);
  Node* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  treeChanged();
  raw->refreshActive(activeInHierarchy_, false);
  raw->markDirty();
  return raw;
}

// Hands ownership to the caller; dropping the result destroys the node. Pose and active state are
// left as they were, and setParent brings both up to date after linking.
std::unique_ptr<Node> Node::detachFromParent() {
  if (!parent_) return nullptr;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i) {
    if (sib[i].get() == this) {
      auto self = std::move(sib[i]);
      sib.erase(sib.begin() + static_cast<long>(i));
      parent_ = nullptr;
      treeChanged();
      return self;
    }
  }
  return nullptr;
}

void Node::setParent(Node* newParent, bool keepWorldPose) {
  if (newParent == this || (newParent && isAncestorOf(newParent)))
    throw std::logic_error("setParent: '" + name + "' cannot become a child of its own subtree");
  if (newParent && newParent->world_ != world_)
    throw std::logic_error("setParent: '" + name + "' and its new parent are in different worlds");
  // The world pose depends on the old parent, so it is read before the node is moved.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Node* target = newParent;
  if (!target && world_) target = world_->sceneRoot();
  if (target == parent_) return;
  std::unique_ptr<Node> self = detachFromParent();
  if (!self) return;  // a detached root without parent stays as it is
  parent_ = target;
  if (target) target->children_.push_back(std::move(self));
  treeChanged();
  if (keepWorldPose) {
    Quat pr = parent_ ? parent_->rotation() : identityQuat();
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    localRot_ = glm::normalize(glm::inverse(pr) * wr);
    // Divides out the new parent's scale: world scale 2 under a parent of scale 4 gives a local
    // 0.5. An axis where the parent is zero keeps the world value.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
    localPos_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
  }
  markDirty();
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true, true);
}

bool Node::isAncestorOf(const Node* other) const {
  for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_)
    if (n == this) return true;
  return false;
}

Node* Node::root() {
  Node* n = this;
  while (n->parent()) n = n->parent();
  return n;
}

Node* Node::findChild(const std::string& n) {
  if (name == n) return this;
  for (auto& c : children_)
    if (Node* f = c->findChild(n)) return f;
  return nullptr;
}

// Each step searches the whole subtree, the current node included, so "A/B" also finds a B several
// levels below A. An empty step, as in "A//B" or after a trailing slash, gives null.
Node* Node::findPath(const std::string& path) {
  Node* at = this;
  size_t start = 0;
  while (at) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    at = part.empty() ? nullptr : at->findChild(part);
    if (slash == std::string::npos) return at;
    start = slash + 1;
  }
  return nullptr;
}

Node* Node::findChildContaining(const std::string& part) {
  if (name.find(part) != std::string::npos) return this;
  for (auto& c : children_)
    if (Node* f = c->findChildContaining(part)) return f;
  return nullptr;
}

Node* Node::findParentContaining(const std::string& part) {
  for (Node* n = this; n; n = n->parent())
    if (n->name.find(part) != std::string::npos) return n;
  return nullptr;
}

void Node::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  treeChanged();
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true, true);
}

void Node::refreshActive(bool parentActive, bool notify) {
  bool now = parentActive && activeSelf_;
  // A node is active in the hierarchy when its own flag and its parent's state are both on. If the
  // result is unchanged, the children's states still hold and the walk ends here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (notify && world_) {
    if (now)
      world_->nodeActivated(this);
    else
      world_->nodeDeactivated(this);
  }
  // Children copy the list: a callback may reorder them.
  std::vector<Node*> kids;
  for (auto& c : children_) kids.push_back(c.get());
  // A child that a callback has moved to another parent is skipped.
  for (Node* c : kids)
    if (c->parent_ == this) c->refreshActive(activeInHierarchy_, notify);
}

void Node::setWorldRecursive(World* w) {
  world_ = w;
  for (auto& c : children_) c->setWorldRecursive(w);
}

// --- transform ---

void Node::markDirty() {
  dirty_ = true;
  // The counter is shared, so a version number is not used twice, even by different nodes.
  poseVersion_ = ++g_poseCounter;
  if (poseWatchers_ > 0)
    for (auto& c : components_) c->poseChanged();
  for (auto& c : children_) c->markDirty();
}

void Node::setLocalPosition(const Vec3& p) {
  localPos_ = p;
  markDirty();
}
void Node::setLocalRotation(const Quat& q) {
  localRot_ = glm::normalize(q);
  markDirty();
}
void Node::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

const Mat4& Node::localToWorld() const {
  if (dirty_) {
    Mat4 local = glm::translate(Mat4(1.f), localPos_) * glm::mat4_cast(localRot_) *
                 glm::scale(Mat4(1.f), localScale_);
    if (parent_) {
      world_m_ = parent_->localToWorld() * local;
      // Rotation is carried beside the matrix, because a matrix that also holds scale does not
      // give it back directly.
      worldRot_ = glm::normalize(parent_->rotation() * localRot_);
    } else {
      world_m_ = local;
      worldRot_ = localRot_;
    }
    dirty_ = false;
  }
  return world_m_;
}

Vec3 Node::position() const { return Vec3(localToWorld()[3]); }
Quat Node::rotation() const {
  // Called for its effect: it refreshes worldRot_ when the node is dirty.
  localToWorld();
  return worldRot_;
}
Vec3 Node::lossyScale() const {
  const Mat4& m = localToWorld();
  // Taking the rotation out leaves scale on the diagonal. Under a parent of scale (2, 1, 1), a
  // child turned 90 degrees about z reads (1, 2, 1); at 45 degrees it reads (1.5, 1.5, 1), and the
  // skew beside the diagonal is dropped.
  Mat4 unrot = glm::mat4_cast(glm::inverse(worldRot_)) * m;
  return Vec3(unrot[0][0], unrot[1][1], unrot[2][2]);
}

void Node::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}
void Node::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Node::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

void Node::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  // A target at the node's own position gives no direction, so the rotation stays.
  if (glm::dot(d, d) < 1e-12f) return;
  setRotation(lookRotation(d, worldUp));
}

// --- components ---

Component* Node::addComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->node_ = this;
  components_.push_back(std::move(c));
  treeChanged();
  // Told last, when the component already knows its node and is in the list.
  if (world_) world_->componentAttached(raw);
  return raw;
}

void Node::removeComponentNow(Component* c) {
  for (size_t i = 0; i < components_.size(); ++i) {
    if (components_[i].get() != c) continue;
    // The world is told while the component still exists and is attached; only then is it erased,
    // which destroys it.
    if (world_) world_->componentDetaching(c, true);
    // The list may have changed in the callbacks.
    for (size_t j = 0; j < components_.size(); ++j)
      if (components_[j].get() == c) {
        components_.erase(components_.begin() + static_cast<long>(j));
        treeChanged();
        break;
      }
    return;
  }
}

// --- copying ---

namespace {
// Copies a subtree depth first and records each old object with its copy. References inside the
// copied components are left for cloneTree.
std::unique_ptr<Node> cloneRec(const Node& src, std::map<const Object*, Object*>& map,
                               std::vector<std::pair<const Component*, Component*>>& comps) {
  auto n = Node::create(src.name);
  n->tag = src.tag;
  n->layer = src.layer;
  n->setActive(src.activeSelf());
  n->setLocalPosition(src.localPosition());
  n->setLocalRotation(src.localRotation());
  n->setLocalScale(src.localScale());
  map[&src] = n.get();
  for (auto& c : src.components()) {
    auto copy = c->clone();
    Component* raw = n->addComponent(std::move(copy));
    map[c.get()] = raw;
    comps.emplace_back(c.get(), raw);
  }
  for (auto& ch : src.children()) n->adoptChild(cloneRec(*ch, map, comps));
  return n;
}
}  // namespace

std::unique_ptr<Node> Node::cloneTree() const {
  std::map<const Object*, Object*> map;
  std::vector<std::pair<const Component*, Component*>> comps;
  auto copy = cloneRec(*this, map, comps);
  RefRemap remap = [&](Object* old) -> Object* {
    auto it = map.find(old);
    return it == map.end() ? old : it->second;
  };
  // Runs only after the whole tree is copied, since a component may refer to one that comes later.
  // References within the tree move to the copies; those to objects outside it stay.
  for (auto& [from, to] : comps) TypeRegistry::instance().remapRefs(*to, remap);
  return copy;
}

}  // namespace eng
