#include "engine/gl/renderer.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/camera.hpp"
#include "engine/frustum.hpp"
#include "engine/gl/shaders.hpp"
#include "engine/ui_events.hpp"
#include "engine/world.hpp"

namespace eng::gl {

Renderer::Renderer() = default;

Renderer::~Renderer() {
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (fxaaTex_) glDeleteTextures(1, &fxaaTex_);
}

bool Renderer::init(std::string& error) {
  if (!mesh_.build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
  if (!sky_.build("sky", shaders::kFullscreenVertex, shaders::kSkyFragment, error)) return false;
  if (!fxaa_.build("fxaa", shaders::kFullscreenVertex, shaders::kFxaaFragment, error))
    return false;
  if (!ui_.init(error)) return false;
  u_.viewProj = mesh_.loc("u_viewProj");
  u_.color = mesh_.loc("u_color");
  u_.useTex = mesh_.loc("u_useTex");
  u_.tex = mesh_.loc("u_tex");
  u_.unlit = mesh_.loc("u_unlit");
  u_.fog = mesh_.loc("u_fog");
  u_.fogColor = mesh_.loc("u_fogColor");
  u_.fogRange = mesh_.loc("u_fogRange");
  u_.cameraPos = mesh_.loc("u_cameraPos");
  u_.ambient = mesh_.loc("u_ambient");
  u_.dirCount = mesh_.loc("u_dirCount");
  u_.dirDir = mesh_.loc("u_dirDir");
  u_.dirColor = mesh_.loc("u_dirColor");
  u_.pointCount = mesh_.loc("u_pointCount");
  u_.pointPosRange = mesh_.loc("u_pointPosRange");
  u_.pointColor = mesh_.loc("u_pointColor");
  glGenBuffers(1, &instanceBuffer_);
  glGenVertexArrays(1, &emptyVao_);
  ready_ = true;
  return true;
}

// --- gathering the scene ---

void Renderer::collect(World& w) {
  items_.clear();
  cameras_.clear();
  // Renderers that left the scene or went inactive are no longer visible either.
  for (auto& r : shown_)
    if (r) r->visible = false;
  shown_.clear();
  lights_ = Lights{};
  auto visit = [&](auto& self, Node* n) -> void {
    if (!n->activeInHierarchy()) return;
    for (auto& c : n->components()) {
      Component* comp = c.get();
      if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
        r->visible = false;
        if (!r->enabled() || !r->sharedMaterial) continue;
        auto* f = n->get<MeshFilter>();
        if (!f || !f->mesh || f->mesh->triangles.empty()) continue;
        const Mat4& m = n->localToWorld();
        items_.push_back(Item{r, &f->mesh, r->sharedMaterial.get(), m,
                              transformBounds(f->mesh->bounds, m), n->layer});
      } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
        if (cam->enabled()) cameras_.push_back(cam);
      } else if (auto* l = dynamic_cast<Light*>(comp)) {
        if (!l->enabled() || l->intensity <= 0) continue;
        Vec3 col = Vec3(l->color) * l->intensity;
        if (l->kind == Light::Kind::Directional && lights_.dirCount < shaders::kMaxDirLights) {
          Vec3 d = n->forward();
          int i = lights_.dirCount++;
          for (int k = 0; k < 3; ++k) {
            lights_.dirDir[i * 3 + k] = d[k];
            lights_.dirColor[i * 3 + k] = col[k];
          }
          if (i == 0) {
            lights_.sunDir = -d;
            lights_.sunColor = col;
          }
        } else if (l->kind == Light::Kind::Point && lights_.pointCount < shaders::kMaxPointLights) {
          Vec3 p = n->position();
          int i = lights_.pointCount++;
          for (int k = 0; k < 3; ++k) {
            lights_.pointPosRange[i * 4 + k] = p[k];
            lights_.pointColor[i * 3 + k] = col[k];
          }
          lights_.pointPosRange[i * 4 + 3] = std::max(l->range, 1e-3f);
        }
      }
    }
    for (auto& ch : n->children()) self(self, ch.get());
  };
  for (Node* r : w.roots()) visit(visit, r);
  std::stable_sort(cameras_.begin(), cameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  uiList_.clear();
  if (auto* ev = w.service<UIEvents>()) uiList_ = buildUIDrawList(*ev);
}

const RenderSettings& Renderer::settings(World& w) {
  if (const RenderSettings* rs = w.service<RenderSettings>()) return *rs;
  if (!fallbackSettings_) fallbackSettings_ = std::make_unique<RenderSettings>(w);
  return *fallbackSettings_;
}

// --- the frame ---

void Renderer::render(World& w) {
  stats_ = RenderStats{};
  if (!ready_) return;
  int W = std::max(1, static_cast<int>(std::lround(w.screenSize.x)));
  int H = std::max(1, static_cast<int>(std::lround(w.screenSize.y)));
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target_));

  collect(w);
  ui_.beginFrame();
  const RenderSettings& rs = settings(w);

  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, W, H);
  if (cameras_.empty()) {
    // Nothing looks at the scene: a defined black frame rather than last frame's leftovers.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_SCISSOR_TEST);
  for (Camera* cam : cameras_) drawCamera(w, *cam, rs, W, H);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, W, H);

  // Screen-space canvases over every camera, by sorting order (the draw list's order).
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  ui_.drawScreen(uiList_, W, H, textures_);
  stats_.uiItems = ui_.itemsDrawn();
  if (uiPass) uiPass(w);
  glBindVertexArray(0);
  glUseProgram(0);
  meshes_.collect();
  stats_.meshUploads = meshes_.uploads();
}

