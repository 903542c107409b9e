/*
 * Turns UTF-8 text into glyph quads for drawing. Text is decoded to code points, mapped to glyph
 * indices, split into lines and placed line by line, with a quad for each glyph that has ink. A
 * separate bisection finds a font size that fits a rect, using the same line breaker, so both
 * agree on where lines end. Y grows upwards, so later lines sit at smaller y. Clipping works on
 * finished quads and needs neither font nor text.
 */
#include "engine/gl/ui_text.hpp"

#include <algorithm>
#include <cmath>

namespace eng::gl {

// A bad sequence gives one U+FFFD and skips just its first byte, so decoding resumes at the next
// one: E2 41 becomes U+FFFD and 'A', and a cut-off E2 82 at the end becomes two U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view s) {
  constexpr uint32_t kBad = 0xFFFD;
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? (b <= 0xEF ? 3 : 0) : b >= 0xC2 ? 2 : 0;
    if (len == 0 || i + len > n) {
      out.push_back(kBad);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: for length 3 the mask is 0x0F, so E2 82 AC builds
    // 2, then 0x82, then 0x20AC.
    uint32_t cp = b & (0xFF >> (len + 1));
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kBad);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

namespace {

struct Line {
  size_t begin, end;  // code point range, trailing blanks dropped
  float width;
};

bool isBlank(uint32_t c) { return c == ' ' || c == '\t'; }

// Lines of `cps` at `k` rect units per font unit: greedy, breaking at the last blank that fits.
// `splitWord` tells whether a word had to be broken between letters.
std::vector<Line> breakLines(const FontFace& face, const std::vector<uint32_t>& cps,
                             const std::vector<int>& glyphs, float k, float width, bool wrap,
                             bool* splitWord) {
  // Kerning with the next glyph is part of the advance, except before a line feed. layoutText
  // repeats this sum, and the two must agree or its pens would drift from the widths measured
  // here.
  auto adv = [&](size_t i) {
    float a = face.advance(glyphs[i]) * k;
    if (i + 1 < cps.size() && cps[i + 1] != '\n') a += face.kern(glyphs[i], glyphs[i + 1]) * k;
    return a;
  };
  std::vector<Line> lines;
  size_t begin = 0;
  float x = 0;
  size_t lastBreak = SIZE_MAX;  // index of the blank after the last whole word
  auto trimmedWidth = [&](size_t b, size_t e) {
    while (e > b && isBlank(cps[e - 1])) --e;
    float w = 0;
    for (size_t i = b; i < e; ++i) w += adv(i);
    return std::pair<size_t, float>(e, w);
  };
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t c = cps[i];
    if (c == '\n') {
      auto [e, w] = trimmedWidth(begin, i);
      lines.push_back({begin, e, w});
      begin = i + 1;
      x = 0;
      lastBreak = SIZE_MAX;
      continue;
    }
    float a = adv(i);
    // Blanks never trigger a break, so they may hang past the edge and are trimmed later. `i >
    // begin` keeps at least one glyph on a line, so a rect narrower than a letter still makes
    // progress.
    if (wrap && !isBlank(c) && x + a > width + 1e-3f && i > begin) {
      if (lastBreak != SIZE_MAX) {
        auto [e, w] = trimmedWidth(begin, lastBreak);
        lines.push_back({begin, e, w});
        begin = lastBreak;
        while (begin < cps.size() && isBlank(cps[begin])) ++begin;
      } else {
        lines.push_back({begin, i, x});
        begin = i;
        if (splitWord) *splitWord = true;
      }
      lastBreak = SIZE_MAX;
      x = 0;
      // The letters from the new start up to `i` were already passed, so their width is summed
      // again for the new line.
      for (size_t j = begin; j < i; ++j) x += adv(j);
    }
    // Marks the first blank of a run. Blanks that lead a line do not count, as a break there would
    // leave an empty line.
    if (isBlank(c) && i > begin && !isBlank(cps[i - 1])) lastBreak = i;
    x += a;
  }
  // Pushed even for empty text, so there is at least one line and `lines.size() - 1` in the
  // callers cannot wrap around.
  auto [e, w] = trimmedWidth(begin, cps.size());
  lines.push_back({begin, e, w});
  return lines;
}

std::vector<int> glyphsOf(const FontFace& face, const std::vector<uint32_t>& cps) {
  std::vector<int> glyphs(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) glyphs[i] = face.glyphIndex(cps[i]);
  return glyphs;
}

}  // namespace

