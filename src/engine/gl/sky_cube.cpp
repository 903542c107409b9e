#include "engine/gl/sky_cube.hpp"

#include <string>
#include <vector>

#include "engine/gl/shaders.hpp"
#include "engine/gl/sky_noise.hpp"
#include "engine/log.hpp"

namespace eng::gl {

namespace {
// Per face, the direction a texel stands for as columns for (sc, tc, 1), sc and tc in -1..1
// across the face: the cube map layout OpenGL samples by.
constexpr float kFaces[6][9] = {
    {0, 0, -1, 0, -1, 0, 1, 0, 0},   // +X
    {0, 0, 1, 0, -1, 0, -1, 0, 0},   // -X
    {1, 0, 0, 0, 0, 1, 0, 1, 0},     // +Y
    {1, 0, 0, 0, 0, -1, 0, -1, 0},   // -Y
    {1, 0, 0, 0, -1, 0, 0, 0, 1},    // +Z
    {-1, 0, 0, 0, -1, 0, 0, 0, -1},  // -Z
};
}  // namespace

SkyCube::~SkyCube() {
  if (cube_) glDeleteTextures(1, &cube_);
  if (lattice_) glDeleteTextures(1, &lattice_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (target_) glDeleteRenderbuffers(1, &target_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool SkyCube::init(std::string& error) {
  return program_.build("sky bake", shaders::kSkyVertex, shaders::kSkyFragment, error,
                        "#define BAKE 1\n");
}

GLuint SkyCube::get(float cloudCover) {
  if (!cube_ || cloudCover != cover_) bake(cloudCover);
  return cube_;
}

void SkyCube::bake(float cloudCover) {
  ++bakes_;
  cover_ = cloudCover;
  if (!cube_) {
    lattice_ = makeSkyLatticeTexture();
    glGenVertexArrays(1, &vao_);
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &target_);
    glBindRenderbuffer(GL_RENDERBUFFER, target_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB10_A2, kFaceSize, kFaceSize);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenTextures(1, &cube_);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
    // Ten bits a channel: the gradient is quantised once more on screen, and must not band.
    for (int f = 0; f < 6; ++f)
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGB10_A2, kFaceSize, kFaceSize, 0,
                   GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
      glTexParameteri(GL_TEXTURE_CUBE_MAP, w, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    // Filtering across face edges (always so on OpenGL ES).
#ifdef GL_TEXTURE_CUBE_MAP_SEAMLESS
    if (desktopGl()) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
#endif
  }
  GLint prevDraw = 0, prevRead = 0, viewport[4];
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
  GLboolean blend = glIsEnabled(GL_BLEND);
  GLboolean cull = glIsEnabled(GL_CULL_FACE);

  // Each face is drawn into a scratch target, read back and handed to the cube map as pixels:
  // the software driver flushes and waits the whole frame whenever it samples a texture that
  // was ever drawn into.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target_);
  bool ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!ready)
    logError("sky: the driver cannot draw into a " + std::to_string(kFaceSize) +
             " px 10-bit target; the sky stays dark");
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, kFaceSize, kFaceSize);
  program_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, lattice_);
  glUniform1i(program_.loc("u_lattice"), 0);
  glUniform1f(program_.loc("u_cloudCover"), cloudCover);
  glBindVertexArray(vao_);
  std::vector<uint32_t> face(static_cast<size_t>(kFaceSize) * kFaceSize);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (int f = 0; ready && f < 6; ++f) {
    glUniformMatrix3fv(program_.loc("u_face"), 1, GL_FALSE, kFaces[f]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glReadPixels(0, 0, kFaceSize, kFaceSize, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, face.data());
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
    glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, 0, 0, kFaceSize, kFaceSize, GL_RGBA,
                    GL_UNSIGNED_INT_2_10_10_10_REV, face.data());
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);

  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (blend) glEnable(GL_BLEND);
  if (cull) glEnable(GL_CULL_FACE);
}

}  // namespace eng::gl
