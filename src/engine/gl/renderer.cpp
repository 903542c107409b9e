#include "engine/gl/renderer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <typeinfo>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/camera.hpp"
#include "engine/frustum.hpp"
#include "engine/gl/shaders.hpp"
#include "engine/log.hpp"
#include "engine/ui_events.hpp"
#include "engine/world.hpp"

namespace eng::gl {

namespace {
// A material with a "_WaveHeight" above 0 is a sea (docs/rendering.md).
bool hasWaves(const Material& m) { return m.getFloat("_WaveHeight") > 0.f; }
// The swells' wavenumbers relative to the first; the mesh shader holds the same.
constexpr double kSwellLengths[3] = {1.0, 1.63, 2.7};
}  // namespace

Renderer::Renderer() {
  fogMaterials_[0].name = "Fog";
  fogMaterials_[1].name = "Fog (two-sided)";
  fogMaterials_[1].doubleSided = true;
}

Renderer::~Renderer() {
  if (instanceBlock_) glDeleteBuffers(1, &instanceBlock_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (fxaaTex_) glDeleteTextures(1, &fxaaTex_);
}

bool Renderer::init(std::string& error) {
  // The common builds up front, so a driver that cannot compile them fails here, not mid-frame.
  for (MeshVariant v : {MeshVariant{.lit = true, .fog = true, .dirLights = 1},
                        MeshVariant{.lit = false}})
    if (!programs_.get(v, error)) return false;
  if (!sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error,
                  "#define BAKE 0\n#define SUN 1\n") ||
      !skyNoSun_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error,
                       "#define BAKE 0\n#define SUN 0\n"))
    return false;
  if (!skyCube_.init(error)) return false;
  if (!fxaa_.build("fxaa", shaders::kFullscreenVertex, shaders::kFxaaFragment, error))
    return false;
  if (!shadowCaster_.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error,
                           "#define MAX_COPIES " + std::to_string(kMaxCopies) + "\n"))
    return false;
  shadowCasterViewProj_ = shadowCaster_.loc("u_viewProj");
  if (GLuint block = glGetUniformBlockIndex(shadowCaster_.id(), "Instances"); block != GL_INVALID_INDEX)
    glUniformBlockBinding(shadowCaster_.id(), block, kInstanceBlockBinding);
  if (!ui_.init(error)) return false;
  glGenBuffers(1, &instanceBlock_);
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &blockAlign_);
  GLint most = 0;
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &most);
  if (most < static_cast<GLint>(kMaxCopies * sizeof(InstanceData))) {
    error = "the driver's uniform blocks hold " + std::to_string(most) + " bytes; the mesh " +
            "shader's instance block needs " + std::to_string(kMaxCopies * sizeof(InstanceData));
    return false;
  }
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
    MeshFilter* f = nullptr;  // the node's first, looked up when a renderer needs it
    bool filterFound = false;
    for (auto& c : n->components()) {
      Component* comp = c.get();
      Kind kind = kindOf(*comp);
      if (kind == Kind::Renderer) {
        auto* r = static_cast<MeshRenderer*>(comp);
        r->visible = false;
        if (!r->enabled() || !r->sharedMaterial) continue;
        if (!filterFound) {
          filterFound = true;
          for (auto& o : n->components())
            if (kindOf(*o) == Kind::Filter) {
              f = static_cast<MeshFilter*>(o.get());
              break;
            }
        }
        if (!f || !f->mesh || f->mesh->triangles.empty()) continue;
        const Mat4& m = n->localToWorld();
        Bounds b = transformBounds(f->mesh->bounds, m);
        float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])),
                                glm::length(Vec3(m[2]))});
        items_.push_back(Item{r, &f->mesh, r->sharedMaterial.get(), m, b,
                              glm::length(b.extents()), scale, n->layer,
                              r->castShadows && !r->sharedMaterial->transparent &&
                                  !r->sharedMaterial->unlit && !hasWaves(*r->sharedMaterial)});
      } else if (kind == Kind::Camera) {
        auto* cam = static_cast<Camera*>(comp);
        if (cam->enabled()) cameras_.push_back(cam);
      } else if (kind == Kind::Light) {
        auto* l = static_cast<Light*>(comp);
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

Renderer::Kind Renderer::kindOf(const Component& c) {
  // By the exact type's identity, a pointer comparison: a failed dynamic_cast compares type
  // names as strings, for every component of every node, every frame.
  const std::type_info* t = &typeid(c);
  for (const auto& [type, kind] : kinds_)
    if (type == t) return kind;
  Kind k = dynamic_cast<const MeshRenderer*>(&c) ? Kind::Renderer
           : dynamic_cast<const MeshFilter*>(&c) ? Kind::Filter
           : dynamic_cast<const Camera*>(&c)     ? Kind::Camera
           : dynamic_cast<const Light*>(&c)      ? Kind::Light
                                                 : Kind::Other;
  kinds_.emplace_back(t, k);
  return k;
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
  adaptShadowQuality();
  stats_.shadows = shadowQuality;
  gameTime_ = w.time();
  int W = std::max(1, static_cast<int>(std::lround(w.screenSize.x)));
  int H = std::max(1, static_cast<int>(std::lround(w.screenSize.y)));
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target_));

  collect(w);
  ui_.beginFrame();
  const RenderSettings& rs = settings(w);
  // A new bake reads its faces back, which waits for all drawing queued so far: before any.
  if (rs.skybox) skyCube_.get(rs.skybox->getFloat("_CloudCover", SkyCube::kDefaultCover));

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
  stats_.skyBakes = skyCube_.bakes();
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
  // Where a sky is drawn, every pixel gets either a mesh or the sky: clearing the colour too
  // would only be overwritten.
  if (cam.clearDepthOnly || rs.skybox) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else {
    glClearColor(rs.clearColor.r, rs.clearColor.g, rs.clearColor.b, rs.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  Mat4 viewProj = cam.projection() * cam.view();
  Frustum fr = Frustum::fromMatrix(viewProj);
  Vec3 camPos = cam.node()->position();
  Vec3 camFwd = cam.node()->forward();

  // Pixels a unit spans on screen: at unit distance for a perspective camera.
  bool fogOn = rs.fog && cam.fog;
  float clearUntil = rs.fogEnd - std::max(rs.fogEnd - rs.fogStart, kMinFogRamp);
  View view{camPos, !cam.orthographic,
            cam.orthographic ? vh / (2.f * std::max(cam.orthographicSize, 1e-6f))
                             : vh / (2.f * std::tan(cam.fieldOfView * kDeg2Rad * 0.5f)),
            cam.nearClip};
  std::vector<Drawn> opaque, transparent;
  for (const Item& it : items_) {
    if (it.layer < 0 || it.layer > 31 || !((cam.cullingMask >> it.layer) & 1u) ||
        !fr.intersects(it.bounds)) {
      ++stats_.culled;
      continue;
    }
    if (!it.renderer->visible) shown_.emplace_back(it.renderer);
    it.renderer->visible = true;
    Drawn d = place(it, view);
    d.depth = glm::dot(it.bounds.center() - camPos, camFwd);
    float reach = glm::dot(glm::abs(camFwd), it.bounds.extents());
    d.order = 0.5f * (std::max(d.depth - reach, cam.nearClip) + std::min(d.depth + reach, cam.farClip));
    if (d.mesh != it.mesh) ++stats_.lods;
    if (fogOn) {
      // Wholly on one side of the ramp, the fog is the same on every pixel: none short of
      // where the shader's ramp starts, all of it past its end. An opaque mesh past the end is
      // then the fog colour whatever its material, so all such meshes share one.
      if (d.depth + it.radius <= clearUntil) {
        d.fog = Fog::None;
      } else if (d.depth - it.radius >= rs.fogEnd && !it.material->transparent) {
        d.fog = Fog::Full;
        d.material = &fogMaterials_[it.material->doubleSided ? 1 : 0];
        ++stats_.fogged;
      }
    }
    (it.material->transparent ? transparent : opaque).push_back(d);
  }
  // Within a batch nearest first: the depth test then rejects the hidden pixels of the rows
  // behind before they are shaded.
  std::sort(opaque.begin(), opaque.end(), [](const Drawn& a, const Drawn& b) {
    if (a.material != b.material) return a.material < b.material;
    if (a.fog != b.fog) return a.fog < b.fog;
    if (a.mesh->get() != b.mesh->get()) return a.mesh->get() < b.mesh->get();
    return a.order < b.order;
  });
  // The batches too go nearest first, by their nearest member: a ground or a sea whose centre
  // lies far off then comes after what stands on it, whose pixels it need not shade.
  sortBatchesNearestFirst(opaque);
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const Drawn& a, const Drawn& b) { return a.depth > b.depth; });
  stats_.drawn += static_cast<int>(opaque.size() + transparent.size());

  shadowOn_ = false;
  if (shadowQuality != ShadowQuality::Off && lights_.dirCount > 0 && !opaque.empty()) {
    shadowOn_ = drawShadowMap(cam, static_cast<float>(vw) / static_cast<float>(vh));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
    glViewport(x0, y0, vw, vh);
    glScissor(x0, y0, vw, vh);
  }
  ++cameraPass_;
  pass_ = CameraPass{viewProj, camPos, camFwd, rs.fog && cam.fog, &rs};

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Front faces wind clockwise as seen by the camera (left-handed world).
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawItems(opaque);
  // The sky after the opaque meshes: it only shades the pixels they left at the far plane.
  if (rs.skybox && !cam.clearDepthOnly) {
    drawSky(cam, *rs.skybox, vw, vh);
  }
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawItems(transparent);
  // World-space canvases: behind nearer geometry, over what lies behind them.
  glDisable(GL_CULL_FACE);
  ui_.drawWorld(uiList_, cam, viewProj, vw, vh, textures_);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  if (cam.antiAliasing) applyFxaa(x0, y0, vw, vh, W, H);
}