float fitFontSize(const FontFace& face, std::string_view text, const Rect& rect,
                  const TextStyle& st, float minSize) {
  if (st.fontSize <= 0 || minSize <= 0 || minSize >= st.fontSize) return st.fontSize;
  std::vector<uint32_t> cps = decodeUtf8(text);
  std::vector<int> glyphs = glyphsOf(face, cps);
  const float perEm = face.scaleForEm(1.f);  // rect units per font unit at size 1
  auto fits = [&](float size) {
    float k = perEm * size;
    bool split = false;
    std::vector<Line> lines = breakLines(face, cps, glyphs, k, rect.w, st.wrap, &split);
    if (split) return false;
    for (const Line& l : lines)
      if (l.width > rect.w + 1e-3f) return false;
    float lineHeight = (face.ascent() - face.descent() + face.lineGap()) * k;
    float block = (lines.size() - 1) * lineHeight + (face.ascent() - face.descent()) * k;
    return block <= rect.h + 1e-3f;
  };
  if (fits(st.fontSize)) return st.fontSize;
  if (!fits(minSize)) return minSize;
  // `lo` has passed the test at every step, so the size returned fits. From 10 to 40 the gap of 30
  // falls below 0.05 after ten halvings; the cap of 16 bounds wider ranges.
  float lo = minSize, hi = st.fontSize;  // fits at lo, not at hi
  for (int i = 0; i < 16 && hi - lo > 0.05f; ++i) {
    float mid = 0.5f * (lo + hi);
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

std::vector<UIQuad> layoutText(const FontFace& face, GlyphAtlas& atlas, std::string_view text,
                               const Rect& rect, const TextStyle& st, Rect* box) {
  std::vector<UIQuad> quads;
  // This empty box at the rect's centre stands when no line has any width.
  if (box) *box = Rect{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f, 0.f, 0.f};
  if (st.fontSize <= 0 || st.rasterPx <= 0) return quads;
  std::vector<uint32_t> cps = decodeUtf8(text);
  std::vector<int> glyphs = glyphsOf(face, cps);

  const float unit = st.fontSize / static_cast<float>(st.rasterPx);  // rect units per atlas px
  const float k = face.scaleForEm(static_cast<float>(st.rasterPx)) * unit;  // font units to rect
  auto adv = [&](size_t i) {
    float a = face.advance(glyphs[i]) * k;
    if (i + 1 < cps.size() && cps[i + 1] != '\n') a += face.kern(glyphs[i], glyphs[i + 1]) * k;
    return a;
  };
  std::vector<Line> lines = breakLines(face, cps, glyphs, k, rect.w, st.wrap, nullptr);

  const float ascent = face.ascent() * k, descent = face.descent() * k;
  const float lineHeight = (face.ascent() - face.descent() + face.lineGap()) * k;
  const float block = (lines.size() - 1) * lineHeight + (ascent - descent);
  // Relies on the enum running left to right, then top to bottom: value 5 gives column 2 and row
  // 1, which is right and middle.
  int col = static_cast<int>(st.align) % 3, row = static_cast<int>(st.align) / 3;
  float top = row == 0 ? rect.y + rect.h
                       : row == 1 ? rect.y + rect.h * 0.5f + block * 0.5f : rect.y + block;
  auto snap = [&](float v) { return st.snap ? std::round(v) : v; };
  float boxLeft = rect.x + rect.w, boxRight = rect.x;

  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float baseline = snap(top - ascent - li * lineHeight);
    float pen = col == 0 ? rect.x : col == 1 ? rect.x + (rect.w - l.width) * 0.5f : rect.x + rect.w - l.width;
    if (l.end > l.begin) {
      boxLeft = std::min(boxLeft, pen);
      boxRight = std::max(boxRight, pen + l.width);
    }
    for (size_t i = l.begin; i < l.end; ++i) {
      const AtlasGlyph& g = atlas.glyph(face, glyphs[i], st.rasterPx);
      if (!g.empty()) {
        UIQuad q;
        // Only the quad's edge is rounded, not the pen, so rounding errors do not add up along the
        // line.
        float left = snap(pen + g.x0 * unit);
        q.lo = Vec2(left, baseline - g.y1 * unit);
        q.hi = Vec2(left + (g.x1 - g.x0) * unit, baseline - g.y0 * unit);
        q.uvLo = Vec2(g.u0, g.v1);
        q.uvHi = Vec2(g.u1, g.v0);
        quads.push_back(q);
      }
      pen += adv(i);
    }
  }

  if (box && boxRight > boxLeft) *box = Rect{boxLeft, top - block, boxRight - boxLeft, block};

  if (st.alignByGeometry && !quads.empty()) {
    // Align the ink instead of the font's line box.
    Vec2 lo = quads[0].lo, hi = quads[0].hi;
    for (const UIQuad& q : quads) {
      lo = glm::min(lo, q.lo);
      hi = glm::max(hi, q.hi);
    }
    float wantX = col == 0 ? rect.x : col == 1 ? rect.x + (rect.w - (hi.x - lo.x)) * 0.5f
                                               : rect.x + rect.w - (hi.x - lo.x);
    float wantY = row == 0 ? rect.y + rect.h - (hi.y - lo.y)
                           : row == 1 ? rect.y + (rect.h - (hi.y - lo.y)) * 0.5f : rect.y;
    // One shift for all quads keeps their spacing. It is snapped too, so baselines already on
    // whole pixels stay there.
    Vec2 d(snap(wantX - lo.x), snap(wantY - lo.y));
    for (UIQuad& q : quads) {
      q.lo += d;
      q.hi += d;
    }
    if (box) {
      box->x += d.x;
      box->y += d.y;
    }
  }
  return quads;
}

bool clipQuad(UIQuad& q, const Rect& c) {
  Vec2 lo = glm::max(q.lo, Vec2(c.x, c.y));
  Vec2 hi = glm::min(q.hi, Vec2(c.x + c.w, c.y + c.h));
  if (hi.x <= lo.x || hi.y <= lo.y) return false;
  Vec2 size = q.hi - q.lo;
  auto uvAt = [&](Vec2 p) {
    Vec2 t((p.x - q.lo.x) / std::max(size.x, 1e-9f), (p.y - q.lo.y) / std::max(size.y, 1e-9f));
    return q.uvLo + (q.uvHi - q.uvLo) * t;
  };
  // Both corners are computed before `q` changes, since uvAt reads its old bounds. A quad from x 0
  // to 10 with u 0 to 1, clipped at x 4, starts at u 0.4.
  Vec2 uvLo = uvAt(lo), uvHi = uvAt(hi);
  q.lo = lo;
  q.hi = hi;
  q.uvLo = uvLo;
  q.uvHi = uvHi;
  return true;
}

}  // namespace eng::gl
