#pragma once
// Colliders and ray casts. A ray hits enabled colliders on active nodes whose layer is in the
// mask, within the distance limit; hits are sorted by distance. Mesh colliders are two-sided, so
// a sheet of paper is hit from either face.
//
// Casts go through a tree over the colliders' world bounds. Moves, reparenting, adding and
// removing colliders reach it at once; the enabled and active flags and the layer are read at
// cast time. Shape fields (a box's size, a mesh replaced) are plain fields: the tree sees a
// change from the next frame on, or at once after Collider::shapeChanged().
#include <memory>
#include <vector>

#include "engine/camera.hpp"
#include "engine/collider_bvh.hpp"
#include "engine/component.hpp"
#include "engine/mesh.hpp"

namespace eng {

class Collider;
struct ColliderIndex;
class MeshFilter;

struct RaycastHit {
  Vec3 point{0.f};
  Vec3 normal{0.f};  // faces the ray's origin
  float distance = 0;
  Collider* collider = nullptr;
  Node* node() const;
};

class Collider : public Component {
 public:
  Collider() = default;
  // A copy sits on another node: it starts without this one's cached pose.
  Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger) {}
  Bounds worldBounds() const;
  // Keeps the world's collider index, so a cast does not walk the scene.
  void attached() override;
  void detached() override;
  // Call after changing a shape field when a cast in the same frame must see the new shape.
  void shapeChanged();
  // Nearest hit along the ray (unit direction) within maxDistance, in world space. The shape
  // test alone: enabled state and layers are the caller's business.
  virtual bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
  virtual Bounds localBounds() const = 0;
  bool isTrigger = false;  // still hit by ray casts; kept for content compatibility

 private:
  friend struct ColliderIndex;
  void poseChanged() override;
  // Local bounds differ from those the cached world bounds were made from.
  bool shapeMoved() const;
  size_t indexSlot_ = 0;
  ColliderIndex* index_ = nullptr;  // while attached
  uint32_t treeItem_ = ~0u;         // the collider's box in the index's tree
  bool boundsStale_ = false;        // queued for a refit
  Bounds treeLocal_;                // local bounds the tree's box was made from
  const Bounds& cachedWorldBounds() const;

 protected:
  // The inverse world matrix, cached per pose; false when the matrix is flat.
  bool worldToLocal(Mat4& out) const;

 private:
  mutable Bounds boundsLocal_, boundsWorld_;
  mutable uint64_t boundsPose_ = ~uint64_t(0);
  mutable Mat4 inverse_{1.f};
  mutable uint64_t inversePose_ = ~uint64_t(0);
  mutable bool inverseOk_ = false;
};

// A world service: every collider in the world, whatever its state, and the tree over their
// world bounds. The tree is brought up to date lazily, by the next cast.
struct ColliderIndex {
  explicit ColliderIndex(World& w) : world_(&w) {}
  std::vector<Collider*> colliders;
  void add(Collider* c);
  void remove(Collider* c);
  // The collider's world bounds need a refresh before the next cast.
  void boundsChanged(Collider* c);
  // Calls visit(collider, tEnter, reach) for the colliders whose tree box the ray enters within
  // reach, nearer first; visit may shorten reach. Flags and layers are the visitor's business.
  template <class F>
  void cast(const BvhRay& r, float& reach, F&& visit) {
    prepare();
    tree_.cast(r, reach, [&](uint32_t id, float t, float& rch) {
      if (Collider* c = items_[id]) visit(c, t, rch);
    });
  }

 private:
  void prepare();
  void rebuild();
  World* world_;
  ColliderBvh tree_;
  std::vector<Collider*> items_;  // by tree item; null once removed
  std::vector<Collider*> stale_;  // moved since the last cast
  size_t removed_ = 0;
  bool rebuild_ = true;
  uint64_t shapesFrame_ = ~uint64_t(0);
};

class BoxCollider : public ComponentT<BoxCollider, Collider> {
 public:
  Vec3 center{0.f};
  Vec3 size{1.f};
  bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  Bounds localBounds() const override;
};

class SphereCollider : public ComponentT<SphereCollider, Collider> {
 public:
  Vec3 center{0.f};
  float radius = 0.5f;
  bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  Bounds localBounds() const override;
};

class MeshCollider : public ComponentT<MeshCollider, Collider> {
 public:
  std::shared_ptr<Mesh> mesh;  // null: the node's MeshFilter mesh
  bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  Bounds localBounds() const override;
 private:
  const Mesh* meshOrFilter() const;
  mutable Ref<MeshFilter> filter_;  // found once: casts read the bounds every time
};

inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr float kInfinity = 1e30f;

// Ray casts over a world's colliders.
namespace physics {
bool raycast(const World& w, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = kAllLayers);
std::vector<RaycastHit> raycastAll(const World& w, const Ray& ray, float maxDistance = kInfinity,
                                   uint32_t layerMask = kAllLayers);
// The nearest hit on a collider of any node but `skip`: what lies behind it.
bool raycastPast(const World& w, const Ray& ray, const Node& skip, RaycastHit& hit,
                 float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
}  // namespace physics

}  // namespace eng
