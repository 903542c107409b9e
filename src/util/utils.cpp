/*
 * Reads and strips numbers in names, brings angles into range and compares vectors within a
 * tolerance.
 */
#include "util/utils.hpp"

#include <charconv>
#include <cmath>

namespace game {

int Utils::GetNums(const std::string& s) {
  // A hyphen before the digits becomes their sign: "box-12" gives -12. A number too large for int
  // gives 0.
  std::string kept;
  for (char c : s)
    if (c == '-' || (c >= '0' && c <= '9')) kept += c;
  int v = 0;
  // Text such as "-" or "1-2" is no number: 0, as for a name without digits.
  auto [p, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), v);
  if (ec != std::errc() || p != kept.data() + kept.size()) return 0;
  return v;
}

std::string Utils::ClearNums(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] >= '0' && s[n - 1] <= '9') --n;
  return s.substr(0, n);
}

float Utils::NormAngle(float angle) {
  float r = std::fmod(angle, 360.f);
  // fmod keeps the sign of its input: -450 leaves -90, which becomes 270.
  return angle < 0 ? r + 360.f : r;
}

bool Utils::Vec3Approx(const eng::Vec3& a, const eng::Vec3& b, float allowed) {
  return std::fabs(a.x - b.x) <= allowed && std::fabs(a.y - b.y) <= allowed &&
         std::fabs(a.z - b.z) <= allowed;
}

}  // namespace game