size_t Renderer::batchEnd(const std::vector<Drawn>& list, size_t first) {
  size_t j = first + 1;
  while (j < list.size() && list[j].material == list[first].material &&
         list[j].fog == list[first].fog &&
         list[j].mesh->get() == list[first].mesh->get())
    ++j;
  return j;
}

void Renderer::sortBatchesNearestFirst(std::vector<Drawn>& list) {
  struct Run {
    size_t first, count;
    float nearest;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < list.size();) {
    size_t j = batchEnd(list, i);
    runs.push_back(Run{i, j - i, list[i].order});
    i = j;
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.nearest < b.nearest; });
  std::vector<Drawn> sorted;
  sorted.reserve(list.size());
  for (const Run& r : runs) {
    auto from = list.begin() + static_cast<std::ptrdiff_t>(r.first);
    sorted.insert(sorted.end(), from, from + static_cast<std::ptrdiff_t>(r.count));
  }
  list.swap(sorted);
}

Renderer::Drawn Renderer::place(const Item& it, const View& view) const {
  float ppu = view.pixelsPerUnit;
  if (view.perspective) {
    // Its nearest point may be closer than the centre: size it there.
    float dist = glm::length(it.bounds.center() - view.position) - it.radius;
    ppu /= std::max(dist, std::max(view.nearClip, 1e-3f));
  }
  Drawn d{&it, it.mesh, it.material, 0.f, Fog::Pixel};
  const Mesh& m = **it.mesh;
  if (lodPixelError <= 0.f) return d;
  for (const Mesh::Lod& l : m.lods) {
    if (!l.mesh || l.mesh->triangles.empty() || l.error * it.maxScale * ppu > lodPixelError) break;
    d.mesh = &l.mesh;
  }
  return d;
}

