#include "engine/gl/shadow_map.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng::gl {

ShadowFit fitShadow(const Vec3 corners[8], Vec3 sunDir, int size, float casterReach,
                    const Bounds* casters) {
  Vec3 d = glm::normalize(sunDir);
  Vec3 up = std::abs(d.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // A view looking along the light (right-handed lookAt: it looks down its -z).
  Mat4 view = glm::lookAtRH(Vec3(0.f), d, up);
  Vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    Vec3 p = Vec3(view * Vec4(corners[i], 1.f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  ShadowFit f;
  float top = hi.z + casterReach;  // how far toward the sun casters may stand
  float bottom = lo.z - 1.f;       // and away from it
  if (casters) {
    Vec3 clo(1e30f), chi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      Vec3 w(i & 1 ? casters->max.x : casters->min.x, i & 2 ? casters->max.y : casters->min.y,
             i & 4 ? casters->max.z : casters->min.z);
      Vec3 p = Vec3(view * Vec4(w, 1.f));
      clo = glm::min(clo, p);
      chi = glm::max(chi, p);
    }
    lo.x = std::max(lo.x, clo.x);
    lo.y = std::max(lo.y, clo.y);
    hi.x = std::min(hi.x, chi.x);
    hi.y = std::min(hi.y, chi.y);
    // Exactly as far as the casters reach: a receiver past either end compares as the end
    // (depth is clamped), which is right, as nothing lies between it and the casters there.
    top = chi.z + 1.f;
    bottom = clo.z - 1.f;
    if (lo.x > hi.x || lo.y > hi.y) {
      f.empty = true;
      return f;
    }
  }
  // Square and snapped to texels: the same world point keeps falling on the same texel.
  float extent = std::max(hi.x - lo.x, hi.y - lo.y) * 1.02f + 1e-3f;
  float texel = extent / static_cast<float>(std::max(size, 1));
  Vec2 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
  Vec2 corner = glm::floor((centre - extent * 0.5f) / texel) * texel;
  // Light-space z is negative ahead; the near plane reaches back toward the sun for casters.
  float nearZ = -top, farZ = -bottom;
  Mat4 proj = glm::orthoRH_NO(corner.x, corner.x + extent, corner.y, corner.y + extent, nearZ, farZ);
  f.viewProj = proj * view;
  Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
  f.lookup = bias * f.viewProj;
  f.texelWorld = texel;
  f.depthPerMetre = 1.f / (farZ - nearZ);
  return f;
}

ShadowMap::~ShadowMap() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (tex_) glDeleteTextures(1, &tex_);
}

bool ShadowMap::ensure(int size, std::string& error) {
  if (size == size_ && fbo_) return true;
  if (!tex_) glGenTextures(1, &tex_);
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  glBindTexture(GL_TEXTURE_2D, tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Filtered comparison: each read blends four texels' answers, the first step of the softness.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  GLint prev = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prev);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the driver cannot draw into a " + std::to_string(size) + "x" + std::to_string(size) +
            " depth map (status " + std::to_string(status) + ")";
    return false;
  }
  size_ = size;
  return true;
}

void ShadowMap::begin() {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 1, size_ - 2, size_ - 2);
}

}  // namespace eng::gl
