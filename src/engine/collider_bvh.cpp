/*
 * Builds a tree of bounding boxes over a list of bounds and keeps it fitting as they move. build
 * sorts the boxes into leaf order through split, then calls refit to size the nodes from the
 * leaves up. Later, update replaces single boxes and leaves the nodes alone, so refit must follow
 * before the tree is right again. The id of a box is its index in the list given to build, and
 * slot_ leads from it to the place in leaf order.
 */
#include "engine/collider_bvh.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace eng {
namespace {

constexpr float kHuge = 1e30f;

// Non-finite bounds (a collider under a broken matrix) become unbounded on that axis, so the
// shape test still decides.
Bounds sane(const Bounds& b) {
  Bounds out = b;
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(out.min[a]) || !std::isfinite(out.max[a]) || out.min[a] > out.max[a]) {
      out.min[a] = -kHuge;
      out.max[a] = kHuge;
    }
  }
  return out;
}

// Half the surface area, which is enough for comparing: sides 1, 2 and 3 give 2 + 6 + 3 = 11.
float area(const Vec3& lo, const Vec3& hi) {
  Vec3 d = glm::max(hi - lo, Vec3(0.f));
  // Clamped so unbounded boxes do not turn the sums into infinities.
  d = glm::min(d, Vec3(1e12f));
  return d.x * d.y + d.y * d.z + d.z * d.x;
}

struct Box {
  // Starts inside out, so the first grow takes over the given bounds whole; area counts a box
  // still in that state as 0.
  Vec3 lo{kHuge}, hi{-kHuge};
  void grow(const Vec3& l, const Vec3& h) {
    lo = glm::min(lo, l);
    hi = glm::max(hi, h);
  }
  float area() const { return lo.x > hi.x ? 0.f : eng::area(lo, hi); }
};

}  // namespace

BvhRay::BvhRay(const Vec3& o, const Vec3& d) : origin(o), dir(d) {
  float len = glm::length(d);
  // A zero, infinite or NaN length leaves before valid is set to true. The test is written with a
  // negation so that NaN fails it too.
  if (!(len > 0.f) || !std::isfinite(len)) return;
  dir /= len;
  for (int a = 0; a < 3; ++a) {
    inv[a] = 1.f / dir[a];  // 1 / -0 is minus infinity: neg follows the sign bit
    neg[a] = std::signbit(dir[a]) ? 1 : 0;
  }
  valid = true;
}

void ColliderBvh::clear() {
  nodes_.clear();
  ids_.clear();
  boxes_.clear();
  slot_.clear();
  builtArea_ = area_ = 0;
}

void ColliderBvh::build(const std::vector<Bounds>& boxes) {
  clear();
  if (boxes.empty()) return;
  auto n = static_cast<uint32_t>(boxes.size());
  boxes_.resize(n);
  ids_.resize(n);
  std::iota(ids_.begin(), ids_.end(), 0u);
  std::vector<Vec3> centres(n);
  for (uint32_t i = 0; i < n; ++i) {
    boxes_[i] = sane(boxes[i]);
    centres[i] = boxes_[i].center();
  }
  nodes_.reserve(2 * n);
  nodes_.push_back({});
  split(0, 0, n, 0, centres);
  // ids_ now lists the boxes in leaf order; boxes_ follows it.
  std::vector<Bounds> ordered(n);
  slot_.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Read from the caller's list by id, because boxes_ is still in the original order that split
    // relied on.
    ordered[i] = sane(boxes[ids_[i]]);
    slot_[ids_[i]] = i;
  }
  boxes_ = std::move(ordered);
  refit();
  builtArea_ = area_;
}

