#pragma once
// Frames rendered offscreen and read back: an OpenGL fixture and colours compared with a
// tolerance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/gl/renderer.hpp"
#include "engine/sdl/gl_window.hpp"
#include "engine/world.hpp"

namespace pixels {

struct Rgb {
  int r, g, b;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline bool within(Rgb a, Rgb b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// An offscreen window of w x h with the renderer and a world; skips without an OpenGL context.
template <int W, int H>
class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    eng::sdl::WindowConfig c;
    c.offscreen = true;
    c.width = W;
    c.height = H;
    window_ = eng::sdl::GlWindow::open(c, error);
    if (!window_) GTEST_SKIP() << "no OpenGL context: " << error;
    ASSERT_TRUE(renderer_.init(error)) << error;
    world_.screenSize = window_->drawableSize();
  }
  // Renders the world into the window and reads the frame back.
  void render() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_.render(world_);
    glFinish();
    pixels_ = eng::gl::readPixels(0, 0, W, H);
  }
  // Origin bottom-left, as the renderer's pixels.
  Rgb at(int x, int y) const {
    const unsigned char* p = &pixels_[(static_cast<size_t>(y) * W + x) * 4];
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<eng::sdl::GlWindow> window_;
  eng::gl::Renderer renderer_;
  eng::World world_;
  std::vector<unsigned char> pixels_;
};

}  // namespace pixels
