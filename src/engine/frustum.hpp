#pragma once
// View frustum tests for culling, and boxes carried through transforms.
#include "engine/mesh.hpp"

namespace eng {

// Axis-aligned box around a local box moved by m (rotation, scale, translation).
Bounds transformBounds(const Bounds& local, const Mat4& m);

struct Frustum {
  Vec4 planes[6];  // inside where dot(plane.xyz, p) + plane.w >= 0
  // From a projection * view matrix (either clip depth range).
  static Frustum fromMatrix(const Mat4& viewProj);
  // False only when the box is certainly outside.
  bool intersects(const Bounds& b) const;
};

}  // namespace eng
