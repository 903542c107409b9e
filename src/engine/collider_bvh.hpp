#pragma once
// A bounding volume hierarchy over numbered boxes (the colliders' world bounds), for ray casts.
//
// Built with binned surface-area splits, a few boxes a leaf. A moved box is refitted in place;
// when refits have loosened the tree too much it asks for a rebuild (needsRebuild).
#include <cstdint>
#include <vector>

#include "engine/mesh.hpp"

namespace eng {

// A unit-direction ray with its reciprocal direction, for box tests.
struct BvhRay {
  Vec3 origin{0.f}, dir{0.f};
  // 1 / dir, an infinity where dir is 0; neg says which box face the ray meets first.
  Vec3 inv{0.f};
  int neg[3] = {0, 0, 0};
  bool valid = false;
  // Normalises the direction; invalid when it has no length.
  BvhRay(const Vec3& o, const Vec3& d);
  // Distance at which the ray enters the box, within 0..reach; false when it misses it there.
  // Along an axis the ray does not move, the infinities make it a miss unless the origin lies
  // between the faces (0 * infinity, on a face, is NaN and counts as inside).
  bool enters(const Vec3& lo, const Vec3& hi, float reach, float& tEnter) const {
    float t0 = 0.f, t1 = reach;
    for (int a = 0; a < 3; ++a) {
      float n = ((neg[a] ? hi[a] : lo[a]) - origin[a]) * inv[a];
      float f = ((neg[a] ? lo[a] : hi[a]) - origin[a]) * inv[a];
      t0 = n > t0 ? n : t0;
      t1 = f < t1 ? f : t1;
    }
    tEnter = t0;
    return t0 <= t1;
  }
  bool enters(const Bounds& b, float reach, float& tEnter) const {
    return enters(b.min, b.max, reach, tEnter);
  }
};

class ColliderBvh {
 public:
  // Boxes are numbered by their place in the list.
  void build(const std::vector<Bounds>& boxes);
  void clear();
  // Changes one box; refit() brings the tree's boxes up to date.
  void update(uint32_t id, const Bounds& box);
  void refit();
  // Refits have made the tree's boxes much larger than a fresh build would.
  bool needsRebuild() const { return area_ > 2.f * builtArea_ + 1e-6f; }
  bool empty() const { return nodes_.empty(); }
  size_t size() const { return ids_.size(); }

  // Calls visit(id, tEnter, reach) for every box the ray enters within reach, nearer subtrees
  // first; visit may shorten reach (a nearest-hit search), which prunes the rest.
  template <class F>
  void cast(const BvhRay& r, float& reach, F&& visit) const {
    if (nodes_.empty() || !r.valid) return;
    struct Entry {
      uint32_t node;
      float t;
    };
    Entry stack[kMaxDepth * 2 + 2];
    int sp = 0;
    float t;
    if (!r.enters(nodes_[0].lo, nodes_[0].hi, reach, t)) return;
    stack[sp++] = {0, t};
    while (sp > 0) {
      Entry e = stack[--sp];
      if (e.t > reach) continue;
      const Node& n = nodes_[e.node];
      if (n.count) {
        for (uint32_t i = n.first, end = n.first + n.count; i < end; ++i)
          if (r.enters(boxes_[i].min, boxes_[i].max, reach, t)) visit(ids_[i], t, reach);
        continue;
      }
      const Node& a = nodes_[n.first];
      const Node& b = nodes_[n.first + 1];
      float ta, tb;
      bool ha = r.enters(a.lo, a.hi, reach, ta), hb = r.enters(b.lo, b.hi, reach, tb);
      if (ha && hb) {
        // Far child below, near child on top.
        if (ta <= tb) {
          stack[sp++] = {n.first + 1, tb};
          stack[sp++] = {n.first, ta};
        } else {
          stack[sp++] = {n.first, ta};
          stack[sp++] = {n.first + 1, tb};
        }
      } else if (ha) {
        stack[sp++] = {n.first, ta};
      } else if (hb) {
        stack[sp++] = {n.first + 1, tb};
      }
    }
  }

 private:
  // Deeper than this, splits fall back to halving, so the traversal stack is bounded.
  static constexpr int kMaxDepth = 48;
  static constexpr uint32_t kLeafSize = 4;
  struct Node {
    Vec3 lo;
    uint32_t first;  // leaf: first box; inner: left child (the right one follows it)
    Vec3 hi;
    uint32_t count;  // boxes in a leaf, 0 for an inner node
  };
  void split(uint32_t node, uint32_t begin, uint32_t end, int depth, std::vector<Vec3>& centres);
  float innerArea() const;

  std::vector<Node> nodes_;
  std::vector<uint32_t> ids_;   // box ids in leaf order
  std::vector<Bounds> boxes_;   // their boxes, in the same order
  std::vector<uint32_t> slot_;  // id -> place in leaf order
  float builtArea_ = 0, area_ = 0;
};

}  // namespace eng
