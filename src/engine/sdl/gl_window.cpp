#include "engine/sdl/gl_window.hpp"

#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace eng::sdl {

namespace {
// The GL driver keeps start-up data and compiled shader variants for the life of the process,
// and is unloaded at exit before the leak check, which then takes them for leaks. Pinning the
// loaded driver keeps its memory reachable, so only our own leaks are reported.
void pinGlDriver() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* n = info->dlpi_name;
        if (n && (std::strstr(n, "_dri.so") || std::strstr(n, "libgallium")))
          dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}
}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const WindowConfig& c, std::string& error) {
  if (c.offscreen) {
    const char* cur = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (cur && std::string(cur) != "offscreen") {
      error = std::string("cannot render offscreen: SDL video already runs on the '") + cur +
              "' driver";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video") + (c.offscreen ? " (offscreen driver)" : "") +
            ": " + SDL_GetError() +
            (c.offscreen ? "" : "; without a display use --offscreen or --headless");
    return nullptr;
  }
  std::unique_ptr<GlWindow> w(new GlWindow());
  w->offscreen_ = c.offscreen;

  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (c.offscreen) flags |= SDL_WINDOW_HIDDEN;
  else flags |= SDL_WINDOW_RESIZABLE;
  if (c.fullscreen && !c.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->win_ = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             c.width, c.height, flags);
  if (!w->win_) {
    error = "cannot create a " + std::to_string(c.width) + "x" + std::to_string(c.height) +
            " OpenGL window (SDL video driver '" + SDL_GetCurrentVideoDriver() +
            "'): " + SDL_GetError();
    return nullptr;
  }
  w->ctx_ = SDL_GL_CreateContext(w->win_);
  if (!w->ctx_) {
    error = std::string("cannot create an OpenGL 3.3 core context (SDL video driver '") +
            SDL_GetCurrentVideoDriver() + "'): " + SDL_GetError();
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(w->win_, w->ctx_) != 0) {
    error = std::string("cannot make the OpenGL context current: ") + SDL_GetError();
    return nullptr;
  }
  int version = epoxy_gl_version();
  bool desktop = epoxy_is_desktop_gl();
  if ((desktop && version < 33) || (!desktop && version < 30)) {
    error = std::string("OpenGL 3.3 core (or OpenGL ES 3.0) is needed; the driver gives ") +
            (desktop ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) + "." +
            std::to_string(version % 10);
    return nullptr;
  }
  pinGlDriver();
  w->vsync_ = !c.offscreen && c.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (c.offscreen) SDL_GL_SetSwapInterval(0);
  return w;
}

GlWindow::~GlWindow() {
  if (frameFence_) glDeleteSync(static_cast<GLsync>(frameFence_));
  if (ctx_) SDL_GL_DeleteContext(ctx_);
  if (win_) SDL_DestroyWindow(win_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 GlWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(win_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

Vec2 GlWindow::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(win_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

void GlWindow::swap() {
  SDL_GL_SwapWindow(win_);
  if (offscreen_) waitForLastFrame();
}

void GlWindow::waitForLastFrame() {
  // An offscreen surface is never shown, so nothing stops the game from queueing frames faster
  // than the driver draws them, and the queue holds every frame's data. Each frame waits until
  // the one before it is drawn: at most one is in flight. A window's swap already waits for the
  // driver.
  if (frameFence_) {
    auto fence = static_cast<GLsync>(frameFence_);
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 2'000'000'000);  // ns: a hung driver is not waited on for ever
    glDeleteSync(fence);
  }
  frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool GlWindow::fullscreen() const {
  return (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GlWindow::setFullscreen(bool on) {
  if (offscreen_) return;
  SDL_SetWindowFullscreen(win_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

std::string GlWindow::describeContext() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "OpenGL " + str(GL_VERSION) + ", " + str(GL_RENDERER);
}

}  // namespace eng::sdl
