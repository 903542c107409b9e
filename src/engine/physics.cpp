/*
 * Finds where rays strike box, sphere and mesh colliders, and keeps each world's tree of collider
 * bounds current. Attaching a collider registers it with the index; later pose or shape changes
 * only queue it. The next cast refits or rebuilds the tree, walks it, filters candidates by flags
 * and layer, then runs each candidate's own shape test. Those tests work in the collider's local
 * space through a cached inverse matrix, and report distance, point and normal in world space.
 * Tree item numbers index `items_`, so the two have to be replaced together.
 */
#include "engine/physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/mesh_codec.hpp"
#include "engine/node.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"

namespace eng {
namespace {

// Entry and exit distances of a ray through a box; false when it misses the box entirely
// (behind the origin counts as a miss only when the exit is behind too).
bool slab(const Vec3& o, const Vec3& d, const Vec3& lo, const Vec3& hi, float& tEnter,
          float& tExit, int& enterAxis) {
  // Intersects the three per-axis intervals. For a unit box at the origin and a ray from z = -5
  // along +z, x and y only check containment, and z gives tEnter 4.5, tExit 5.5 and enterAxis 2.
  // The axis stays -1 when the direction is zero on all axes.
  tEnter = -kInfinity;
  tExit = kInfinity;
  enterAxis = -1;
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this pair of faces never crosses them, and dividing by zero could put a
    // NaN into the comparisons.
    if (d[a] == 0.f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;
      continue;
    }
    float inv = 1.f / d[a];
    float t0 = (lo[a] - o[a]) * inv, t1 = (hi[a] - o[a]) * inv;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tEnter) {
      tEnter = t0;
      enterAxis = a;
    }
    tExit = std::min(tExit, t1);
    if (tEnter > tExit) return false;
  }
  return tExit >= 0.f;
}

// A local-space normal in world space, turned to face the ray's origin.
Vec3 toWorldNormal(const Mat4& inv, const Vec3& n, const Vec3& worldDir) {
  // The inverse transpose keeps a normal perpendicular to its surface under non-uniform scale,
  // which the plain matrix would not.
  Vec3 w = glm::transpose(glm::mat3(inv)) * n;
  float len = glm::length(w);
  w = len > 0.f ? w / len : -worldDir;
  return glm::dot(w, worldDir) > 0.f ? -w : w;
}

// Two-sided ray-triangle test; t along d (not necessarily unit).
bool triangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c, float& t) {
  // Solves for the barycentric coordinates u and v and the distance t together. The sign of det
  // tells which face is seen; only zero is rejected (ray parallel to the plane, or a degenerate
  // triangle), so both faces count.
  Vec3 e1 = b - a, e2 = c - a;
  Vec3 p = glm::cross(d, e2);
  float det = glm::dot(e1, p);
  if (det == 0.f || !std::isfinite(det)) return false;
  float inv = 1.f / det;
  Vec3 s = o - a;
  float u = glm::dot(s, p) * inv;
  if (u < 0.f || u > 1.f) return false;
  Vec3 q = glm::cross(s, e1);
  float v = glm::dot(d, q) * inv;
  if (v < 0.f || u + v > 1.f) return false;
  t = glm::dot(e2, q) * inv;
  return t >= 0.f;
}

// Nearest triangle along the ray; vertex(i) gives the vertex in the ray's space.
template <class V>
bool nearestTriangle(const Mesh& m, const Vec3& o, const Vec3& d, float maxT, V&& vertex,
                     float& tBest, Vec3& nBest) {
  // Starting tBest at maxT lets one comparison enforce both the distance limit and nearness. On a
  // miss nBest is left unwritten; on a hit it is not normalised.
  bool any = false;
  tBest = maxT;
  const auto& tri = m.triangles;
  size_t nv = m.vertices.size();
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    // Triangles with an index past the vertex array are skipped rather than read out of bounds.
    if (tri[i] >= nv || tri[i + 1] >= nv || tri[i + 2] >= nv) continue;
    Vec3 a = vertex(tri[i]), b = vertex(tri[i + 1]), c = vertex(tri[i + 2]);
    float t;
    if (triangle(o, d, a, b, c, t) && t <= tBest) {
      tBest = t;
      nBest = glm::cross(b - a, c - a);
      any = true;
    }
  }
  return any;
}

// Enabled, on an active node, and on a layer in the mask.
bool castable(const Collider* c, uint32_t layerMask) {
  const Node* n = c->node();
  if (!c->enabled() || !n->activeInHierarchy()) return false;
  // A negative layer turns into a huge unsigned value, so the one test below 32 rejects both ends
  // and keeps the shift defined.
  auto layer = static_cast<uint32_t>(n->layer);
  return layer < 32 && (layerMask & (1u << layer));
}

}  // namespace

