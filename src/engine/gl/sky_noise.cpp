/*
 * Computes one hash value per integer lattice corner on the CPU and uploads the table as a
 * repeating texture. Only the upload needs a current GL context.
 */
#include "engine/gl/sky_noise.hpp"

#include <cmath>

namespace eng::gl {

namespace {
float fract(float v) { return v - std::floor(v); }
}  // namespace

float skyLatticeHash(float x, float y) {
  // Float steps in the same order as the shader's former hash, so the clouds keep their shapes.
  float px = fract(x * 123.34f), py = fract(y * 456.21f);
  float d = px * (px + 45.32f) + py * (py + 45.32f);
  px += d;
  py += d;
  return fract(px * py);
}

std::vector<float> skyLattice() {
  constexpr int n = kSkyLatticeSize, lo = -24;  // the octaves reach from -18 to 207
  std::vector<float> v(static_cast<size_t>(n) * n);
  for (int y = lo; y < lo + n; ++y)
    for (int x = lo; x < lo + n; ++x) {
      // The % operator keeps the sign of x, so the size is added before the second remainder:
      // corner -24 becomes 232, while 231 stays 231. The loops cover exactly one period, so no
      // texel is written twice and GL_REPEAT finds negative corners.
      int tx = ((x % n) + n) % n, ty = ((y % n) + n) % n;
      v[static_cast<size_t>(ty) * n + tx] =
          skyLatticeHash(static_cast<float>(x), static_cast<float>(y));
    }
  return v;
}

GLuint makeSkyLatticeTexture() {
  std::vector<float> v = skyLattice();
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R16F, kSkyLatticeSize, kSkyLatticeSize, 0, GL_RED, GL_FLOAT,
               v.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

}  // namespace eng::gl