void Renderer::prepareBatches(const std::vector<Drawn>& list) {
  // Every batch's mesh first, with copies enough for its instances: a mesh that a later batch
  // needs more copies of is uploaded again, which the earlier batch's draws must see.
  batches_.clear();
  for (size_t i = 0; i < list.size();) {
    size_t j = batchEnd(list, i);
    batches_.push_back(Batch{i, j, &meshes_.get(*list[i].mesh, static_cast<int>(j - i))});
    i = j;
  }
  // Then the instance rows, each draw's own at an offset the driver can bind, and one whole
  // block past the last one's start, which a bound block must have behind it.
  const size_t align = std::max<size_t>(blockAlign_ / sizeof(float), 1);
  constexpr size_t kEntry = sizeof(InstanceData) / sizeof(float);
  blockData_.clear();
  draws_.clear();
  for (size_t b = 0; b < batches_.size(); ++b) {
    const Batch& bt = batches_[b];
    size_t per = static_cast<size_t>(std::max(bt.mesh->copies, 1));
    for (size_t k = bt.first; k < bt.end; k += per) {
      size_t n = std::min(per, bt.end - k);
      size_t at = (blockData_.size() + align - 1) / align * align;
      blockData_.resize(at + n * kEntry, 0.f);
      for (size_t e = 0; e < n; ++e) {
        const Mat4& m = list[k + e].item->model;
        float* rows = &blockData_[at + e * kEntry];
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 4; ++c) rows[r * 4 + c] = m[c][r];
      }
      draws_.push_back(Draw{b, at * sizeof(float), static_cast<GLsizei>(n)});
    }
  }
  constexpr size_t kBlockBytes = kMaxCopies * sizeof(InstanceData);
  blockData_.resize(draws_.back().offset / sizeof(float) + kBlockBytes / sizeof(float), 0.f);
  glBindBuffer(GL_UNIFORM_BUFFER, instanceBlock_);
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(blockData_.size() * sizeof(float)),
               blockData_.data(), GL_STREAM_DRAW);

}