Node* RaycastHit::node() const { return collider ? collider->node() : nullptr; }

// --- index ---

void ColliderIndex::add(Collider* c) {
  // The slot number lets remove() find the collider without a search. It has no tree item until
  // the pending rebuild assigns one.
  c->indexSlot_ = colliders.size();
  colliders.push_back(c);
  c->treeItem_ = ~0u;
  c->boundsStale_ = false;
  rebuild_ = true;
}

void ColliderIndex::remove(Collider* c) {
  // The last collider moves into the freed slot, so order is not kept. The pointer check matters
  // because a collider that was never added also has slot 0.
  size_t i = c->indexSlot_;
  if (i >= colliders.size() || colliders[i] != c) return;
  colliders[i] = colliders.back();
  colliders[i]->indexSlot_ = i;
  colliders.pop_back();
  if (c->boundsStale_) std::erase(stale_, c);
  c->boundsStale_ = false;
  // The tree keeps an empty place until enough of them make a rebuild worth it.
  if (c->treeItem_ < items_.size() && items_[c->treeItem_] == c) {
    items_[c->treeItem_] = nullptr;
    // Rebuilds once over a quarter of the places are empty: with 8 items, the third removal
    // triggers it (12 > 8).
    if (++removed_ * 4 > items_.size()) rebuild_ = true;
  }
  c->treeItem_ = ~0u;
}

void ColliderIndex::boundsChanged(Collider* c) {
  // A pending rebuild reads every box anyway, and the flag keeps a collider from being queued
  // twice.
  if (rebuild_ || c->boundsStale_) return;
  c->boundsStale_ = true;
  stale_.push_back(c);
}

void ColliderIndex::prepare() {
  // Shape fields change without telling anyone: compare them once a frame.
  if (world_->frame() != shapesFrame_) {
    shapesFrame_ = world_->frame();
    if (!rebuild_)
      for (Collider* c : colliders)
        if (!c->boundsStale_ && c->shapeMoved()) boundsChanged(c);
  }
  if (rebuild_) {
    rebuild();
    return;
  }
  if (stale_.empty()) return;
  for (Collider* c : stale_) {
    c->boundsStale_ = false;
    // cachedWorldBounds() has to run before the next line, because it is what refreshes
    // `boundsLocal_`.
    tree_.update(c->treeItem_, c->cachedWorldBounds());
    c->treeLocal_ = c->boundsLocal_;
  }
  stale_.clear();
  tree_.refit();
  if (tree_.needsRebuild()) rebuild();
}

void ColliderIndex::rebuild() {
  // Copying the list makes item i match box i in the tree and drops the empty places left by
  // removals.
  items_ = colliders;
  std::vector<Bounds> boxes;
  boxes.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    Collider* c = items_[i];
    c->treeItem_ = static_cast<uint32_t>(i);
    c->boundsStale_ = false;
    boxes.push_back(c->cachedWorldBounds());
    c->treeLocal_ = c->boundsLocal_;
  }
  tree_.build(boxes);
  stale_.clear();
  removed_ = 0;
  rebuild_ = false;
}

void Collider::attached() {
  index_ = &world()->ensureService<ColliderIndex>();
  // The index has to be set before poses are watched, as poseChanged() reports through it.
  index_->add(this);
  watchPose(true);
}

void Collider::detached() {
  if (index_) index_->remove(this);
  index_ = nullptr;
  watchPose(false);
}

void Collider::poseChanged() {
  // Only queues the collider, so many moves between two casts cost one bounds update.
  if (index_) index_->boundsChanged(this);
}

void Collider::shapeChanged() {
  if (index_) index_->boundsChanged(this);
}

bool Collider::shapeMoved() const {
  // Compared with `treeLocal_`, not `boundsLocal_`: a call to worldBounds() may already have
  // refreshed the latter while the tree still holds the old box.
  Bounds local = localBounds();
  return local.min != treeLocal_.min || local.max != treeLocal_.max;
}

// --- shapes ---

Bounds Collider::worldBounds() const { return node_ ? cachedWorldBounds() : localBounds(); }

const Bounds& Collider::cachedWorldBounds() const {
  // Cached: casts test every collider's bounds, and most colliders stand still.
  Bounds local = localBounds();
  // Needs a non-null `node_`. The stored pose starts at all ones, so the first call computes the
  // bounds.
  uint64_t pose = node_->poseVersion();
  if (pose != boundsPose_ || local.min != boundsLocal_.min || local.max != boundsLocal_.max) {
    boundsWorld_ = transformBounds(local, node_->localToWorld());
    boundsLocal_ = local;
    boundsPose_ = pose;
  }
  return boundsWorld_;
}

