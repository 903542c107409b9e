#pragma once
// Draws the UI draw list: plain and sprite images, texts from the glyph atlas, each in its
// colour (panel-group alpha and button tint included). Screen-space items go over the whole
// screen in pixels, clipped by scissor; world-space items go through a camera onto their canvas
// plane, clipped on the plane, depth-tested against the scene.
#include "engine/gl/gl_api.hpp"

#include <string>
#include <vector>

#include "engine/gl/program.hpp"
#include "engine/gl/texture_cache.hpp"
#include "engine/gl/ui_font.hpp"
#include "engine/gl/ui_text.hpp"
#include "engine/ui_draw.hpp"

namespace eng::gl {

class UIRenderer {
 public:
  UIRenderer() = default;
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  bool init(std::string& error);
  // Screen-space items in list order over a W x H pixel screen. Expects blending on and the
  // depth test off; leaves the scissor test off.
  void drawScreen(const std::vector<UIDraw>& list, int W, int H, TextureCache& textures);
  // World-space items on canvases whose layer `cam` draws, into its viewport of vw x vh pixels.
  // Expects the scene's depth buffer; tests against it without writing.
  void drawWorld(const std::vector<UIDraw>& list, const Camera& cam, const Mat4& viewProj, int vw,
                 int vh, TextureCache& textures);

  void beginFrame() { drawn_ = 0; }
  int itemsDrawn() const { return drawn_; }  // since beginFrame
  const GlyphAtlas& atlas() const { return atlas_; }

 private:
  enum Mode { kPlain = 0, kPicture = 1, kGlyphs = 2, kSoftBox = 3 };
  // Quads of one item in its rect space, and how they are sampled.
  Mode build(const UIDraw& d, int rasterPx, bool snap, TextureCache& textures, GLuint& tex);
  void submit(const UIDraw& d, Mode mode, GLuint tex);
  // The text's backdrop box behind the glyph quads just built, when it has one.
  void backdrop(const UIDraw& d);
  int worldRasterPx(const UIDraw& d, const Mat4& viewProj, int vh) const;

  Program prog_;
  GLint uProj_ = -1, uTex_ = -1, uMode_ = -1, uBox_ = -1, uGrain_ = -1;
  GLuint vao_ = 0, vbo_ = 0;
  GlyphAtlas atlas_;
  FontCache fonts_;
  std::vector<UIQuad> quads_, glyphs_;
  Rect textBox_;  // the lines' box of the text just built
  std::vector<float> verts_;
  int drawn_ = 0;
};

}  // namespace eng::gl