void Renderer::drawItems(const std::vector<Drawn>& list) {
  if (list.empty()) return;
  prepareBatches(list);
  constexpr size_t kBlockBytes = kMaxCopies * sizeof(InstanceData);
  const Material* curMat = nullptr;
  MeshProgram* cur = nullptr;
  int cull = -1;
  size_t drawn = 0;
  for (size_t b = 0; b < batches_.size(); ++b) {
    const Batch& bt = batches_[b];
    const Drawn& head = list[bt.first];
    const Material& mat = *head.material;
    GLuint tex = mat.texture.empty() ? 0 : textures_.get(mat.texture);
    const GpuMesh& g = *bt.mesh;
    size_t firstDraw = drawn;
    while (drawn < draws_.size() && draws_[drawn].batch == b) ++drawn;
    // The gentle triangles, then the others, each by its own build.
    MeshProgram* lastProg = nullptr;
    for (int part = 0; part < 2; ++part) {
      if (g.part(part, 1).count == 0) continue;
      MeshProgram* prog = program(mat, tex != 0, g, head.fog, part);
      if (!prog) continue;
      lastProg = prog;
      if (prog != cur) {
        cur = prog;
        curMat = nullptr;
        prog->program.use();
        if (prog->cameraPass != cameraPass_) setCameraUniforms(*prog);
      }
      if (&mat != curMat) {
        curMat = &mat;
        glUniform4f(prog->u.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        glUniform3f(prog->u.emission, mat.emission.r, mat.emission.g, mat.emission.b);
        if (prog->u.waves >= 0) setWaveUniforms(*prog, mat);
        if (prog->u.grain >= 0)
          glUniform2f(prog->u.grain, mat.getFloat("_Grain"), mat.getFloat("_GrainScale", 500.f));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        int wantCull = mat.doubleSided ? 0 : 1;
        if (wantCull != cull) {
          cull = wantCull;
          if (cull) glEnable(GL_CULL_FACE);
          else glDisable(GL_CULL_FACE);
        }
      }
      glBindVertexArray(g.vao);
      for (size_t d = firstDraw; d < drawn; ++d) {
        glBindBufferRange(GL_UNIFORM_BUFFER, kInstanceBlockBinding, instanceBlock_,
                          static_cast<GLintptr>(draws_[d].offset), kBlockBytes);
        GpuMesh::Range r = g.part(part, draws_[d].count);
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(r.first) * sizeof(uint32_t)));
        ++stats_.draws;
      }
    }
    if (!lastProg) continue;
    ++stats_.batches;
    size_t count = bt.end - bt.first;
    if (lastProg->vertexLight) stats_.vertexLit += static_cast<int>(count);
    int64_t triangles = static_cast<int64_t>(g.indexCount / 3) * static_cast<int64_t>(count);
    stats_.triangles += triangles;
    // Hand the driver what is recorded so far: a software rasteriser then draws it while the
    // rest of the frame is still being set up, instead of idling until the frame ends.
    sinceFlush_ += triangles;
    if (sinceFlush_ >= kFlushTriangles) {
      glFlush();
      sinceFlush_ = 0;
      ++stats_.flushes;
    }
  }
  glBindVertexArray(0);
}

