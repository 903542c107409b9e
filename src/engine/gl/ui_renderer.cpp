/*
 * Turns a list of UI draws into quads and issues them one at a time, over the screen in pixels or
 * on canvases in the world. For each draw, build fills quads_ and picks the mode and texture,
 * backdrop may put a soft box under a text, and submit expands the quads into vertices and draws
 * them. The steps share quads_ and textBox_, so they must run in that order. init must have
 * succeeded before any drawing, and the GL context must be current throughout, also on
 * destruction.
 */
#include "engine/gl/ui_renderer.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/gl/shaders.hpp"
#include "engine/node.hpp"

namespace eng::gl {

namespace {

// v_pos carries the position before projection, so the grain is laid out in the draw's own units.
const char* const kUIVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_pos;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_pos = a_pos.xy;
  gl_Position = u_proj * vec4(a_pos, 1.0);
}
)";

// Mode 0: plain colour; 1: picture times colour; 2: glyph coverage as alpha; 3: a rounded box
// whose edge fades out, uv the offset from its centre and u_box its half size, corner radius
// and fade width, in the same units.
const char* const kUIFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec2 v_pos;
layout(location = 0) out vec4 o_color;
uniform sampler2D u_tex;
uniform int u_mode;
uniform vec4 u_box;
uniform vec2 u_grain;  // strength, fibre cells a pixel
void main() {
  vec4 c = v_color;
  if (u_grain.x > 0.0) c.rgb *= paperGrain(v_pos * u_grain.y, u_grain.x);
  if (u_mode == 1) c *= texture(u_tex, v_uv);
  else if (u_mode == 2) c.a *= texture(u_tex, v_uv).r;
  else if (u_mode == 3) {
    vec2 q = abs(v_uv) - u_box.xy + vec2(u_box.z);
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_box.z;
    c.a *= clamp(-outside / u_box.w, 0.0, 1.0);
  }
  o_color = c;
}
)";

// Three floats of position, two of texture coordinate and four of colour; the attribute offsets in
// init and the array in submit must agree with this.
constexpr int kFloatsPerVertex = 9;

}  // namespace

UIRenderer::~UIRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UIRenderer::init(std::string& error) {
  if (!prog_.build("ui", kUIVertex, kUIFragment, error, shaders::kPaperGrain)) return false;
  uProj_ = prog_.loc("u_proj");
  uTex_ = prog_.loc("u_tex");
  uMode_ = prog_.loc("u_mode");
  uBox_ = prog_.loc("u_box");
  uGrain_ = prog_.loc("u_grain");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  // The vertex array records these pointers together with vbo_, so the draw passes only bind vao_
  // to get the whole layout back.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  glBindVertexArray(0);
  return true;
}

// A draw without an image must carry a text, which is read unchecked. For text this also leaves
// the laid-out box in textBox_ for backdrop.
UIRenderer::Mode UIRenderer::build(const UIDraw& d, int rasterPx, bool snap, TextureCache& textures,
                                   GLuint& tex) {
  quads_.clear();
  tex = 0;
  if (d.image) {
    UIQuad q;
    q.lo = Vec2(d.rect.x, d.rect.y);
    q.hi = Vec2(d.rect.x + d.rect.w, d.rect.y + d.rect.h);
    if (d.image->frame > 0 && d.image->sprite.empty()) {
      // A frame: four bars along the edges, the inside left to what lies under it.
      float k = d.worldSpace || !d.canvas ? 1.f : d.canvas->scaleFactor();
      // The bars are at most half the shorter side thick, so opposite ones cannot overlap: a frame
      // of 4 in a 10 by 6 rect becomes 3.
      float b = std::min(d.image->frame * k, std::min(d.rect.w, d.rect.h) * 0.5f);
      auto bar = [&](Vec2 lo, Vec2 hi) {
        UIQuad e;
        e.lo = lo;
        e.hi = hi;
        quads_.push_back(e);
      };
      // The first two bars take the full width and the other two fit between them, so no corner is
      // covered twice, which would show with a translucent colour.
      bar(q.lo, Vec2(q.hi.x, q.lo.y + b));
      bar(Vec2(q.lo.x, q.hi.y - b), q.hi);
      bar(Vec2(q.lo.x, q.lo.y + b), Vec2(q.lo.x + b, q.hi.y - b));
      bar(Vec2(q.hi.x - b, q.lo.y + b), Vec2(q.hi.x, q.hi.y - b));
      return kPlain;
    }
    quads_.push_back(q);
    if (!d.image->sprite.empty()) tex = textures.get(d.image->sprite);
    // A sprite that could not be loaded falls back to a plain quad in the draw's colour.
    return tex ? kPicture : kPlain;
  }
  const Text& t = *d.text;
  const FontFace* face = t.text.empty() ? nullptr : fonts_.get(t.font);
  // quads_ is still empty here, so backdrop and submit both return without drawing.
  if (!face) return kGlyphs;
  TextStyle st;
  st.fontSize = d.fontSize;
  st.align = t.alignment;
  st.wrap = t.wrap;
  st.alignByGeometry = t.alignByGeometry;
  st.rasterPx = rasterPx;
  st.snap = snap;
  if (t.minFontSize > 0 && t.minFontSize < t.fontSize && t.fontSize > 0) {
    // The smallest size is scaled like the draw itself: with a text of size 20, minimum 10, drawn
    // at 40, the limit passed is 20.
    float fit = fitFontSize(*face, t.text, d.rect, st, d.fontSize * t.minFontSize / t.fontSize);
    if (fit < st.fontSize) {
      // Glyphs rastered at the smaller size; on screen a whole pixel size keeps them crisp.
      if (snap) fit = std::max(1.f, std::floor(fit));
      // The raster size shrinks in the same ratio as the font: 80 pixels for size 2 becomes 60 for
      // a fit of 1.5.
      st.rasterPx = std::max(1, static_cast<int>(std::lround(rasterPx * fit / st.fontSize)));
      st.fontSize = fit;
    }
  }
  // A full atlas starts over mid-text; the text is then laid out once more on the fresh one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint64_t gen = atlas_.generation();
    quads_ = layoutText(*face, atlas_, t.text, d.rect, st, &textBox_);
    if (atlas_.generation() == gen) break;
  }
  tex = atlas_.texture();
  return kGlyphs;
}

