/*
 * Turns numbers into trigger text and back, with unreadable text giving 0.
 */
#include "runtime/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/float_chars.hpp"

namespace game {

std::string NumberText(float v) {
  char buf[40];
  char* end;
  // The bound also keeps the cast to long long in range: 12 gives "12", while 2.5, 1e7 and NaN
  // take the other branch.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e7f) {
    end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v)).ptr;
  } else {
    end = eng::floatToChars(buf, buf + sizeof buf, v, 7);
  }
  return std::string(buf, end);
}

float ParseFloatText(const std::string& s) {
  float v = 0;
  const char* b = s.data();
  // std::from_chars style parsing takes no leading plus, so it is skipped first.
  if (!s.empty() && s[0] == '+') ++b;
  if (!eng::charsToNumber(b, s.data() + s.size(), v)) return 0;
  return v;
}

int ParseIntText(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc() && p == s.data() + s.size()) return v;
  // Text such as "2.5" or "1e+07" (written for values that were not small whole numbers).
  double d = ParseFloatText(s);
  // Negated so that NaN fails too and gives 0.
  if (!(std::fabs(d) < static_cast<double>(std::numeric_limits<int>::max()))) return 0;
  return static_cast<int>(std::lround(d));
}

}  // namespace game
