#pragma once
// What the render benchmarks share: an offscreen OpenGL context at the window's default size
// (1280x720; PAPER_BENCH_WIDTH=640 gives 640x360, to tell pixel work from vertex work) and a
// renderer started on it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/gl/renderer.hpp"
#include "engine/image_write.hpp"
#include "engine/sdl/gl_window.hpp"

// CPU seconds the driver's raster threads have used so far, 0 where /proc cannot tell. Wall
// time hides their work when they share the cores with the application thread.
inline double rasterSeconds() {
  double ticks = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(e.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("llvmpipe", 0) != 0) continue;
    std::ifstream st(e.path() / "stat");
    std::string line;
    std::getline(st, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // After the name: state, then fields 4..13, then user and system time in ticks.
    std::istringstream in(line.substr(close + 2));
    std::string f;
    for (int field = 3; field <= 15 && in >> f; ++field)
      if (field >= 14) ticks += std::strtod(f.c_str(), nullptr);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct GlBench {
  std::unique_ptr<eng::sdl::GlWindow> window;
  std::unique_ptr<eng::gl::Renderer> renderer;  // goes before the window's context

  // False, with the benchmark skipped and told why, when there is no context or no renderer.
  bool open(benchmark::State& state) {
    std::string error;
    eng::sdl::WindowConfig c;
    c.offscreen = true;
    if (const char* e = std::getenv("PAPER_BENCH_WIDTH"); e && std::atoi(e) >= 16) {
      c.width = std::atoi(e);
      c.height = c.width * 9 / 16;
    }
    window = eng::sdl::GlWindow::open(c, error);
    if (!window) {
      state.SkipWithError(("no OpenGL context: " + error).c_str());
      return false;
    }
    renderer = std::make_unique<eng::gl::Renderer>();
    if (!renderer->init(error)) {
      state.SkipWithError(error.c_str());
      return false;
    }
    return true;
  }

  // With PAPER_SAVE_RENDERS=DIR, the last frame drawn is written to DIR/NAME.png, to look at.
  void saveFrame(const std::string& name) {
    const char* dir = std::getenv("PAPER_SAVE_RENDERS");
    if (!dir) return;
    eng::Vec2 size = window->drawableSize();
    int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    auto px = eng::gl::readPixels(0, 0, w, h);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    std::string error;
    eng::writePng(std::string(dir) + "/" + name + ".png", w, h, px, true, error);
  }
};