// Clipping in the world is done here by cutting the quads, because a tilted canvas has no upright
// scissor rect; on screen drawScreen has already set the scissor.
void UIRenderer::submit(const UIDraw& d, Mode mode, GLuint tex) {
  if (d.worldSpace && d.clipped) {
    quads_.erase(std::remove_if(quads_.begin(), quads_.end(),
                                [&](UIQuad& q) { return !clipQuad(q, d.clip); }),
                 quads_.end());
  }
  if (quads_.empty()) return;
  verts_.clear();
  verts_.reserve(quads_.size() * 6 * kFloatsPerVertex);
  const Color& c = d.color;
  auto put = [&](Vec2 p, Vec2 uv) {
    Vec3 w = d.worldSpace && d.canvas ? d.canvas->canvasToWorld(p) : Vec3(p, 0.f);
    float v[kFloatsPerVertex] = {w.x, w.y, w.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
    verts_.insert(verts_.end(), v, v + kFloatsPerVertex);
  };
  for (const UIQuad& q : quads_) {
    Vec2 a = q.lo, b(q.hi.x, q.lo.y), cc = q.hi, e(q.lo.x, q.hi.y);
    Vec2 ua = q.uvLo, ub(q.uvHi.x, q.uvLo.y), uc = q.uvHi, ue(q.uvLo.x, q.uvHi.y);
    // Two triangles share the diagonal from a to cc, which makes six vertices a quad.
    put(a, ua), put(b, ub), put(cc, uc);
    put(a, ua), put(cc, uc), put(e, ue);
  }
  glUniform1i(uMode_, mode);
  // Grain on a screen canvas's images: fibres of a canvas unit, so they scale with the layout.
  float grain = 0.f, cells = 1.f;
  if (d.image && !d.worldSpace && d.canvas && d.canvas->paperGrain > 0.f) {
    grain = d.canvas->paperGrain;
    // At a canvas scale of 2 this is 0.5 cells a pixel, so one cell spans two pixels.
    cells = 1.f / std::max(d.canvas->scaleFactor(), 1e-3f);
  }
  // Set for each draw, also to zero, because a uniform keeps its value and the grain of one image
  // would carry over to the next draw.
  glUniform2f(uGrain_, grain, cells);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)),
               verts_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size() / kFloatsPerVertex));
  ++drawn_;
}

// Runs between build and submit: it needs the text's quads and textBox_, and hands the quads back
// unchanged.
void UIRenderer::backdrop(const UIDraw& d) {
  const Text& t = *d.text;
  if (quads_.empty() || t.backdrop.a <= 0.f || t.fontSize <= 0.f) return;
  // Canvas units to the draw's units (pixels on screen), and the panel groups' fade.
  float k = d.fontSize / t.fontSize;
  // Dividing out the text's own alpha leaves the fade alone: a text alpha of 0.8 drawn at 0.4
  // gives 0.5, which then scales the backdrop's alpha.
  float fade = t.color.a > 0.f ? d.color.a / t.color.a : 0.f;
  Vec2 half = Vec2(textBox_.w, textBox_.h) * 0.5f + t.backdropPadding * k;
  if (half.x <= 0.f || half.y <= 0.f) return;
  Vec2 centre(textBox_.x + textBox_.w * 0.5f, textBox_.y + textBox_.h * 0.5f);
  // The fade spans the padding, so the lines themselves sit on the full colour.
  float fadeWidth = std::max(std::min(t.backdropPadding.x, t.backdropPadding.y) * k, 1.f);
  // With padding 8 by 4 and k of 2 the fade is 8 wide and the radius 12, unless half the box is
  // smaller.
  float radius = std::min(std::min(half.x, half.y), fadeWidth * 1.5f);
  // submit works on quads_, so the glyph quads are parked in glyphs_ while the box is drawn.
  glyphs_.swap(quads_);
  // The texture coordinates run from -half to half, the offset from the centre that mode 3
  // expects.
  quads_.assign(1, UIQuad{centre - half, centre + half, -half, half});
  UIDraw box = d;
  box.color = t.backdrop;
  box.color.a *= fade;
  glUniform4f(uBox_, half.x, half.y, radius, fadeWidth);
  submit(box, kSoftBox, 0);
  glyphs_.swap(quads_);
}

