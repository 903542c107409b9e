#pragma once
// What every JSON reader refuses before parsing, so that hostile text can neither exhaust the
// stack or memory nor hide bytes from the parser: nesting deeper than kMaxJsonDepth, and any NUL
// byte (the parser takes a NUL as the end of the text and would accept what comes before it).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Arrays and objects inside one another. Shipped content nests about 20 deep.
constexpr int kMaxJsonDepth = 200;

struct JsonTextFault {
  size_t offset = 0;         // byte offset of the fault
  int line = 1, column = 1;  // 1-based
  std::string what;
};

// The first NUL byte, or the first bracket that opens past kMaxJsonDepth, outside strings (and
// outside // and /* */ comments when comments are allowed). Nothing when there is neither. The
// grammar is left to the parser.
std::optional<JsonTextFault> checkJsonLimits(std::string_view text, bool comments);

}  // namespace eng
