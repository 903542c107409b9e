#pragma once
// Vectors, quaternions and the engine's angle conventions.
//
// World: y up, +z forward, +x right (left-handed). Euler angles (degrees) apply z, then x, then
// y, and read back in [0, 360). Orientation interpolation is normalised linear interpolation on
// the shorter arc.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // glm's constructor order is (w, x, y, z)
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline Quat identityQuat() { return Quat(1.f, 0.f, 0.f, 0.f); }

// t - floor(t / len) * len, limited to 0..len.
float repeat(float t, float len);
// Shortest signed difference from a to b, in (-180, 180].
float deltaAngle(float a, float b);
// v < lo gives lo, else v > hi gives hi, else v: defined even when lo > hi.
float clampf(float v, float lo, float hi);
float clamp01(float v);
// Linear interpolation with the fraction clamped to 0..1.
float lerp(float a, float b, float f);
Vec3 lerp(const Vec3& a, const Vec3& b, float f);
Color lerp(const Color& a, const Color& b, float f);
// a + d * f, d the shorter turn from a to b; equals b only modulo 360 at f = 1.
float lerpAngle(float a, float b, float f);
// Component-wise blend along the shorter arc, normalised; fraction clamped to 0..1.
Quat nlerp(const Quat& a, const Quat& b, float f);
// 1 for v >= 0, else -1.
float engineSign(float v);
// Nearest integer, halves to the even neighbour.
int roundToInt(float v);
float moveTowards(float cur, float target, float maxDelta);

// Euler angles in degrees, applied z, then x, then y.
Quat eulerToQuat(const Vec3& deg);
// Read back in [0, 360).
Vec3 quatToEuler(const Quat& q);
Quat angleAxis(float deg, const Vec3& axis);
// Orientation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Angle in degrees between two orientations.
float angleBetween(const Quat& a, const Quat& b);

// Sets a vector with an axis index (0 = x, 1 = y, 2 = z).
inline float& axisRef(Vec3& v, int axis) { return v[axis]; }

}  // namespace eng
