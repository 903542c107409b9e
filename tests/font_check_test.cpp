// Damaged font files: refused with a message before the rasteriser reads past them, and the
// accepted font's glyph lookups stay inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/files.hpp"
#include "engine/font_check.hpp"
#include "engine/gl/ui_font.hpp"
#include "engine/resources.hpp"

using namespace eng;

namespace {

// The packaged font, with its tables found and numbers patched in place.
struct Font {
  std::string b;
  Font() {
    auto path = resolveResource("Fonts/DejaVuSans.ttf");
    if (path) b = readFile(*path).value_or("");
  }
  uint32_t u16(size_t at) const {
    return (static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1]);
  }
  uint32_t u32(size_t at) const { return (u16(at) << 16) | u16(at + 2); }
  void put16(size_t at, uint32_t v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v);
  }
  void put32(size_t at, uint32_t v) {
    put16(at, v >> 16);
    put16(at + 2, v & 0xFFFF);
  }
  // The directory record of a table.
  size_t record(const char* tag) const {
    for (uint32_t i = 0; i < u16(4); ++i)
      if (b.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    ADD_FAILURE() << "no table " << tag;
    return 0;
  }
  size_t table(const char* tag) const { return u32(record(tag) + 8); }
  uint32_t glyphs() const { return u16(table("maxp") + 4); }
  // Long offsets (the packaged font's).
  size_t glyph(uint32_t g) const { return table("glyf") + u32(table("loca") + 4 * g); }
  uint32_t firstGlyph(const std::function<bool(int contours)>& pick) const {
    for (uint32_t g = 0; g < glyphs(); ++g)
      if (glyph(g) != glyph(g + 1) && pick(static_cast<int16_t>(u16(glyph(g))))) return g;
    ADD_FAILURE() << "no such glyph";
    return 0;
  }
  // The format 12 group holding codepoint cp (the map the rasteriser reads).
  size_t groupOf(uint32_t cp) const {
    const size_t cmap = table("cmap");
    for (uint32_t i = 0; i < u16(cmap + 2); ++i) {
      const size_t map = cmap + u32(cmap + 8 + 8 * i);
      if (u16(cmap + 4 + 8 * i) != 3 || u16(map) != 12) continue;
      for (uint32_t g = 0; g < u32(map + 12); ++g)
        if (u32(map + 16 + 12 * g) <= cp && cp <= u32(map + 20 + 12 * g)) return map + 16 + 12 * g;
    }
    ADD_FAILURE() << "no group for " << cp;
    return 0;
  }
};

}  // namespace

TEST(FontCheck, DamagedFontsAreRefusedWithAMessage) {
  const Font good;
  ASSERT_FALSE(good.b.empty());
  EXPECT_EQ(checkFont(good.b), std::nullopt);
  struct Case {
    const char* what;
    std::function<void(Font&)> damage;
    const char* message;
  };
  const Case cases[] = {
      {"cut after its directory", [](Font& f) { f.b.resize(12 + 16 * f.u16(4) + 64); },
       "lies outside the file's tables"},
      {"glyph table longer than the file",
       [](Font& f) { f.put32(f.record("glyf") + 12, static_cast<uint32_t>(f.b.size())); },
       "'glyf' table lies outside"},
      {"glyph table at offset 0", [](Font& f) { f.put32(f.record("glyf") + 8, 0); },
       "'glyf' table lies outside"},
      {"a collection", [](Font& f) { f.b.replace(0, 4, "ttcf"); }, "not a TrueType font"},
      {"no character map", [](Font& f) { f.b.replace(f.record("cmap"), 4, "xxxx"); },
       "no 'cmap' table"},
      {"units per em 0", [](Font& f) { f.put16(f.table("head") + 18, 0); }, "units per em 0"},
      {"glyph offsets going back",
       [](Font& f) { f.put32(f.table("loca") + 4 * 10, f.u32(f.table("loca") + 4 * 11) + 2); },
       "glyph 11 lies outside the glyph table"},
      {"more long metrics than glyphs",
       [](Font& f) { f.put16(f.table("hhea") + 34, f.glyphs() + 1); }, "horizontal metrics"},
      {"contours out of order",
       [](Font& f) {
         const size_t g = f.glyph(f.firstGlyph([](int c) { return c >= 2; }));
         f.put16(g + 12, f.u16(g + 10));
       },
       "contours out of order"},
      {"a composite glyph made of itself",
       [](Font& f) {
         const uint32_t g = f.firstGlyph([](int c) { return c < 0; });
         f.put16(f.glyph(g) + 12, g);
       },
       "refers to itself"},
      {"a glyph part scaled past the coordinate range",
       [](Font& f) {
         const size_t g = f.glyph(f.firstGlyph([](int c) { return c < 0; }));
         f.put16(g + 10, 0x0001 | 0x0002);  // word offsets, one part
         f.put16(g + 14, 0x7FFF);
       },
       "past the coordinate range"},
      {"character map search fields that do not fit",
       [](Font& f) {
         const size_t cmap = f.table("cmap");
         for (uint32_t i = 0; i < f.u16(cmap + 2); ++i) {
           const size_t map = cmap + f.u32(cmap + 8 + 8 * i);
           if (f.u16(cmap + 4 + 8 * i) == 3 && f.u16(map) == 4) f.put16(map + 8, 0xFFFE);
         }
         // Make the segment map the one read: the later full-range record names another kind.
         for (uint32_t i = 0; i < f.u16(cmap + 2); ++i)
           if (f.u16(cmap + 6 + 8 * i) == 10) f.put16(cmap + 6 + 8 * i, 7);
       },
       "search fields"},
      {"kerning pairs past the kerning table",
       [](Font& f) { f.put16(f.table("kern") + 10, 0xFFFF); }, "kern runs past"},
  };
  for (const Case& c : cases) {
    Font f;
    c.damage(f);
    auto why = checkFont(f.b);
    ASSERT_TRUE(why.has_value()) << c.what << ": accepted";
    EXPECT_THAT(*why, ::testing::HasSubstr(c.message)) << c.what;
    EXPECT_EQ(gl::FontFace::fromBytes(f.b, "Fonts/Bad.ttf"), nullptr) << c.what;
  }
}

// What a sound font may still say: a character mapped past its glyphs, a glyph box larger than
// any text. The first reads metrics past the tables, the second asks for a bitmap of gigabytes.
TEST(FontCheck, AcceptedFontsStayWithinTheirGlyphsAndTheAtlas) {
  Font f;
  f.put32(f.groupOf('A') + 8, f.glyphs() + 100 - ('A' - f.u32(f.groupOf('A'))));
  const uint32_t b = f.glyph(f.firstGlyph([](int c) { return c > 0; }));
  f.put16(f.table("head") + 18, 16);  // units per em
  f.put16(b + 2, 0x8000);             // the box: -32768 .. 32767 both ways
  f.put16(b + 4, 0x8000);
  f.put16(b + 6, 0x7FFF);
  f.put16(b + 8, 0x7FFF);
  auto face = gl::FontFace::fromBytes(f.b, "Fonts/Odd.ttf");
  ASSERT_TRUE(face);
  EXPECT_EQ(face->glyphIndex('A'), 0);
  EXPECT_EQ(face->glyphIndex(0x110000), 0);
  (void)face->advance(face->glyphIndex('A'));
  int x0, y0, x1, y1;
  const uint32_t g = f.firstGlyph([](int c) { return c > 0; });
  EXPECT_TRUE(face->rasterise(static_cast<int>(g), 64.0f, x0, y0, x1, y1).empty());
  EXPECT_GT(x1 - x0, gl::GlyphAtlas::kSize);
}