bool Renderer::drawShadowMap(const Camera& cam, float aspect) {
  int size = shadowQuality == ShadowQuality::High ? 2048 : 1024;
  std::string error;
  if (shadowFailed_) return false;
  if (!shadowMap_.ensure(size, error)) {
    logError("render: " + error + "; drawing without shadows");
    shadowFailed_ = true;
    return false;
  }
  const Node& n = *cam.node();
  Vec3 pos = n.position(), fwd = n.forward(), right = n.right(), up = n.up();
  if (cam.aspectOverride > 0) aspect = cam.aspectOverride;
  float nearD = cam.nearClip, farD = std::min(cam.farClip, shadowDistance);
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    float d = i < 4 ? nearD : farD;
    float hh = cam.orthographic ? cam.orthographicSize : d * std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    float hw = hh * aspect;
    corners[i] = pos + fwd * d + right * (i & 1 ? hw : -hw) + up * (i & 2 ? hh : -hh);
  }
  // No shadow falls outside the casters' footprint along the light: the map is cut to it.
  Bounds all;
  bool any = false;
  for (const Item& it : items_)
    if (it.casts) {
      if (any) all.encapsulate(it.bounds);
      else all = it.bounds;
      any = true;
    }
  if (!any) return false;
  ShadowFit fit = fitShadow(corners, -lights_.sunDir, size, 60.f, &all);
  if (fit.empty) return false;
  Frustum fr = Frustum::fromMatrix(fit.viewProj);
  std::vector<Drawn> casters;
  for (const Item& it : items_)
    if (it.casts && fr.intersects(it.bounds))
      casters.push_back(Drawn{&it, it.mesh, nullptr, 0.f, Fog::Pixel});
  std::stable_sort(casters.begin(), casters.end(),
                   [](const Drawn& a, const Drawn& b) { return a.mesh->get() < b.mesh->get(); });
  stats_.shadowCasters = static_cast<int>(casters.size());
  // The map from before still holds when it was fitted the same and every caster in it is
  // the same mesh, unedited, where it was: a still view of a still level draws it once.
  bool same = shadowKeptSize_ == size && fit.viewProj == shadowFit_.viewProj &&
              casters.size() == shadowKeys_.size();
  for (size_t i = 0; same && i < casters.size(); ++i) {
    const CasterKey& k = shadowKeys_[i];
    const std::shared_ptr<Mesh>& m = *casters[i].mesh;
    // A kept weak pointer shares its owner with a live mesh only if it is that very mesh.
    same = !k.mesh.owner_before(m) && !m.owner_before(k.mesh) && k.version == m->version &&
           k.model == casters[i].item->model;
  }
  if (!same) {
    shadowFit_ = fit;
    shadowKeys_.clear();
    for (const Drawn& c : casters)
      shadowKeys_.push_back(CasterKey{*c.mesh, (*c.mesh)->version, c.item->model});
    shadowKeptSize_ = size;
    ++stats_.shadowMapDraws;
    drawCasters(casters);
  }
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowMap_.texture());
  glActiveTexture(GL_TEXTURE0);
  return true;
}

void Renderer::drawCasters(const std::vector<Drawn>& casters) {
  shadowMap_.begin();
  if (!casters.empty()) {
    prepareBatches(casters);
    shadowCaster_.use();
    glUniformMatrix4fv(shadowCasterViewProj_, 1, GL_FALSE, glm::value_ptr(shadowFit_.viewProj));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both faces: sheets and open shells cast too. The slope offset keeps lit faces off their
    // own depth.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    constexpr size_t kBlockBytes = kMaxCopies * sizeof(InstanceData);
    for (const Draw& d : draws_) {
      const GpuMesh& g = *batches_[d.batch].mesh;
      glBindVertexArray(g.vao);
      glBindBufferRange(GL_UNIFORM_BUFFER, kInstanceBlockBinding, instanceBlock_,
                        static_cast<GLintptr>(d.offset), kBlockBytes);
      for (int part = 0; part < 2; ++part) {
        GpuMesh::Range r = g.part(part, d.count);
        if (r.count == 0) continue;
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(r.first) * sizeof(uint32_t)));
        ++stats_.draws;
      }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
  }
}

