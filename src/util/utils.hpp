#pragma once
// Static helpers shared by every subsystem: numbers in names, angles, tolerances.
#include <string>

#include "engine/math.hpp"
#include "engine/node.hpp"

namespace game {

class Utils {
 public:
  // Every "-" and digit of s, in order, read as a decimal integer; 0 when there is none (or the
  // kept text is no number, like "-").
  static int GetNums(const std::string& s);
  // s without its trailing digits.
  static std::string ClearNums(const std::string& s);
  // fmod(angle, 360), plus 360 for negative angles: 0..360 (a negative multiple gives 360).
  static float NormAngle(float angle);
  // Depth-first, pre-order, current itself first, inactive nodes included; null when absent.
  static eng::Node* FindChild(eng::Node* current, const std::string& name) {
    return current ? current->findChild(name) : nullptr;
  }
  static eng::Node* FindChildCon(eng::Node* current, const std::string& part) {
    return current ? current->findChildContaining(part) : nullptr;
  }
  // Per component |difference| <= allowed.
  static bool Vec3Approx(const eng::Vec3& a, const eng::Vec3& b, float allowed);
};

}  // namespace game
