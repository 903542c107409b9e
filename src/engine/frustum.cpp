#include "engine/frustum.hpp"

namespace eng {

Frustum Frustum::fromMatrix(const Mat4& vp) {
  // Rows of the matrix (glm is column-major).
  auto row = [&](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  // The near plane as -w <= z: a little generous for a 0..1 depth range, never too tight.
  Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    float l = glm::length(Vec3(p[i]));
    f.planes[i] = l > 0 ? p[i] / l : p[i];
  }
  return f;
}

bool Frustum::intersects(const Bounds& b) const {
  for (const Vec4& p : planes) {
    // The box corner furthest along the plane normal.
    Vec3 v(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y,
           p.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(Vec3(p), v) + p.w < 0) return false;
  }
  return true;
}

}  // namespace eng