void Renderer::adaptShadowQuality() {
  double now = std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch()).count();
  double frame = lastFrameAt_ > 0 ? now - lastFrameAt_ : 0;
  lastFrameAt_ = now;
  if (!adaptShadows || shadowQuality == ShadowQuality::Off || frame <= 0 || frame > 1000) return;
  slowSum_ += frame;
  if (++slowFrames_ < 60) return;
  double mean = slowSum_ / slowFrames_;
  slowSum_ = 0;
  slowFrames_ = 0;
  if (mean <= frameBudgetMs) return;
  shadowQuality = shadowQuality == ShadowQuality::High ? ShadowQuality::Low : ShadowQuality::Off;
  logInfo("render: frames took " + std::to_string(static_cast<int>(std::lround(mean))) +
          " ms on average; shadows now " + (shadowQuality == ShadowQuality::Low ? "low" : "off"));
}

void Renderer::setWaveUniforms(MeshProgram& p, const Material& mat) const {
  constexpr double kTurn = 6.283185307179586;
  double k = kTurn / std::max(mat.getFloat("_WaveLength", 8.f), 0.1f);
  double speed = mat.getFloat("_WaveSpeed", 1.2f);
  // Each swell's phase in double, modulo a turn, so hours of play keep float precision.
  float phase[3];
  for (int i = 0; i < 3; ++i) {
    double rel = kSwellLengths[i];  // the swell's wavenumber relative to the first
    phase[i] = static_cast<float>(std::fmod(gameTime_ * speed * k * std::sqrt(rel), kTurn));
  }
  glUniform4f(p.u.waves, mat.getFloat("_WaveHeight"), static_cast<float>(k), 0.f, 0.f);
  glUniform3fv(p.u.wavePhase, 1, phase);
}

MeshProgram* Renderer::program(const Material& mat, bool textured, const GpuMesh& mesh,
                               Fog fog, int part) {
  MeshVariant v;
  if (fog == Fog::Full) {
    v.lit = false;
    v.fogged = true;
  } else {
    v.textured = textured;
    v.vertexColors = mesh.colored;
    v.lit = !mat.unlit;
    v.fog = pass_.fog && fog == Fog::Pixel;
    v.twoSided = mat.doubleSided;
    v.dirLights = v.lit ? lights_.dirCount : 0;
    v.pointLights = v.lit ? lights_.pointCount : 0;
    v.waves = hasWaves(mat);
    v.grain = mat.getFloat("_Grain") > 0.f;
    // Sun and sky light is the same all over a flat face, so a faceted mesh's vertices give
    // each pixel's exactly, and where corner normals barely differ (a gentle slope, a swell
    // a few cells long) their light blended is within a step of it; a lamp's is not.
    v.vertexLight = v.lit && v.pointLights == 0 && (part == 0 || v.waves);
    v.smoothLight = v.vertexLight && (!mesh.faceted || v.waves);
    v.emissive = mat.emission.r + mat.emission.g + mat.emission.b > 0.f;
    v.shadow = shadowOn_ && v.lit && v.dirLights > 0 ? static_cast<int>(shadowQuality) : 0;
  }
  std::string error;
  MeshProgram* p = programs_.get(v, error);
  if (!error.empty()) logError("render: " + error + "; meshes drawn with it are skipped");
  return p;
}

void Renderer::setCameraUniforms(MeshProgram& p) {
  p.cameraPass = cameraPass_;
  const RenderSettings& rs = *pass_.settings;
  glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(pass_.viewProj));
  glUniform3f(p.u.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform2f(p.u.fogRange, rs.fogEnd, 1.f / std::max(rs.fogEnd - rs.fogStart, kMinFogRamp));
  const Vec3& f = pass_.cameraForward;
  glUniform4f(p.u.fogPlane, f.x, f.y, f.z, -glm::dot(f, pass_.cameraPos));
  glUniform3f(p.u.ambient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
  glUniform1i(p.u.tex, 0);
  if (shadowOn_) {
    glUniformMatrix4fv(p.u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowFit_.lookup));
    glUniform1i(p.u.shadowMap, kShadowUnit);
    // Filter taps a texel apart; the depth bias grows with how much ground a texel covers.
    glUniform2f(p.u.shadowTexel, 1.f / static_cast<float>(shadowMap_.size()),
                (0.03f + 2.f * shadowFit_.texelWorld) * shadowFit_.depthPerMetre);
  }
  if (lights_.dirCount) {
    glUniform3fv(p.u.dirDir, lights_.dirCount, lights_.dirDir);
    glUniform3fv(p.u.dirColor, lights_.dirCount, lights_.dirColor);
  }
  if (lights_.pointCount) {
    glUniform4fv(p.u.pointPosRange, lights_.pointCount, lights_.pointPosRange);
    glUniform3fv(p.u.pointColor, lights_.pointCount, lights_.pointColor);
  }
}