void Renderer::drawCamera(World& w, Camera& cam, const RenderSettings& rs, int W, int H) {
  (void)w;
  Rect pr = cam.pixelRect();
  int x0 = std::clamp(static_cast<int>(std::lround(pr.x)), 0, W);
  int y0 = std::clamp(static_cast<int>(std::lround(pr.y)), 0, H);
  int x1 = std::clamp(static_cast<int>(std::lround(pr.x + pr.w)), 0, W);
  int y1 = std::clamp(static_cast<int>(std::lround(pr.y + pr.h)), 0, H);
  if (x1 <= x0 || y1 <= y0) return;
  ++stats_.cameras;
  int vw = x1 - x0, vh = y1 - y0;
  glViewport(x0, y0, vw, vh);
  glScissor(x0, y0, vw, vh);
  glDepthMask(GL_TRUE);
  if (cam.clearDepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else {
    glClearColor(rs.clearColor.r, rs.clearColor.g, rs.clearColor.b, rs.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (rs.skybox) drawSky(cam, *rs.skybox, vw, vh);
  }

  Mat4 viewProj = cam.projection() * cam.view();
  Frustum fr = Frustum::fromMatrix(viewProj);
  Vec3 camPos = cam.node()->position();
  Vec3 camFwd = cam.node()->forward();

  std::vector<const Item*> opaque, transparent;
  for (const Item& it : items_) {
    if (it.layer < 0 || it.layer > 31 || !((cam.cullingMask >> it.layer) & 1u) ||
        !fr.intersects(it.bounds)) {
      ++stats_.culled;
      continue;
    }
    if (!it.renderer->visible) shown_.emplace_back(it.renderer);
    it.renderer->visible = true;
    (it.material->transparent ? transparent : opaque).push_back(&it);
  }
  std::sort(opaque.begin(), opaque.end(), [](const Item* a, const Item* b) {
    if (a->material->doubleSided != b->material->doubleSided) return b->material->doubleSided;
    if (a->material != b->material) return a->material < b->material;
    return a->mesh->get() < b->mesh->get();
  });
  std::stable_sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
    return glm::dot(a->bounds.center() - camPos, camFwd) >
           glm::dot(b->bounds.center() - camPos, camFwd);
  });
  stats_.drawn += static_cast<int>(opaque.size() + transparent.size());

  mesh_.use();
  glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  bool fog = rs.fog && cam.fog;
  glUniform1i(u_.fog, fog ? 1 : 0);
  glUniform3f(u_.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform2f(u_.fogRange, rs.fogStart, rs.fogEnd);
  glUniform3f(u_.cameraPos, camPos.x, camPos.y, camPos.z);
  glUniform3f(u_.ambient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
  glUniform1i(u_.dirCount, lights_.dirCount);
  glUniform1i(u_.pointCount, lights_.pointCount);
  glUniform1i(u_.tex, 0);
  if (lights_.dirCount) {
    glUniform3fv(u_.dirDir, lights_.dirCount, lights_.dirDir);
    glUniform3fv(u_.dirColor, lights_.dirCount, lights_.dirColor);
  }
  if (lights_.pointCount) {
    glUniform4fv(u_.pointPosRange, lights_.pointCount, lights_.pointPosRange);
    glUniform3fv(u_.pointColor, lights_.pointCount, lights_.pointColor);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Front faces wind clockwise as seen by the camera (left-handed world).
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawItems(opaque, false);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawItems(transparent, true);
  // World-space canvases: behind nearer geometry, over what lies behind them.
  glDisable(GL_CULL_FACE);
  ui_.drawWorld(uiList_, cam, viewProj, vw, vh, textures_);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  if (cam.antiAliasing) applyFxaa(x0, y0, vw, vh, W, H);
}

void Renderer::drawItems(const std::vector<const Item*>& list, bool transparent) {
  if (list.empty()) return;
  (void)transparent;
  instances_.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const Mat4& m = list[i]->model;
    glm::mat3 nm(m);
    float det = glm::determinant(nm);
    nm = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(nm)) : nm;
    std::copy_n(glm::value_ptr(m), 16, instances_[i].model);
    std::copy_n(glm::value_ptr(nm), 9, instances_[i].normal);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData)),
               instances_.data(), GL_STREAM_DRAW);

  const Material* curMat = nullptr;
  int cull = -1;
  for (size_t i = 0; i < list.size();) {
    const Item& first = *list[i];
    size_t j = i + 1;
    while (j < list.size() && list[j]->material == first.material &&
           list[j]->mesh->get() == first.mesh->get())
      ++j;
    const Material& mat = *first.material;
    if (&mat != curMat) {
      curMat = &mat;
      glUniform4f(u_.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      glUniform1i(u_.unlit, mat.unlit ? 1 : 0);
      GLuint tex = mat.texture.empty() ? 0 : textures_.get(mat.texture);
      glUniform1i(u_.useTex, tex ? 1 : 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex);
      int wantCull = mat.doubleSided ? 0 : 1;
      if (wantCull != cull) {
        cull = wantCull;
        if (cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
      }
    }
    const GpuMesh& g = meshes_.get(*first.mesh, instanceBuffer_);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    setInstanceAttributes(i);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(j - i));
    ++stats_.batches;
    i = j;
  }
  glBindVertexArray(0);
}

