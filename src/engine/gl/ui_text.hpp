#pragma once
// Text layout for the UI: UTF-8 to code points, lines broken at the rect's width, aligned in
// the rect, as glyph quads of the atlas.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/camera.hpp"
#include "engine/gl/ui_font.hpp"
#include "engine/ui_widgets.hpp"

namespace eng::gl {

// An axis-aligned quad in rect space: `lo` bottom-left, `hi` top-right, with the texture
// coordinates at those corners.
struct UIQuad {
  Vec2 lo, hi;
  Vec2 uvLo{0.f}, uvHi{1.f};
};

// Malformed bytes (stray continuation bytes, overlong forms, surrogates, values past U+10FFFF,
// cut-off sequences) each become U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view s);

struct TextStyle {
  float fontSize = 24;  // rect units
  TextAlign align = TextAlign::MiddleCenter;
  bool wrap = true;
  bool alignByGeometry = false;
  int rasterPx = 24;  // the glyphs' size in the atlas; fontSize / rasterPx rect units a pixel
  bool snap = true;   // whole-pixel pens, for crisp screen text at one rect unit a pixel
};

// Glyph quads of `text` in `rect`; lines break at spaces when a word would pass the rect's
// width (a word wider than the rect breaks between letters) and at "\n". `block`, when given,
// gets the lines' box: the widest line across, ascent of the first to descent of the last.
std::vector<UIQuad> layoutText(const FontFace& face, GlyphAtlas& atlas, std::string_view text,
                               const Rect& rect, const TextStyle& style, Rect* block = nullptr);

// The largest size from `style.fontSize` down to `minSize` at which `text` fits `rect`: every
// line within its width without breaking a word, and the lines within its height. Below the
// floor nothing fits better, so a text that does not fit even there gets `minSize`.
float fitFontSize(const FontFace& face, std::string_view text, const Rect& rect,
                  const TextStyle& style, float minSize);

// Clips a quad to `clip` (rect space), keeping its texture coordinates in step; false when
// nothing is left.
bool clipQuad(UIQuad& q, const Rect& clip);

}  // namespace eng::gl