void Renderer::drawSky(const Camera& cam, const Material& sky, int w, int h) {
  float aspect = cam.aspectOverride > 0 ? cam.aspectOverride : static_cast<float>(w) / h;
  // An orthographic camera still sees the sky through a normal lens.
  float fov = cam.orthographic ? 60.f : cam.fieldOfView;
  Mat4 proj = glm::perspectiveLH_NO(fov * kDeg2Rad, aspect, 0.1f, 10.f);
  Mat4 rotView = Mat4(glm::mat3(cam.view()));
  Mat4 inv = glm::inverse(proj * rotView);
  float rot = sky.getFloat("_Rotation", 0.f);
  GLuint cube = skyCube_.get(sky.getFloat("_CloudCover", SkyCube::kDefaultCover));
  glm::mat3 skyRot = glm::mat3(glm::rotate(Mat4(1.f), rot * kDeg2Rad, Vec3(0, 1, 0)));

  Vec3 sunDir = glm::normalize(lights_.sunDir);
  Vec3 sc = glm::min(lights_.sunColor, Vec3(1.5f));
  float exposure = sky.getFloat("_Exposure", 1.f);
  float sunSize = std::max(sky.getFloat("_SunSize", 0.0015f), 1e-5f);
  float tint = std::max({sky.color.r, sky.color.g, sky.color.b});
  float t = std::tan(fov * kDeg2Rad * 0.5f);
  float halfView = std::atan(t * std::sqrt(aspect * aspect + 1.f));  // to a corner
  bool sun = sunReaches(sunDir, cam.node()->forward(), halfView,
                        std::max({sc.x, sc.y, sc.z}) * tint * exposure, sunSize);
  Program& prog = sun ? sky_ : skyNoSun_;
  if (sun) ++stats_.skySun;

  // Drawn at the far plane: LEQUAL passes only where the depth is still the cleared 1.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  prog.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  glUniform1i(prog.loc("u_sky"), 0);
  // Turned into the sky's frame here, once, rather than on every pixel.
  Mat4 toSky = Mat4(skyRot) * inv;
  glUniformMatrix4fv(prog.loc("u_invViewProj"), 1, GL_FALSE, glm::value_ptr(toSky));
  Vec3 sd = skyRot * sunDir;
  glUniform3f(prog.loc("u_sunDir"), sd.x, sd.y, sd.z);
  glUniform3f(prog.loc("u_sunColor"), sc.x, sc.y, sc.z);
  glUniform4f(prog.loc("u_tint"), sky.color.r, sky.color.g, sky.color.b, sky.color.a);
  glUniform1f(prog.loc("u_exposure"), exposure);
  glUniform1f(prog.loc("u_sunSize"), sunSize);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glDepthMask(GL_TRUE);
}

bool Renderer::sunReaches(Vec3 sunDir, Vec3 forward, float halfView, float brightness,
                          float sunSize) {
  // The glow, 0.25 s^12 + 0.5 s^200 of the sun's colour at s = cos(angle to the sun), is at
  // most 0.75 s^12 of it; below half a step of an 8-bit channel it cannot show. The disc
  // needs s > 1 - sunSize.
  float least = 0.5f / 255.f;
  if (0.75f * brightness <= least) return false;
  float glowEnds = std::pow(least / (0.75f * brightness), 1.f / 12.f);
  float reach = std::min(glowEnds, 1.f - sunSize);
  float toSun = std::acos(std::clamp(glm::dot(glm::normalize(forward), sunDir), -1.f, 1.f));
  float nearest = std::max(toSun - halfView, 0.f);  // the view's direction nearest the sun
  return std::cos(nearest) >= reach;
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
  glUniform4i(fxaa_.loc("u_clampTexel"), x, y, x + w - 1, y + h - 1);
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
    GLint screenTarget = target_;
    target_ = static_cast<GLint>(fbo);  // a shadow pass comes back to this target
    drawCamera(w, cam, settings(w), width, height);
    target_ = screenTarget;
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