bool Collider::worldToLocal(Mat4& out) const {
  if (!node_) return false;
  uint64_t pose = node_->poseVersion();
  const Mat4& m = node_->localToWorld();  // after poseVersion: the read does not bump it
  // A failed inversion is cached too, so a flat node is not retried until its pose changes.
  if (pose != inversePose_) {
    inversePose_ = pose;
    float det = glm::determinant(glm::mat3(m));
    inverseOk_ = std::isfinite(det) && std::abs(det) > 1e-30f;
    if (inverseOk_) {
      inverse_ = glm::inverse(m);
      // A tiny but accepted determinant can still overflow elements of the inverse.
      for (int i = 0; i < 4 && inverseOk_; ++i)
        for (int j = 0; j < 4; ++j) inverseOk_ = inverseOk_ && std::isfinite(inverse_[i][j]);
    }
  }
  // Written even on failure, when it may hold an older or partial inverse; callers must test the
  // result first.
  out = inverse_;
  return inverseOk_;
}

Bounds BoxCollider::localBounds() const {
  // abs keeps min below max for a negative size: (-2, 4, 1) gives half extents (1, 2, 0.5).
  Vec3 h = glm::abs(size) * 0.5f;
  return Bounds{center - h, center + h};
}

bool BoxCollider::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  // For a unit box scaled by 2 and a ray from z = -5 along +z, the local origin is -2.5 and the
  // local direction 0.5, so t0 is 4: the world distance to the face at z = -1.
  Mat4 inv;
  if (!worldToLocal(inv)) return false;
  // Local direction is left unnormalised, so local t is the world distance.
  Vec3 o = Vec3(inv * Vec4(ray.origin, 1.f)), d = Vec3(inv * Vec4(ray.direction, 0.f));
  Bounds b = localBounds();
  float t0, t1;
  int axis;
  // A ray from inside (entry behind the origin) does not hit the solid.
  if (!slab(o, d, b.min, b.max, t0, t1, axis) || t0 < 0.f || t0 > maxDistance || axis < 0)
    return false;
  Vec3 n(0.f);
  // The face entered looks against the ray: travelling towards +z enters through the low z face,
  // whose normal is -z.
  n[axis] = d[axis] > 0.f ? -1.f : 1.f;
  hit.distance = t0;
  hit.point = ray.at(t0);
  hit.normal = toWorldNormal(inv, n, ray.direction);
  hit.collider = const_cast<BoxCollider*>(this);
  return true;
}

Bounds SphereCollider::localBounds() const {
  Vec3 r(std::abs(radius));
  return Bounds{center - r, center + r};
}

bool SphereCollider::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  Mat4 inv;
  if (!worldToLocal(inv)) return false;
  Vec3 o = Vec3(inv * Vec4(ray.origin, 1.f)), d = Vec3(inv * Vec4(ray.direction, 0.f));
  Vec3 oc = o - center;
  // Uses the half-b form of the quadratic. Radius 0.5 at the origin, seen from z = -3 along +z,
  // gives a = 1, b = -3, c = 8.75, disc = 0.25 and t = 2.5.
  float a = glm::dot(d, d), b = glm::dot(oc, d), c = glm::dot(oc, oc) - radius * radius;
  if (c < 0.f || a == 0.f) return false;  // starts inside
  float disc = b * b - a * c;
  if (disc < 0.f) return false;
  float t = (-b - std::sqrt(disc)) / a;
  if (t < 0.f || t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.at(t);
  hit.normal = toWorldNormal(inv, o + d * t - center, ray.direction);
  hit.collider = const_cast<SphereCollider*>(this);
  return true;
}

const Mesh* MeshCollider::meshOrFilter() const {
  if (mesh) return mesh.get();
  if (!node_) return nullptr;
  // A copied collider brings its original's filter along; it must be this node's own.
  MeshFilter* f = filter_.get();
  // The Ref reads null once the filter is destroyed, which also leads to a new lookup here.
  if (!f || f->node() != node_) filter_ = f = node_->get<MeshFilter>();
  return f ? f->mesh.get() : nullptr;
}

Bounds MeshCollider::localBounds() const {
  const Mesh* m = meshOrFilter();
  return m ? m->bounds : Bounds{};
}

