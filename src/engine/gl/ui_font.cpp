/*
 * Reads TrueType fonts through stb_truetype and packs their glyph bitmaps into one shared texture.
 * A face is checked, then parsed, and holds the font's bytes for its whole life. The atlas asks a
 * face for a bitmap the first time a face, glyph and pixel size come together, uploads it and
 * remembers its place. When it runs out of room it forgets all places and raises its generation,
 * so texture coordinates handed out earlier no longer hold.
 */
#include "engine/gl/ui_font.hpp"

#include <algorithm>
#include <cmath>

#include "engine/files.hpp"
#include "engine/font_check.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace eng::gl {

// Defined here so that the stb_truetype types stay out of the header.
struct FontFace::Info {
  stbtt_fontinfo f;
};

FontFace::FontFace() : info_(std::make_unique<Info>()) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::load(const std::string& name) {
  auto path = resolveResource(name);
  if (!path) {
    logWarn("text not drawn: no font resource '" + name + "'");
    return nullptr;
  }
  std::string bytes;
  try {
    auto text = readFile(*path);
    if (text) bytes = std::move(*text);
  } catch (const std::exception& e) {
    logWarn(std::string("text not drawn: ") + e.what());
    return nullptr;
  }
  return fromBytes(std::move(bytes), name);
}

std::unique_ptr<FontFace> FontFace::fromBytes(std::string bytes, const std::string& name) {
  std::unique_ptr<FontFace> face(new FontFace());
  // stbtt_InitFont keeps a pointer to the data instead of copying it, so the bytes move into the
  // face first and must not change afterwards.
  face->bytes_ = std::move(bytes);
  if (auto why = checkFont(face->bytes_)) {
    logWarn("text not drawn: '" + name + "' is not a usable TrueType font: " + *why);
    return nullptr;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(face->bytes_.data());
  if (!stbtt_InitFont(&face->info_->f, data, 0)) {
    logWarn("text not drawn: '" + name + "' is not a TrueType font");
    return nullptr;
  }
  stbtt_GetFontVMetrics(&face->info_->f, &face->ascent_, &face->descent_, &face->lineGap_);
  return face;
}

int FontFace::glyphIndex(uint32_t cp) const {
  // Values past the last Unicode code point are turned away here, which also keeps the cast to int
  // below from going negative.
  if (cp > 0x10FFFF) return 0;
  // A character map may name glyphs the font does not have; their metrics lie past the tables.
  int g = stbtt_FindGlyphIndex(&info_->f, static_cast<int>(cp));
  return g >= 0 && g < info_->f.numGlyphs ? g : 0;
}

float FontFace::scaleForEm(float px) const { return stbtt_ScaleForMappingEmToPixels(&info_->f, px); }

int FontFace::advance(int glyph) const {
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info_->f, glyph, &adv, &lsb);
  return adv;
}

int FontFace::kern(int glyph, int next) const {
  return stbtt_GetGlyphKernAdvance(&info_->f, glyph, next);
}

// The box is written to x0..y1 even when the result is empty, so callers must test the vector and
// not only the box. Each byte is the coverage of one pixel, rows top first with no padding.
std::vector<uint8_t> FontFace::rasterise(int glyph, float px, int& x0, int& y0, int& x1,
                                         int& y1) const {
  float s = scaleForEm(px);
  stbtt_GetGlyphBitmapBox(&info_->f, glyph, s, s, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  // A box larger than the atlas could not be placed anyway (and a damaged one may be huge).
  if (w <= 0 || h <= 0 || w > GlyphAtlas::kSize || h > GlyphAtlas::kSize) return {};
  std::vector<uint8_t> px8(static_cast<size_t>(w) * h);
  stbtt_MakeGlyphBitmap(&info_->f, px8.data(), w, h, w, s, s, glyph);
  return px8;
}

// --- atlas ---

GlyphAtlas::~GlyphAtlas() {
  if (tex_) glDeleteTextures(1, &tex_);
}

GLuint GlyphAtlas::texture() {
  if (!tex_) {
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    // A null pointer would leave the texels undefined; zero reads as no coverage.
    std::vector<uint8_t> zero(static_cast<size_t>(kSize) * kSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return tex_;
}

// The texture itself is kept; only the record of what lies where is dropped. References returned
// by glyph() dangle after this.
void GlyphAtlas::reset() {
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
  ++generation_;
}

const AtlasGlyph& GlyphAtlas::glyph(const FontFace& face, int g, int px) {
  // The face's address is part of the key, so a face must outlive its entries here.
  auto key = std::make_tuple(&face, g, px);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  AtlasGlyph out;
  std::vector<uint8_t> bmp = face.rasterise(g, static_cast<float>(px), out.x0, out.y0, out.x1, out.y1);
  int w = out.x1 - out.x0, h = out.y1 - out.y0;
  if (!bmp.empty() && w + 2 <= kSize && h + 2 <= kSize) {
    // One texel of clear border around each glyph keeps linear filtering from bleeding.
    if (shelfX_ + w + 2 > kSize) {
      // A glyph 10 wide needs 12 texels; with shelfX_ at 1015 that ends at 1027, past 1024, so a
      // new shelf starts below the tallest glyph of this one.
      shelfY_ += shelfH_;
      shelfX_ = shelfH_ = 0;
    }
    if (shelfY_ + h + 2 > kSize) {
      reset();
      key = std::make_tuple(&face, g, px);
    }
    int x = shelfX_ + 1, y = shelfY_ + 1;
    glBindTexture(GL_TEXTURE_2D, texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, bmp.data());
    // The advance counts both borders, so neighbouring glyphs lie two texels apart.
    shelfX_ += w + 2;
    shelfH_ = std::max(shelfH_, h + 2);
    // Rows go in top first, so v grows downward in the glyph.
    out.u0 = static_cast<float>(x) / kSize;
    out.v0 = static_cast<float>(y) / kSize;
    out.u1 = static_cast<float>(x + w) / kSize;
    out.v1 = static_cast<float>(y + h) / kSize;
  } else {
    // This makes empty() true, and the entry is still stored below, so the glyph is not rasterised
    // again at each use.
    out.x1 = out.x0;  // nothing to draw (a space, or a glyph larger than the atlas)
  }
  return glyphs_.emplace(key, out).first->second;
}

const FontFace* FontCache::get(const std::string& name) {
  auto it = faces_.find(name);
  if (it != faces_.end()) return it->second.get();
  return faces_.emplace(name, FontFace::load(name)).first->second.get();
}

}  // namespace eng::gl
