/*
 * Works on angles in degrees: folds them into one turn, clamps them to limits that may wrap
 * through 360, and packs one axis of a rotation into a quaternion as the tangent of its half
 * angle. NormAngle and NormAngle2 give the two ranges that the other functions build on. No state
 * is kept between calls.
 */
#include <cmath>
#include <sstream>

#include "engine/log.hpp"
#include "util/utils.hpp"

// fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn: -30
// gives 330, and -360 gives 360 rather than 0.
float Utils::NormAngle(float angle) {
  if (angle >= 0) return std::fmod(angle, 360.f);
  return std::fmod(angle, 360.f) + 360.f;
}

// Takes off at most one turn: 350 becomes -10, while 180 and negative angles pass unchanged.
float Utils::NormAngle2(float angle) { return angle > 180.f ? angle - 360.f : angle; }

float Utils::ClampAngle(float angle, float min, float max) {
  return eng::clampf(NormAngle2(angle), min, max);
}

float Utils::Clamp10(float c, float min, float max) {
  float lo = min + 0.001f;
  float hi = max - 0.001f;
  float span = eng::repeat(hi - lo, 360.f);
  return lo + eng::clampf(c - lo, 0.f, span);
}

// With min above max the range wraps, so all three angles move to the signed scale first: 355 in
// 350..10 becomes -5 in -10..10 and returns as 355.
float Utils::Clamp4(float angle, float min, float max) {
  if (min < max) return eng::clampf(angle, min, max);
  float r = eng::clampf(NormAngle2(angle), NormAngle2(min), NormAngle2(max));
  return r < 0 ? r + 360.f : r;
}

float Utils::Clamp3(float angle, float a, float min, float max) {
  float r = angle + a;
  // A NaN limit means unlimited, and must be caught here because comparisons with NaN are false.
  if (std::isnan(min) || std::isnan(max)) return r;
  if (min < max) {
    if (r <= min) return min + 0.01f;
    if (r >= max) return max - 0.01f;
    return r;
  }
  // The range wraps through 360.
  if (angle >= min && r <= min && angle <= 360.f) r = min + 0.01f;
  // The starting angle tells which side was crossed: from 5 by 10 with max 10, r is 15 and ends at
  // 9.99.
  if (angle >= 0 && r >= max && angle <= max) r = max - 0.01f;
  return r;
}

float Utils::Clamp2(float c, float min, float max) {
  float dmin = eng::deltaAngle(min, c);
  float dmax = eng::deltaAngle(max, c);
  std::ostringstream line;
  line << "Angle: " << c << ", " << dmin << " to " << min << ", " << dmax << " to " << max;
  eng::logDebug(line.str());
  // Both differences come from the c passed in, so moving c to min does not affect the test for
  // max, which wins if both hold.
  if (dmin < 0 && std::fabs(dmin) < 90.f) c = min;
  if (dmax > 0 && std::fabs(dmax) < 90.f) return max;
  return c;
}

// Nudges c by 0.01 in the direction of a, so a value resting just inside a limit counts as clamped
// only when pushed outwards.
bool Utils::IsClamp(float c, float a, float min, float max) {
  float x = c + eng::engineSign(a) * 0.01f;
  if (min <= max) return x <= min || x >= max;
  return x >= max && x <= min;
}

eng::Quat Utils::EncodeQuaternion(int axis, float angle, const eng::Quat& q) {
  // Dividing by w leaves each component as a half-angle tangent, so one axis can be replaced
  // alone; q.w must not be zero, and the result is not unit length.
  float v[3] = {q.x / q.w, q.y / q.w, q.z / q.w};
  if (axis >= 0 && axis <= 2) v[axis] = std::tan(angle * 0.008726646f);
  return eng::Quat(1.f, v[0], v[1], v[2]);
}

float Utils::DecodeQuaternion(int axis, const eng::Quat& q) {
  float c = 0.f;
  if (axis == 0) c = q.x / q.w;
  if (axis == 1) c = q.y / q.w;
  if (axis == 2) c = q.z / q.w;
  // The factor is 360/pi, which undoes the halving and converts to degrees: a component of 1 has
  // an arctangent of 45 degrees and gives 90.
  return NormAngle(std::atan(c) * 114.59156f);
}
