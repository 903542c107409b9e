#pragma once
// TrueType fonts for UI text: faces read from the packaged resources, and one glyph atlas where
// glyphs are rasterised on first use at the pixel size asked for.
#include "engine/gl/gl_api.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace eng::gl {

// A font file's outlines and metrics.
class FontFace {
 public:
  // Null (logged) when the resource is missing or not a sound TrueType font.
  static std::unique_ptr<FontFace> load(const std::string& resourceName);
  // The same for a font's bytes; name is for the log.
  static std::unique_ptr<FontFace> fromBytes(std::string bytes, const std::string& name);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int glyphIndex(uint32_t codepoint) const;  // 0 (the missing-glyph box) when absent
  // Scale from font units to pixels for an em of `px` pixels.
  float scaleForEm(float px) const;
  // Font units.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }  // negative
  int lineGap() const { return lineGap_; }
  int advance(int glyph) const;
  int kern(int glyph, int next) const;
  // Glyph bitmap of an em of `px` pixels; box relative to the pen, y down. Empty when the box
  // is larger than the atlas.
  std::vector<uint8_t> rasterise(int glyph, float px, int& x0, int& y0, int& x1, int& y1) const;

 private:
  FontFace();
  struct Info;
  std::string bytes_;
  std::unique_ptr<Info> info_;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

// Where a glyph lies in the atlas, and its box in pixels relative to the pen (y down).
struct AtlasGlyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// One single-channel texture packed shelf by shelf. When it is full it starts over; callers
// compare generation() before and after laying out a text and lay it out again if it changed.
class GlyphAtlas {
 public:
  static constexpr int kSize = 1024;
  GlyphAtlas() = default;
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  const AtlasGlyph& glyph(const FontFace& face, int glyph, int px);
  GLuint texture();
  uint64_t generation() const { return generation_; }
  size_t glyphCount() const { return glyphs_.size(); }

 private:
  void reset();
  GLuint tex_ = 0;
  std::map<std::tuple<const FontFace*, int, int>, AtlasGlyph> glyphs_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  uint64_t generation_ = 0;
};

// Faces by resource name, loaded once; a face that failed is not tried again.
class FontCache {
 public:
  const FontFace* get(const std::string& name);

 private:
  std::map<std::string, std::unique_ptr<FontFace>> faces_;
};

}  // namespace eng::gl
