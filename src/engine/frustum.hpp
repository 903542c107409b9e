#pragma once
// View frustum tests for culling.
#include "engine/mesh.hpp"

namespace eng {

struct Frustum {
  Vec4 planes[6];  // inside where dot(plane.xyz, p) + plane.w >= 0
  // From a projection * view matrix (either clip depth range).
  static Frustum fromMatrix(const Mat4& viewProj);
  // False only when the box is certainly outside.
  bool intersects(const Bounds& b) const;
};

}  // namespace eng