// Splits boxes [begin, end) of ids_ under node; the centres follow ids_ while sorting.
void ColliderBvh::split(uint32_t node, uint32_t begin, uint32_t end, int depth,
                        std::vector<Vec3>& centres) {
  uint32_t count = end - begin;
  if (count <= kLeafSize) {
    // In a leaf, first is a position in ids_ and boxes_; in an inner node, it is the index of the
    // left child, and a count of 0 tells the two apart.
    nodes_[node].first = begin;
    nodes_[node].count = count;
    return;
  }
  Box cb;
  for (uint32_t i = begin; i < end; ++i) cb.grow(centres[ids_[i]], centres[ids_[i]]);
  Vec3 ext = cb.hi - cb.lo;
  int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
  uint32_t mid = begin + count / 2;
  // Binning needs centres that differ along the axis. Past the depth limit, halving the count
  // keeps the remaining recursion short.
  bool halve = depth >= kMaxDepth || !(ext[axis] > 0.f);
  if (!halve) {
    // Binned surface-area split along the longest axis of the centres.
    constexpr int kBins = 12;
    Box bins[kBins];
    uint32_t counts[kBins] = {};
    float scale = kBins / ext[axis];
    auto binOf = [&](uint32_t id) {
      // With centres spread over 6 units the scale is 2, so one 3.2 above the lowest falls in bin
      // 6. The highest works out as 12 and is clamped to 11.
      int b = static_cast<int>((centres[id][axis] - cb.lo[axis]) * scale);
      return std::clamp(b, 0, kBins - 1);
    };
    for (uint32_t i = begin; i < end; ++i) {
      int b = binOf(ids_[i]);
      bins[b].grow(boxes_[ids_[i]].min, boxes_[ids_[i]].max);
      ++counts[b];
    }
    float leftArea[kBins - 1];
    uint32_t leftCount[kBins - 1];
    Box acc;
    uint32_t c = 0;
    for (int b = 0; b < kBins - 1; ++b) {
      if (counts[b]) acc.grow(bins[b].lo, bins[b].hi);
      c += counts[b];
      leftArea[b] = acc.area();
      leftCount[b] = c;
    }
    float bestCost = kHuge;
    int bestBin = -1;
    acc = Box{};
    c = 0;
    for (int b = kBins - 1; b > 0; --b) {
      if (counts[b]) acc.grow(bins[b].lo, bins[b].hi);
      c += counts[b];
      if (leftCount[b - 1] == 0 || c == 0) continue;
      // Each side costs its area times its boxes: areas 4 and 6 with 3 and 5 boxes cost 12 + 30 =
      // 42. Bins from b upward form the right side.
      float cost = leftArea[b - 1] * static_cast<float>(leftCount[b - 1]) +
                   acc.area() * static_cast<float>(c);
      if (cost < bestCost) {
        bestCost = cost;
        bestBin = b;
      }
    }
    if (bestBin < 0) {
      halve = true;
    } else {
      auto it = std::partition(ids_.begin() + begin, ids_.begin() + end,
                               [&](uint32_t id) { return binOf(id) < bestBin; });
      mid = static_cast<uint32_t>(it - ids_.begin());
      if (mid == begin || mid == end) halve = true;
    }
  }
  if (halve) {
    mid = begin + count / 2;
    // Only the middle element has to be in its sorted place, with smaller centres before it and
    // larger ones after, so a full sort is not needed.
    std::nth_element(ids_.begin() + begin, ids_.begin() + mid, ids_.begin() + end,
                     [&](uint32_t a, uint32_t b) { return centres[a][axis] < centres[b][axis]; });
  }
  // The two children are added together so that the right one is always left + 1. Nodes are
  // reached by index, which stays valid if the vector grows.
  auto left = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back({});
  nodes_.push_back({});
  nodes_[node].first = left;
  nodes_[node].count = 0;
  split(left, begin, mid, depth + 1, centres);
  split(left + 1, mid, end, depth + 1, centres);
}

void ColliderBvh::update(uint32_t id, const Bounds& box) {
  // Ids that were not in the last build are ignored.
  if (id < slot_.size()) boxes_[slot_[id]] = sane(box);
}

void ColliderBvh::refit() {
  // Children always follow their parent, so one backward pass sees them first.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& n = nodes_[i];
    Box b;
    if (n.count) {
      for (uint32_t j = n.first; j < n.first + n.count; ++j) b.grow(boxes_[j].min, boxes_[j].max);
    } else {
      b.grow(nodes_[n.first].lo, nodes_[n.first].hi);
      b.grow(nodes_[n.first + 1].lo, nodes_[n.first + 1].hi);
    }
    n.lo = b.lo;
    n.hi = b.hi;
  }
  area_ = innerArea();
}

// Adds up all nodes, leaves included. build keeps the first sum in builtArea_ while refit renews
// area_, so the two show how far the tree has swollen since it was built.
float ColliderBvh::innerArea() const {
  float sum = 0;
  for (const Node& n : nodes_) sum += area(n.lo, n.hi);
  return sum;
}

}  // namespace eng
