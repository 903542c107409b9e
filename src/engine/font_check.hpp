#pragma once
// The rasteriser reads a font's tables wherever their offsets point, without range checks, so a
// font file is checked before it is handed over: every table, record and glyph it can reach lies
// inside the file, and nothing it computes from them overflows.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// What is wrong with the TrueType font in bytes (glyf outlines, no collection), or nothing when
// every part the rasteriser reads is sound.
std::optional<std::string> checkFont(std::string_view bytes);

}  // namespace eng
