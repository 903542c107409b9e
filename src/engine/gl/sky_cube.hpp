#pragma once
// The sky's gradient and clouds baked into a cube map in the sky's own frame. The camera's
// background then reads one texel per pixel instead of working out the cloud noise; the bake
// is made again only when the cloud cover changes (the sky's rotation turns the lookup).
#include "engine/gl/gl_api.hpp"

#include <string>

#include "engine/gl/program.hpp"

namespace eng::gl {

class SkyCube {
 public:
  SkyCube() = default;
  ~SkyCube();
  SkyCube(const SkyCube&) = delete;
  SkyCube& operator=(const SkyCube&) = delete;

  // Builds the bake shader; false with the driver's message.
  bool init(std::string& error);
  // The cube map for this cloud cover, baked now if the cover changed. Leaves the bound
  // framebuffers, viewport, scissor, depth test, blending and face culling as it found them;
  // unbinds the textures it used.
  GLuint get(float cloudCover);
  int bakes() const { return bakes_; }

  static constexpr int kFaceSize = 512;
  static constexpr float kDefaultCover = 0.45f;  // a sky material without "_CloudCover"

 private:
  void bake(float cloudCover);
  Program program_;
  GLuint cube_ = 0, lattice_ = 0, fbo_ = 0, target_ = 0, vao_ = 0;
  float cover_ = -1.f;
  int bakes_ = 0;
};

}  // namespace eng::gl
