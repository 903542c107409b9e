#pragma once
// The sun's shadow map: a depth picture of the shadow casters seen along the sun, fitted each
// frame around the part of the camera's view the shadows reach, and sampled by the mesh builds
// with depth comparison and a few filtered taps, so the edges come out soft.
#include "engine/gl/gl_api.hpp"

#include <string>

#include "engine/math.hpp"
#include "engine/mesh.hpp"

namespace eng::gl {

enum class ShadowQuality { Off = 0, Low = 1, High = 2 };

// Light-space fit of one camera's view: what the depth pass draws with and what receivers
// compare against. Pure maths, so tests can check it without a context.
struct ShadowFit {
  Mat4 viewProj{1.f};  // world to the map's clip space
  Mat4 lookup{1.f};    // world to the map's texture space: x, y in [0, 1] and depth in [0, 1]
  float texelWorld = 0.f;  // how much ground one texel covers
  float depthPerMetre = 0.f;  // the map's depth units in a metre along the light
  bool empty = false;  // no caster's footprint meets the view: nothing is in shadow
};
// `corners` are the 8 corners of the camera's view cut at the shadows' reach; `sunDir` is the
// way the light shines. The box is squared and its corner snapped to whole texels, so a camera
// that turns or moves does not make the edges crawl; `casterReach` extends it toward the sun so
// casters outside the view still cast into it. `casters`, when given, bounds every caster: no
// shadow falls outside their footprint along the light, so the box is cut to it, which gives a
// small level finer texels and a fit that stays put while the camera moves over it.
ShadowFit fitShadow(const Vec3 corners[8], Vec3 sunDir, int size, float casterReach,
                    const Bounds* casters = nullptr);

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  // A depth target of size x size; false with the driver's complaint when it cannot be made.
  bool ensure(int size, std::string& error);
  // Binds the target for the depth pass, cleared, its outermost texels kept at the far depth
  // (samples past the map's edge read them and come out lit).
  void begin();
  GLuint texture() const { return tex_; }
  int size() const { return size_; }

 private:
  GLuint fbo_ = 0, tex_ = 0;
  int size_ = 0;
};

}  // namespace eng::gl
