/*
 * Rounds numbers and vectors to a count of decimals, and holds small comparison helpers. The
 * rounding overloads share one routine working in double; those for vectors and quaternions change
 * their argument in place and return it.
 */
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/float_chars.hpp"
#include "util/utils.hpp"

namespace {

double roundDecimals(double value, int digits) {
  if (digits < 0 || digits > 15)
    throw std::out_of_range("rounding digits must be 0..15, got " + std::to_string(digits));
  // Written as a negation so that NaN is returned unchanged along with infinities. Doubles from
  // 1e16 up have no fraction to round.
  if (!(std::fabs(value) < 1e16)) return value;
  double scale = 1.0;
  for (int i = 0; i < digits; ++i) scale *= 10.0;
  // In the default rounding mode ties go to the even neighbour: 0.125 with 2 digits becomes 12.5,
  // then 12, and gives 0.12.
  return std::nearbyint(value * scale) / scale;
}

}  // namespace

float Utils::Truncate(float value, int digits) {
  return static_cast<float>(roundDecimals(value, digits));
}

double Utils::Truncated(double value, int digits) { return roundDecimals(value, digits); }

Utils::Vector3d& Utils::Truncated(Vector3d& v, int digits) {
  v.x = roundDecimals(v.x, digits);
  v.y = roundDecimals(v.y, digits);
  v.z = roundDecimals(v.z, digits);
  return v;
}

Utils::Quaterniond& Utils::Truncated(Quaterniond& q, int digits) {
  q.x = roundDecimals(q.x, digits);
  q.y = roundDecimals(q.y, digits);
  q.z = roundDecimals(q.z, digits);
  q.w = roundDecimals(q.w, digits);
  return q;
}

int Utils::CountFloat(float f) {
  char buf[32];
  std::string text(buf, eng::floatToChars(buf, buf + sizeof buf, f));
  // Counts the characters after the point, so 0.25 gives 2; text without a point throws.
  size_t dot = text.find('.');
  if (dot == std::string::npos)
    throw std::invalid_argument("CountFloat: " + text + " has no decimal fraction");
  return static_cast<int>(text.size() - dot - 1);
}

float Utils::Sign(float v) {
  if (v > 0) return 1.f;
  if (v < 0) return -1.f;
  return 0.f;
}

float Utils::getMaxElement(const eng::Vec3& v) { return std::max(std::max(v.x, v.y), v.z); }

bool Utils::Approx(float a, float b, float allowedDifference) {
  // Strict, unlike Vec3Approx: with an allowed difference of 0, equal values fail here but pass
  // there.
  return std::fabs(a - b) < allowedDifference;
}

bool Utils::Vec3Approx(const eng::Vec3& me, const eng::Vec3& other, float allowedDifference) {
  return std::fabs(me.x - other.x) <= allowedDifference &&
         std::fabs(me.y - other.y) <= allowedDifference &&
         std::fabs(me.z - other.z) <= allowedDifference;
}
