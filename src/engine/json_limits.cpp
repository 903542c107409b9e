/*
 * Scans JSON text for NUL bytes, then for nesting depth, without recursing or building a document,
 * and reports the first fault found with its line and column.
 */
#include "engine/json_limits.hpp"

namespace eng {

namespace {

JsonTextFault faultAt(std::string_view text, size_t offset, std::string what) {
  JsonTextFault f;
  f.offset = offset;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++f.line;
      lineStart = i + 1;
    }
  f.column = static_cast<int>(offset - lineStart) + 1;
  f.what = std::move(what);
  return f;
}

}  // namespace

std::optional<JsonTextFault> checkJsonLimits(std::string_view text, bool comments) {
  if (size_t nul = text.find('\0'); nul != std::string_view::npos)
    return faultAt(text, nul, "a NUL byte in the text");
  int depth = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '"') {
      // Brackets inside a string do not count, and the character after a backslash is skipped so
      // an escaped quote does not end it.
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && comments && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && comments && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      // Lands on the closing slash, which the loop's own step passes; an unclosed comment runs to
      // the end.
      i = end == std::string_view::npos ? n : end + 1;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth)
        return faultAt(text, i,
                       "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace eng
