/*
 * Stateless scalar, angle and rotation helpers. repeat() does the wrapping for the angle
 * functions, and clamp01() limits the fraction in every blend. Rotations are built from
 * angleAxis() quaternions or a set of axes, and quatToEuler() reads them back through a matrix.
 */
#include "engine/math.hpp"

#include <cmath>

namespace eng {

float repeat(float t, float len) {
  float r = t - std::floor(t / len) * len;
  // Rounding can land on len itself: for t = -1e-9 and len = 360, floor gives -1 and the sum
  // rounds to 360.
  return clampf(r, 0.f, len);
}

float deltaAngle(float a, float b) {
  float d = repeat(b - a, 360.f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20; exactly 180 stays positive.
  if (d > 180.f) d -= 360.f;
  return d;
}

float clampf(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

float clamp01(float v) { return clampf(v, 0.f, 1.f); }

float lerp(float a, float b, float f) { return a + (b - a) * clamp01(f); }
Vec3 lerp(const Vec3& a, const Vec3& b, float f) { return a + (b - a) * clamp01(f); }
Color lerp(const Color& a, const Color& b, float f) { return a + (b - a) * clamp01(f); }

float lerpAngle(float a, float b, float f) {
  float d = repeat(b - a, 360.f);
  if (d > 180.f) d -= 360.f;
  return a + d * clamp01(f);
}

Quat nlerp(const Quat& a, const Quat& b, float f) {
  f = clamp01(f);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; a negative dot means the other sign is nearer.
  Quat bb = dot < 0.f ? -b : b;
  Quat r(a.w + (bb.w - a.w) * f, a.x + (bb.x - a.x) * f, a.y + (bb.y - a.y) * f,
         a.z + (bb.z - a.z) * f);
  float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  if (len < 1e-12f) return identityQuat();
  return Quat(r.w / len, r.x / len, r.y / len, r.z / len);
}

float engineSign(float v) { return v >= 0.f ? 1.f : -1.f; }

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int roundToInt(float v) { return static_cast<int>(std::nearbyint(static_cast<double>(v))); }

float moveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + engineSign(target - cur) * maxDelta;
}

Quat angleAxis(float deg, const Vec3& axis) {
  // The axis must not be zero: normalising it would give NaN.
  Vec3 n = glm::normalize(axis);
  float h = deg * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return Quat(std::cos(h), n.x * s, n.y * s, n.z * s);
}

Quat eulerToQuat(const Vec3& deg) {
  // z first, then x, then y: q = qy * qx * qz.
  return angleAxis(deg.y, Vec3(0, 1, 0)) * angleAxis(deg.x, Vec3(1, 0, 0)) *
         angleAxis(deg.z, Vec3(0, 0, 1));
}

namespace {
// [0, 360): a hair below zero wraps to a value that rounds to 360 itself, which is the same
// orientation as 0 but not the same angle to a caller that clamps or snaps it.
float wrap360(float a) {
  float r = repeat(a, 360.f);
  // Adding 0.f turns a negative zero into a plain one.
  return r < 360.f ? r + 0.f : 0.f;
}
}  // namespace

Vec3 quatToEuler(const Quat& qin) {
  Quat q = glm::normalize(qin);
  glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
  auto R = [&](int row, int col) { return m[col][row]; };
  float sx = -R(1, 2);
  float x, y, z;
  // With x near 90 degrees either way, y and z turn about the same line, so z is set to 0 and y
  // carries the whole turn.
  if (sx >= 0.99999f || sx <= -0.99999f) {
    x = std::asin(clampf(sx, -1.f, 1.f));
    z = 0.f;
    y = std::atan2(-R(2, 0), R(0, 0));
  } else {
    x = std::asin(sx);
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  }
  return Vec3(wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // When up is parallel to forward the cross product vanishes, so the x axis stands in, and then z
  // if forward lies along x.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(1, 0, 0), f);
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(0, 0, 1), f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
  float d = std::fabs(glm::dot(a, b));
  // Rounding can push the dot just above 1, where acos gives NaN.
  if (d > 1.f) d = 1.f;
  return 2.f * std::acos(d) * kRad2Deg;
}

}  // namespace eng
