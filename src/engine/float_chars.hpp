#pragma once
// Floating-point text without the locale: std::to_chars/from_chars where the standard library
// has them for floating types, and a locale-free fallback where it does not (the web toolchain's
// library). Integers keep using <charconv> directly.
#include <charconv>

namespace eng {

// The shortest text that reads back as `f` (the form std::to_chars gives).
char* floatToChars(char* first, char* last, float f);
// `f` in the general form with at most `precision` significant digits.
char* floatToChars(char* first, char* last, float f, int precision);
// Reads the whole of [first, last) as a number in the plain decimal or exponent form (no
// leading space or '+', no hex); true only when every character was used.
bool charsToNumber(const char* first, const char* last, double& out);
bool charsToNumber(const char* first, const char* last, float& out);

}  // namespace eng
