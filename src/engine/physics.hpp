#pragma once
// Colliders and ray casts. A ray hits enabled colliders on active nodes whose layer is in the
// mask, within the distance limit; hits are sorted by distance. Mesh colliders are two-sided, so
// a sheet of paper is hit from either face.
#include <memory>
#include <vector>

#include "engine/camera.hpp"
#include "engine/component.hpp"
#include "engine/mesh.hpp"

namespace eng {

class Collider;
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
  // Nearest hit along the ray (unit direction) within maxDistance, in world space. The shape
  // test alone: enabled state and layers are the caller's business.
  virtual bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
  virtual Bounds localBounds() const = 0;
  bool isTrigger = false;  // still hit by ray casts; kept for content compatibility

 private:
  friend struct ColliderIndex;
  friend struct ColliderScan;
  size_t indexSlot_ = 0;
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

// A world service: every collider in the world, whatever its state.
struct ColliderIndex {
  explicit ColliderIndex(World&) {}
  std::vector<Collider*> colliders;
  void add(Collider* c);
  void remove(Collider* c);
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
}  // namespace physics

}  // namespace eng
