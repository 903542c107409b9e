/*
 * Walks the tables of a TrueType font in memory and stops at the first fault it finds. run() goes
 * from the table directory to the header counts, then metrics, outlines, character map and the
 * optional kerning tables. Numbers are read through helpers that test the position against an end
 * before touching the bytes and throw Bad on failure. checkFont turns that exception into the
 * returned message, so the walk itself carries no error codes.
 */
#include "engine/font_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng {

namespace {

struct Bad {
  std::string what;
};

// File offsets of a table's first byte and one past its last; 64-bit, so the sum of two 32-bit
// fields cannot wrap.
struct Table {
  uint64_t off = 0, end = 0;
  bool found = false;
};

// Glyph depth the rasteriser recurses through for composite glyphs.
constexpr int kMaxCompositeDepth = 8;

class FontCheck {
 public:
  explicit FontCheck(std::string_view b) : b_(b) {}

  // The order matters: directory() fills in the bounds all the others use, and head() stores
  // numGlyphs_, which metrics() and the glyph checks need.
  void run() {
    directory();
    for (const char* t : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"})
      if (!table(t).found) throw Bad{std::string("no '") + t + "' table (TrueType outlines)"};
    head();
    metrics();
    glyphs();
    charMap();
    if (kern_.found) kerning();
    if (gpos_.found) positioning();
  }

 private:
  std::string_view b_;
  Table cmap_, head_, hhea_, hmtx_, maxp_, loca_, glyf_, kern_, gpos_;
  uint32_t numGlyphs_ = 0;
  std::vector<uint64_t> glyphAt_;  // numGlyphs + 1 file offsets into glyf
  // Lets a glyph be decoded once however many composites use it; the value 1 exposes a cycle.
  std::vector<int8_t> state_;      // 0 unchecked, 1 being checked, 2 checked
  std::vector<int32_t> extent_;    // largest |coordinate| of a checked glyph's outline
  std::vector<int8_t> height_;     // composite levels below a checked glyph

  // Big-endian reads, each within [0, end).
  void need(uint64_t at, uint64_t n, uint64_t end, const char* what) const {
    // Testing at first keeps end - at from wrapping below zero.
    if (at > end || n > end - at) throw Bad{std::string(what) + " runs past its table"};
  }
  uint32_t u8(uint64_t at, uint64_t end, const char* what) const {
    need(at, 1, end, what);
    return static_cast<uint8_t>(b_[at]);
  }
  uint32_t u16(uint64_t at, uint64_t end, const char* what) const {
    need(at, 2, end, what);
    return (static_cast<uint8_t>(b_[at]) << 8) | static_cast<uint8_t>(b_[at + 1]);
  }
  int32_t s16(uint64_t at, uint64_t end, const char* what) const {
    return static_cast<int16_t>(u16(at, end, what));
  }
  uint32_t u32(uint64_t at, uint64_t end, const char* what) const {
    return (u16(at, end, what) << 16) | u16(at + 2, end, what);
  }

  // A tag not named here falls through to gpos_, so directory() must filter tags before calling.
  Table& table(std::string_view tag) {
    if (tag == "cmap") return cmap_;
    if (tag == "head") return head_;
    if (tag == "hhea") return hhea_;
    if (tag == "hmtx") return hmtx_;
    if (tag == "maxp") return maxp_;
    if (tag == "loca") return loca_;
    if (tag == "glyf") return glyf_;
    if (tag == "kern") return kern_;
    return gpos_;
  }

  void directory() {
    const uint64_t size = b_.size();
    const uint32_t version = u32(0, size, "the header");
    if (version != 0x00010000 && version != 0x74727565)  // 1.0 or 'true'
      throw Bad{"not a TrueType font (a collection or another outline format)"};
    const uint32_t tables = u16(4, size, "the header");
    need(12, uint64_t(tables) * 16, size, "the table directory");
    for (uint32_t i = 0; i < tables; ++i) {
      const uint64_t rec = 12 + uint64_t(i) * 16;
      std::string_view tag = b_.substr(rec, 4);
      if (tag != "cmap" && tag != "head" && tag != "hhea" && tag != "hmtx" && tag != "maxp" &&
          tag != "loca" && tag != "glyf" && tag != "kern" && tag != "GPOS")
        continue;
      Table& t = table(tag);
      if (t.found) continue;  // the rasteriser takes the first
      t.off = u32(rec + 8, size, "the table directory");
      t.end = t.off + u32(rec + 12, size, "the table directory");
      // An offset of 0 reads as no table at all, and would send a glyf font down another path.
      if (t.off < 12 + uint64_t(tables) * 16 || t.end > size)
        throw Bad{"the '" + std::string(tag) + "' table lies outside the file's tables"};
      t.found = true;
    }
  }

  void head() {
    const uint32_t em = u16(head_.off + 18, head_.end, "head");
    if (em < 16 || em > 16384) throw Bad{"units per em " + std::to_string(em) + " out of range"};
    if (u16(head_.off + 50, head_.end, "head") > 1) throw Bad{"unknown glyph offset format"};
    need(hhea_.off, 36, hhea_.end, "hhea");
    numGlyphs_ = u16(maxp_.off + 4, maxp_.end, "maxp");
    if (numGlyphs_ == 0) throw Bad{"no glyphs"};
  }

  void metrics() {
    const uint32_t longMetrics = u16(hhea_.off + 34, hhea_.end, "hhea");
    if (longMetrics == 0 || longMetrics > numGlyphs_)
      throw Bad{"horizontal metrics count out of range"};
    // The first longMetrics glyphs take 4 bytes each and the rest 2: 100 glyphs with 3 long
    // entries need 12 + 194 = 206 bytes.
    need(hmtx_.off, uint64_t(longMetrics) * 4 + uint64_t(numGlyphs_ - longMetrics) * 2, hmtx_.end,
         "hmtx");
  }

  void glyphs() {
    const bool longOffsets = u16(head_.off + 50, head_.end, "head") == 1;
    // One extra entry, so glyph g spans glyphAt_[g] to glyphAt_[g + 1]; equal offsets mean an
    // empty glyph.
    glyphAt_.resize(numGlyphs_ + 1);
    for (uint32_t i = 0; i <= numGlyphs_; ++i) {
      uint64_t at = longOffsets ? u32(loca_.off + uint64_t(i) * 4, loca_.end, "loca")
                                : uint64_t(u16(loca_.off + uint64_t(i) * 2, loca_.end, "loca")) * 2;
      at += glyf_.off;
      // Offsets may repeat but not fall, which keeps end >= at in glyph().
      if (at > glyf_.end || (i > 0 && at < glyphAt_[i - 1]))
        throw Bad{"glyph " + std::to_string(i) + " lies outside the glyph table"};
      glyphAt_[i] = at;
    }
    state_.assign(numGlyphs_, 0);
    extent_.assign(numGlyphs_, 0);
    height_.assign(numGlyphs_, 0);
    for (uint32_t g = 0; g < numGlyphs_; ++g) glyph(g, 0);
  }

  // The glyph's outline, as the rasteriser decodes it; the parts of a composite first.
  int32_t glyph(uint32_t g, int depth) {
    // A checked glyph is not walked again, so its stored height stands in for the walk: one with 3
    // levels below it, used at depth 6, would reach 9 and is refused.
    if (state_[g] == 1 || (state_[g] == 2 && depth + height_[g] > kMaxCompositeDepth) ||
        depth > kMaxCompositeDepth)
      throw Bad{"composite glyph " + std::to_string(g) + " refers to itself or nests too deep"};
    if (state_[g] == 2) return extent_[g];
    // Marked before the parts are visited, so a part leading back here meets state 1 and throws
    // instead of recursing forever.
    state_[g] = 1;
    const uint64_t at = glyphAt_[g], end = glyphAt_[g + 1];
    int32_t extent = 0;
    if (at != end) {
      need(at, 10, end, "a glyph header");
      const int32_t contours = s16(at, end, "a glyph header");
      extent = contours >= 0 ? simpleGlyph(g, at, end, contours) : compositeGlyph(g, at, end, depth);
    }
    state_[g] = 2;
    extent_[g] = extent;
    return extent;
  }

  // Steps through the outline's arrays in file order (contour ends, instructions, flags, x values,
  // y values) and returns its largest absolute coordinate. The flag and coordinate arrays have no
  // stated length, so p advances by decoding them.
  int32_t simpleGlyph(uint32_t g, uint64_t at, uint64_t end, int32_t contours) {
    if (contours == 0) return 0;
    uint64_t p = at + 10;
    int32_t last = -1;
    for (int32_t c = 0; c < contours; ++c, p += 2) {
      const int32_t e = static_cast<int32_t>(u16(p, end, "contour ends"));
      if (e <= last) throw Bad{"glyph " + std::to_string(g) + " has contours out of order"};
      last = e;
    }
    const uint32_t points = static_cast<uint32_t>(last) + 1;
    // The instructions are skipped unread; if they run past the end, the first flag read throws.
    p += 2 + u16(p, end, "glyph instructions");
    std::vector<uint8_t> flags(points);
    for (uint32_t i = 0; i < points;) {
      const uint8_t f = static_cast<uint8_t>(u8(p++, end, "glyph flags"));
      // Bit 8 is followed by a count of extra copies: a count of 3 gives the flag to four points.
      // The i < points test below stops a count that overshoots the array.
      uint32_t repeat = (f & 8) ? u8(p++, end, "glyph flags") : 0;
      for (uint32_t r = 0; r <= repeat && i < points; ++r) flags[i++] = f;
    }
    int32_t extent = 0;
    for (int axis = 0; axis < 2; ++axis) {
      // sameBit has two meanings: with shortBit it is the sign of a one-byte step, without it the
      // coordinate is unchanged and no bytes are stored.
      const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
      int32_t v = 0;
      for (uint32_t i = 0; i < points; ++i) {
        if (flags[i] & shortBit) {
          const int32_t d = static_cast<int32_t>(u8(p++, end, "glyph points"));
          v += (flags[i] & sameBit) ? d : -d;
        } else if (!(flags[i] & sameBit)) {
          v += s16(p, end, "glyph points");
          p += 2;
        }
        // The running value is cut to 16 bits before measuring: 40000 counts as -25536.
        extent = std::max(extent, std::abs(static_cast<int32_t>(static_cast<int16_t>(v))));
      }
    }
    return extent;
  }

  // Checks the parts one after another through glyph() and returns a bound on the coordinates
  // after scaling and shifting. A round moves p on by at least 6 bytes and reads are held to end,
  // so a list that never clears the continue bit still ends.
  int32_t compositeGlyph(uint32_t g, uint64_t at, uint64_t end, int depth) {
    uint64_t p = at + 10;
    double extent = 0;
    for (bool more = true; more;) {
      const uint32_t flags = u16(p, end, "a glyph part");
      const uint32_t part = u16(p + 2, end, "a glyph part");
      p += 4;
      if (part >= numGlyphs_) throw Bad{"a glyph part names no glyph"};
      if (!(flags & 2)) throw Bad{"a glyph part placed by matching points"};
      double dx, dy;
      if (flags & 1) {
        dx = s16(p, end, "a glyph part");
        dy = s16(p + 2, end, "a glyph part");
        p += 4;
      } else {
        dx = static_cast<int8_t>(u8(p, end, "a glyph part"));
        dy = static_cast<int8_t>(u8(p + 1, end, "a glyph part"));
        p += 2;
      }
      double m[4] = {1, 0, 0, 1};
      // Scales are signed fixed-point numbers with 14 fraction bits: 8192 is 0.5 and -16384 is -1.
      auto scale = [&](uint64_t q) { return s16(q, end, "a glyph part") / 16384.0; };
      if (flags & 8) {
        m[0] = m[3] = scale(p);
        p += 2;
      } else if (flags & 64) {
        m[0] = scale(p);
        m[3] = scale(p + 2);
        p += 4;
      } else if (flags & 128) {
        for (int k = 0; k < 4; ++k) m[k] = scale(p + 2 * k);
        p += 8;
      }
      // The rasteriser stores the placed points as 16-bit numbers.
      const double e = glyph(part, depth + 1);
      height_[g] = static_cast<int8_t>(std::max<int>(height_[g], height_[part] + 1));
      // The bound takes the worst signs of both coordinates and multiplies the offset by the axis
      // length too. With e = 1000, both scales 0.5 and dx = 100, x gives 0.5 * (0.5 * 1000 + 100)
      // = 300.
      const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
      const double sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
      extent = std::max({extent, sx * ((std::abs(m[0]) + std::abs(m[2])) * e + std::abs(dx)),
                         sy * ((std::abs(m[1]) + std::abs(m[3])) * e + std::abs(dy))});
      // Tested after each part, which also keeps the final cast to int32_t in range.
      if (extent > 32767) throw Bad{"a glyph part placed past the coordinate range"};
      more = flags & 32;
    }
    return static_cast<int32_t>(std::ceil(extent));
  }

  // The Unicode map the rasteriser picks: the last Windows Unicode or Unicode-platform record.
  void charMap() {
    const uint32_t records = u16(cmap_.off + 2, cmap_.end, "cmap");
    // 0 can stand for none found, since directory() refuses a table at an offset below 12.
    uint64_t map = 0;
    for (uint32_t i = 0; i < records; ++i) {
      const uint64_t rec = cmap_.off + 4 + uint64_t(i) * 8;
      const uint32_t platform = u16(rec, cmap_.end, "cmap");
      const uint32_t encoding = u16(rec + 2, cmap_.end, "cmap");
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
        map = cmap_.off + u32(rec + 4, cmap_.end, "cmap");
    }
    if (map == 0) throw Bad{"no Unicode character map"};
    const uint64_t end = cmap_.end;
    const uint32_t format = u16(map, end, "the character map");
    if (format == 0) {
      const uint32_t length = u16(map + 2, end, "the character map");
      need(map, length, end, "the character map");
    } else if (format == 6) {
      need(map, 10 + uint64_t(u16(map + 8, end, "the character map")) * 2, end,
           "the character map");
    } else if (format == 12 || format == 13) {
      need(map, 16 + uint64_t(u32(map + 12, end, "the character map")) * 12, end,
           "the character map");
    } else if (format == 4) {
      segmentMap(map, end);
    } else {
      throw Bad{"character map format " + std::to_string(format) + " is not read"};
    }
  }

  // The rasteriser binary-searches with the header's search fields, so they must be the exact
  // ones for the segment count, and every glyph id a segment can reach must be in the table.
  void segmentMap(uint64_t map, uint64_t end) {
    const uint32_t segX2 = u16(map + 6, end, "the character map");
    const uint32_t segs = segX2 / 2;
    if (segs == 0 || segX2 % 2) throw Bad{"the character map has no segments"};
    // range becomes the largest power of two not above segs. For 39 segments it is 32 with
    // selector 5, so the header must hold 64, 5 and 78 - 64 = 14.
    uint32_t range = 1, selector = 0;
    while (range * 2 <= segs) {
      range *= 2;
      ++selector;
    }
    if (u16(map + 8, end, "the character map") != range * 2 ||
        u16(map + 10, end, "the character map") != selector ||
        u16(map + 12, end, "the character map") != segX2 - range * 2)
      throw Bad{"the character map's search fields do not fit its segments"};
    // Four arrays of segX2 bytes follow the 14-byte header, with 2 padding bytes after the first;
    // hence the 16 + 4 * segX2 below.
    const uint64_t ends = map + 14, starts = ends + segX2 + 2, deltas = starts + segX2,
                   offsets = deltas + segX2;
    need(map, 16 + uint64_t(segX2) * 4, end, "the character map");
    // Guarantees that a search for any 16-bit code finds a segment ending at or after it.
    if (u16(ends + segX2 - 2, end, "the character map") != 0xFFFF)
      throw Bad{"the character map's last segment does not end at 0xFFFF"};
    for (uint32_t s = 0; s < segs; ++s) {
      const uint32_t last = u16(ends + 2 * s, end, "the character map");
      const uint32_t first = u16(starts + 2 * s, end, "the character map");
      const uint32_t offset = u16(offsets + 2 * s, end, "the character map");
      // A nonzero offset counts from its own position in the array, two bytes per code, so testing
      // the entry for last covers the whole segment. With first 65, last 90 and offset 20, that
      // entry begins 20 + 50 = 70 bytes on.
      if (offset != 0 && first <= last)
        need(offsets + 2 * s + offset + uint64_t(last - first) * 2, 2, end, "the character map");
    }
  }

  // Looks at the first subtable only. The early returns are not errors: a table without subtables,
  // or with another kind first, is left alone and the font can still pass.
  void kerning() {
    const uint64_t k = kern_.off, end = kern_.end;
    if (u16(k + 2, end, "kern") < 1) return;
    if (u16(k + 8, end, "kern") != 1) return;
    need(k, 18 + uint64_t(u16(k + 10, end, "kern")) * 6, end, "kern");
  }

  // The pair adjustments of horizontal kerning, as far as the rasteriser reads them.
  void positioning() {
    const uint64_t g = gpos_.off, end = gpos_.end;
    if (u16(g, end, "GPOS") != 1 || u16(g + 2, end, "GPOS") != 0) return;
    const uint64_t list = g + u16(g + 8, end, "GPOS");
    const uint32_t lookups = u16(list, end, "GPOS lookups");
    for (uint32_t i = 0; i < lookups; ++i) {
      // Each offset counts from the structure that holds it: lookups from the list, subtables from
      // their lookup, sets and classes from the subtable.
      const uint64_t lookup = list + u16(list + 2 + 2 * i, end, "GPOS lookups");
      const uint32_t type = u16(lookup, end, "a GPOS lookup");
      const uint32_t subtables = u16(lookup + 4, end, "a GPOS lookup");
      if (type != 2) continue;
      for (uint32_t s = 0; s < subtables; ++s)
        pairs(lookup + u16(lookup + 6 + 2 * s, end, "a GPOS lookup"), end);
    }
  }

  void pairs(uint64_t t, uint64_t end) {
    const uint32_t format = u16(t, end, "GPOS pairs");
    const uint32_t maxCoverage = coverage(t + u16(t + 2, end, "GPOS pairs"), end);
    const bool xAdvanceOnly =
        u16(t + 4, end, "GPOS pairs") == 4 && u16(t + 6, end, "GPOS pairs") == 0;
    if (!xAdvanceOnly || maxCoverage == 0) return;
    if (format == 1) {
      const uint32_t sets = u16(t + 8, end, "GPOS pairs");
      // A coverage index selects a set, so the largest possible one must have a set behind it.
      if (maxCoverage > sets) throw Bad{"GPOS pairs cover more glyphs than they have sets"};
      for (uint32_t i = 0; i < sets; ++i) {
        const uint64_t set = t + u16(t + 10 + 2 * i, end, "GPOS pairs");
        need(set, 2 + uint64_t(u16(set, end, "GPOS pairs")) * 4, end, "GPOS pairs");
      }
    } else if (format == 2) {
      classes(t + u16(t + 8, end, "GPOS pairs"), end);
      classes(t + u16(t + 10, end, "GPOS pairs"), end);
      // Held as 64-bit because 65535 * 65535 * 2 does not fit in 32 bits. With 10 and 12 classes
      // the subtable takes 16 + 240 = 256 bytes.
      const uint64_t c1 = u16(t + 12, end, "GPOS pairs"), c2 = u16(t + 14, end, "GPOS pairs");
      need(t, 16 + c1 * c2 * 2, end, "GPOS pair classes");
    }
  }

  // One past the largest coverage index the table can give (0 for a format that is not read).
  uint32_t coverage(uint64_t c, uint64_t end) {
    const uint32_t format = u16(c, end, "a GPOS coverage");
    if (format != 1 && format != 2) return 0;
    const uint32_t count = u16(c + 2, end, "a GPOS coverage");
    if (format == 1) {
      need(c, 4 + uint64_t(count) * 2, end, "a GPOS coverage");
      return count;
    }
    need(c, 4 + uint64_t(count) * 6, end, "a GPOS coverage");
    uint32_t top = 0;
    for (uint32_t r = 0; r < count; ++r) {
      const uint32_t first = u16(c + 4 + 6 * r, end, "a GPOS coverage");
      const uint32_t last = u16(c + 6 + 6 * r, end, "a GPOS coverage");
      // A range hands out consecutive indices from its start value: glyphs 10 to 14 starting at
      // index 3 use 3 to 7, which makes 8 the result. A reversed range gives none.
      if (first <= last) top = std::max(top, u16(c + 8 + 6 * r, end, "a GPOS coverage") + (last - first) + 1);
    }
    return top;
  }

  void classes(uint64_t c, uint64_t end) {
    const uint32_t format = u16(c, end, "GPOS classes");
    // Format 1 holds one class per glyph in a row, format 2 six-byte ranges; any other format
    // passes without further reads.
    if (format == 1) need(c, 6 + uint64_t(u16(c + 4, end, "GPOS classes")) * 2, end, "GPOS classes");
    if (format == 2) need(c, 4 + uint64_t(u16(c + 2, end, "GPOS classes")) * 6, end, "GPOS classes");
  }
};

}  // namespace

// Only Bad becomes a result; other exceptions, such as a failed allocation, reach the caller.
std::optional<std::string> checkFont(std::string_view bytes) {
  try {
    FontCheck(bytes).run();
  } catch (const Bad& b) {
    return b.what;
  }
  return std::nullopt;
}

}  // namespace eng