bool MeshCollider::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Mesh* m = meshOrFilter();
  if (!m || m->triangles.empty() || !node_) return false;
  Mat4 inv;
  float t;
  Vec3 n;
  if (worldToLocal(inv)) {
    Vec3 o = Vec3(inv * Vec4(ray.origin, 1.f)), d = Vec3(inv * Vec4(ray.direction, 0.f));
    float t0, t1;
    int axis;
    // A negative t0 is accepted, unlike for a box: a ray starting inside the bounds can still meet
    // a triangle.
    if (!slab(o, d, m->bounds.min, m->bounds.max, t0, t1, axis) || t0 > maxDistance) return false;
    if (!nearestTriangle(*m, o, d, maxDistance, [m](uint32_t i) { return m->vertices[i]; }, t, n))
      return false;
    n = toWorldNormal(inv, n, ray.direction);
  } else {
    // Flattened by a zero scale: test the triangles in world space.
    const Mat4& w = node_->localToWorld();
    auto world = [m, &w](uint32_t i) { return Vec3(w * Vec4(m->vertices[i], 1.f)); };
    if (!nearestTriangle(*m, ray.origin, ray.direction, maxDistance, world, t, n)) return false;
    // The normal comes from world-space vertices, so it needs no inverse matrix, only unit length
    // and the turn towards the origin.
    float len = glm::length(n);
    n = len > 0.f ? n / len : -ray.direction;
    if (glm::dot(n, ray.direction) > 0.f) n = -n;
  }
  hit.distance = t;
  hit.point = ray.at(t);
  hit.normal = n;
  hit.collider = const_cast<MeshCollider*>(this);
  return true;
}

// --- casts ---

namespace physics {

namespace {
bool nearestHit(const World& w, const Ray& ray, RaycastHit& hit, float maxDistance,
                uint32_t layerMask, const Node* skip) {
  // No index means no collider to hit, so the cast is a miss.
  auto* idx = w.service<ColliderIndex>();
  BvhRay r(ray.origin, ray.direction);
  if (!idx || !r.valid) return false;
  Ray unit{r.origin, r.dir};
  // Nearer boxes come first and each hit shortens the reach, which prunes the boxes behind it.
  float best = maxDistance;
  bool any = false;
  idx->cast(r, best, [&](Collider* c, float, float& reach) {
    if (!castable(c, layerMask) || c->node() == skip) return;
    RaycastHit h;
    // The first hit may lie exactly at the limit; later ones must be strictly nearer, so a tie
    // keeps the first found.
    if (c->raycast(unit, reach, h) && (!any || h.distance < reach)) {
      hit = h;
      reach = h.distance;
      any = true;
    }
  });
  return any;
}
}  // namespace

bool raycast(const World& w, const Ray& ray, RaycastHit& hit, float maxDistance,
             uint32_t layerMask) {
  return nearestHit(w, ray, hit, maxDistance, layerMask, nullptr);
}

bool raycastPast(const World& w, const Ray& ray, const Node& skip, RaycastHit& hit,
                 float maxDistance, uint32_t layerMask) {
  // Only colliders on `skip` itself are passed over; those on its children can still be hit.
  return nearestHit(w, ray, hit, maxDistance, layerMask, &skip);
}

std::vector<RaycastHit> raycastAll(const World& w, const Ray& ray, float maxDistance,
                                   uint32_t layerMask) {
  std::vector<RaycastHit> hits;
  auto* idx = w.service<ColliderIndex>();
  BvhRay r(ray.origin, ray.direction);
  if (!idx || !r.valid) return hits;
  Ray unit{r.origin, r.dir};
  float reach = maxDistance;
  // `rch` is never shortened here, so the walk covers everything within maxDistance. Each collider
  // adds at most one hit, its nearest.
  idx->cast(r, reach, [&](Collider* c, float, float& rch) {
    RaycastHit h;
    if (castable(c, layerMask) && c->raycast(unit, rch, h)) hits.push_back(h);
  });
  // The walk orders boxes, not hits, so sorting is still needed; equal distances keep their
  // visiting order.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace physics
}  // namespace eng

// The shapes below refer to this type by the string "Collider", so a rename must be made in all of
// them.
PAPER_REGISTER_AS(eng::Collider, "Collider") { t.field("isTrigger", &eng::Collider::isTrigger); }

PAPER_REGISTER_AS(eng::BoxCollider, "BoxCollider") {
  t.base("Collider").field("center", &eng::BoxCollider::center).field("size", &eng::BoxCollider::size);
}

PAPER_REGISTER_AS(eng::SphereCollider, "SphereCollider") {
  t.base("Collider")
      .field("center", &eng::SphereCollider::center)
      .field("radius", &eng::SphereCollider::radius);
}

// `filter_` is left out because it is only a cache that meshOrFilter() fills again.
PAPER_REGISTER_AS(eng::MeshCollider, "MeshCollider") {
  t.base("Collider").field("mesh", &eng::MeshCollider::mesh);
}
