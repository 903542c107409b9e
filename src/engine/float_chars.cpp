/*
 * Turns floats into text and text into numbers, with one of two implementations picked at compile
 * time by whether the standard library offers floating-point to_chars. The writers fill a caller's
 * buffer and return the end of the text without adding a NUL; both charsToNumber overloads go
 * through the readAll template of the chosen branch.
 */
#include "engine/float_chars.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace eng {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

char* floatToChars(char* first, char* last, float f) { return std::to_chars(first, last, f).ptr; }

char* floatToChars(char* first, char* last, float f, int precision) {
  return std::to_chars(first, last, f, std::chars_format::general, precision).ptr;
}

template <class T>
static bool readAll(const char* first, const char* last, T& out) {
  auto r = std::from_chars(first, last, out);
  return r.ec == std::errc() && r.ptr == last;
}

#else

namespace {
// Text longer than the room left is cut short without any sign, so callers need a large enough
// buffer.
char* put(char* first, char* last, const char* text) {
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(last - first)) n = static_cast<size_t>(last - first);
  std::memcpy(first, text, n);
  return first + n;
}
}  // namespace

char* floatToChars(char* first, char* last, float f) {
  char buf[48];
  // The fewest digits that read back as the same float; the C library's %g never looks at the
  // locale's decimal point in this runtime, which has only the C locale.
  for (int p = 1; p <= 9; ++p) {
    // Nine significant digits are enough for any finite float: 0.1f already stops at p = 1, while
    // a NaN, never equal to itself, runs all nine rounds.
    std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return put(first, last, buf);
}

char* floatToChars(char* first, char* last, float f, int precision) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
  return put(first, last, buf);
}

template <class T>
static bool readAll(const char* first, const char* last, T& out) {
  // strtof and strtod would skip leading blanks and take a '+', so these are turned away first.
  if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n') return false;
  std::string text(first, last);
  if (text.find_first_of("xX") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  T v;
  if constexpr (std::is_same_v<T, float>)
    v = std::strtof(text.c_str(), &end);
  else
    v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  out = v;
  return true;
}

#endif

bool charsToNumber(const char* first, const char* last, double& out) { return readAll(first, last, out); }
bool charsToNumber(const char* first, const char* last, float& out) { return readAll(first, last, out); }

}  // namespace eng
