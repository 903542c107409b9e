#pragma once
// Colours read back from rendered frames, compared with a tolerance.
#include <cstdlib>
#include <ostream>

namespace pixels {

struct Rgb {
  int r, g, b;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline bool within(Rgb a, Rgb b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace pixels