void UIRenderer::drawScreen(const std::vector<UIDraw>& list, int W, int H,
                            TextureCache& textures) {
  bool any = std::any_of(list.begin(), list.end(), [](const UIDraw& d) { return !d.worldSpace; });
  if (!any) return;
  prog_.use();
  // Pixels with the origin at the bottom left, the same as glScissor uses, so clip rects need no
  // flipping.
  Mat4 proj = glm::ortho(0.f, static_cast<float>(W), 0.f, static_cast<float>(H), -1.f, 1.f);
  glUniformMatrix4fv(uProj_, 1, GL_FALSE, glm::value_ptr(proj));
  glUniform1i(uTex_, 0);
  glBindVertexArray(vao_);
  bool scissor = false;
  for (const UIDraw& d : list) {
    if (d.worldSpace) continue;
    if (d.clipped) {
      // Both edges are rounded rather than the size, so clip rects that touch still touch in whole
      // pixels: x 10.4 and width 5.4 give 10 to 16.
      int x0 = static_cast<int>(std::lround(d.clip.x)), y0 = static_cast<int>(std::lround(d.clip.y));
      int x1 = static_cast<int>(std::lround(d.clip.x + d.clip.w));
      int y1 = static_cast<int>(std::lround(d.clip.y + d.clip.h));
      if (x1 <= x0 || y1 <= y0) continue;
      glScissor(x0, y0, x1 - x0, y1 - y0);
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    int px = d.text ? std::clamp(static_cast<int>(std::lround(d.fontSize)), 1, 256) : 0;
    GLuint tex = 0;
    // Glyphs snap to pixels only when the raster size is the real size: 18 snaps, while 18.4 is
    // rasterised at 18 and scaled.
    Mode m = build(d, px, d.text && std::abs(d.fontSize - px) < 1e-3f, textures, tex);
    if (d.text) backdrop(d);
    submit(d, m, tex);
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

int UIRenderer::worldRasterPx(const UIDraw& d, const Mat4& viewProj, int vh) const {
  // Pixels the text's em covers on screen, from the projected height of its rect, in steps so a
  // moving camera does not fill the atlas with near sizes.
  glm::vec4 a = viewProj * glm::vec4(d.corners[0], 1.f);
  glm::vec4 b = viewProj * glm::vec4(d.corners[3], 1.f);
  // Used when a corner is not in front of the camera or the rect is flat; it comes to 32 pixels
  // for the em.
  float perUnit = 32.f / std::max(d.fontSize, 1e-3f);
  if (a.w > 1e-4f && b.w > 1e-4f && d.rect.h > 1e-6f) {
    // Clip space is 2 units high across vh pixels, hence the half: a distance of 0.5 on a view
    // 1080 high is 270 pixels.
    float h = glm::length(Vec2(a) / a.w - Vec2(b) / b.w) * 0.5f * static_cast<float>(vh);
    perUnit = h / d.rect.h;
  }
  // Rounds up to a multiple of 8, so an em of 45 pixels is rasterised at 48.
  int px = static_cast<int>(std::ceil(d.fontSize * perUnit / 8.f)) * 8;
  return std::clamp(px, 16, 160);
}

void UIRenderer::drawWorld(const std::vector<UIDraw>& list, const Camera& cam,
                           const Mat4& viewProj, int vw, int vh, TextureCache& textures) {
  (void)vw;
  bool started = false;
  for (const UIDraw& d : list) {
    if (!d.worldSpace || !d.canvas || !d.canvas->node()) continue;
    int layer = d.canvas->node()->layer;
    // The range is checked first because shifting by a negative count or by 32 and more is
    // undefined.
    if (layer < 0 || layer > 31 || !((cam.cullingMask >> layer) & 1u)) continue;
    // The program is bound at the first visible draw, so a camera that sees no canvas changes no
    // GL state here.
    if (!started) {
      started = true;
      prog_.use();
      glUniformMatrix4fv(uProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
      glUniform1i(uTex_, 0);
      glBindVertexArray(vao_);
    }
    GLuint tex = 0;
    Mode m = build(d, d.text ? worldRasterPx(d, viewProj, vh) : 0, false, textures, tex);
    if (d.text) backdrop(d);
    submit(d, m, tex);
  }
  if (started) glBindVertexArray(0);
}

}  // namespace eng::gl