void Renderer::drawSky(const Camera& cam, const Material& sky, int w, int h) {
  float aspect = cam.aspectOverride > 0 ? cam.aspectOverride : static_cast<float>(w) / h;
  // An orthographic camera still sees the sky through a normal lens.
  float fov = cam.orthographic ? 60.f : cam.fieldOfView;
  Mat4 proj = glm::perspectiveLH_NO(fov * kDeg2Rad, aspect, 0.1f, 10.f);
  Mat4 rotView = Mat4(glm::mat3(cam.view()));
  Mat4 inv = glm::inverse(proj * rotView);
  float rot = sky.getFloat("_Rotation", 0.f);
  glm::mat3 skyRot = glm::mat3(glm::rotate(Mat4(1.f), rot * kDeg2Rad, Vec3(0, 1, 0)));

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  sky_.use();
  glUniformMatrix4fv(sky_.loc("u_invViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniformMatrix3fv(sky_.loc("u_skyRot"), 1, GL_FALSE, glm::value_ptr(skyRot));
  Vec3 sd = glm::normalize(lights_.sunDir);
  glUniform3f(sky_.loc("u_sunDir"), sd.x, sd.y, sd.z);
  Vec3 sc = glm::min(lights_.sunColor, Vec3(1.5f));
  glUniform3f(sky_.loc("u_sunColor"), sc.x, sc.y, sc.z);
  glUniform4f(sky_.loc("u_tint"), sky.color.r, sky.color.g, sky.color.b, sky.color.a);
  glUniform1f(sky_.loc("u_exposure"), sky.getFloat("_Exposure", 1.f));
  glUniform1f(sky_.loc("u_cloudCover"), sky.getFloat("_CloudCover", 0.45f));
  glUniform1f(sky_.loc("u_sunSize"), std::max(sky.getFloat("_SunSize", 0.0015f), 1e-5f));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

void Renderer::applyFxaa(int x, int y, int w, int h, int W, int H) {
  if (!fxaaTex_ || fxaaW_ != W || fxaaH_ != H) {
    if (!fxaaTex_) glGenTextures(1, &fxaaTex_);
    glBindTexture(GL_TEXTURE_2D, fxaaTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    fxaaW_ = W;
    fxaaH_ = H;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, fxaaTex_);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  fxaa_.use();
  glUniform1i(fxaa_.loc("u_tex"), 0);
  glUniform2f(fxaa_.loc("u_texel"), 1.f / W, 1.f / H);
  glUniform4f(fxaa_.loc("u_clamp"), (x + 0.5f) / W, (y + 0.5f) / H, (x + w - 0.5f) / W,
              (y + h - 0.5f) / H);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthMask(GL_TRUE);
}

bool Renderer::renderCameraToPixels(World& w, Camera& cam, int width, int height,
                                    std::vector<unsigned char>& rgba, std::string& error) {
  if (!ready_) {
    error = "the renderer is not initialised";
    return false;
  }
  if (width <= 0 || height <= 0) {
    error = "an offscreen target needs a positive size";
    return false;
  }
  GLint prevDraw = 0, prevRead = 0;
  GLint prevViewport[4];
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
  glGetIntegerv(GL_VIEWPORT, prevViewport);
  GLboolean prevScissor = glIsEnabled(GL_SCISSOR_TEST);

  GLuint fbo = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!ok) {
    error = "the driver cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
            " offscreen target with depth";
  } else {
    // The camera's viewport and aspect follow the target while it renders.
    Vec2 screen = w.screenSize;
    w.screenSize = Vec2(static_cast<float>(width), static_cast<float>(height));
    collect(w);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    drawCamera(w, cam, settings(w), width, height);
    glDisable(GL_SCISSOR_TEST);
    rgba = readPixels(0, 0, width, height);
    w.screenSize = screen;
    // Drawing laid the screen canvases out for the target; put them back for the screen.
    if (auto* ev = w.service<UIEvents>())
      for (Canvas* c : ev->canvases()) c->layout();
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
  glViewport(prevViewport[0], prevViewport[1], prevViewport[2], prevViewport[3]);
  if (prevScissor) glEnable(GL_SCISSOR_TEST);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glBindVertexArray(0);
  glUseProgram(0);
  return ok;
}

std::vector<unsigned char> readPixels(int x, int y, int w, int h) {
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

}  // namespace eng::gl
