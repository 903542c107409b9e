// The SDL platform: a window (or a hidden offscreen one) with OpenGL, input, the renderer and
// the sound card.
#include <SDL2/SDL.h>

#include <algorithm>

#include "app/platform.hpp"
#include "engine/audio.hpp"
#include "engine/gl/renderer.hpp"
#include "engine/image_write.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/render.hpp"
#include "engine/sdl/gl_window.hpp"
#include "engine/sdl/sdl_input.hpp"
#include "engine/thumbnailer.hpp"
#include "engine/world.hpp"

namespace app {
namespace {

class SdlPlatform : public Platform {
 public:
  explicit SdlPlatform(const Options& o) : opts_(o) {}
  ~SdlPlatform() override {
    if (world_) {
      world_->renderHook = nullptr;
      if (auto* t = world_->service<eng::Thumbnailer>()) t->capture = nullptr;
    }
    renderer_.reset();  // its GL objects go before the context
    window_.reset();
  }

  bool init(eng::World& w, std::string& error) override {
    eng::sdl::WindowConfig c;
    c.offscreen = opts_.offscreen;
    c.fullscreen = opts_.fullscreen;
    if (opts_.windowW > 0) {
      c.width = opts_.windowW;
      c.height = opts_.windowH;
    }
    window_ = eng::sdl::GlWindow::open(c, error);
    if (!window_) return false;
    renderer_ = std::make_unique<eng::gl::Renderer>();
    if (!renderer_->init(error)) return false;
    // The player's choice from the preferences, unless the command line names one.
    auto& pref = w.ensureService<eng::ShadowPreference>();
    pref.quality = std::clamp(eng::prefs().getInt(eng::ShadowPreference::kPrefKey, 2), 0, 2);
    if (!opts_.shadows.empty()) pref.quality = opts_.shadows == "off" ? 0 : opts_.shadows == "low" ? 1 : 2;
    renderer_->shadowQuality = static_cast<eng::gl::ShadowQuality>(pref.quality);
    // A picture shows the quality asked for, however long its frames take to read back.
    renderer_->adaptShadows = opts_.screenshot.empty() && opts_.screenshotSteps.empty() && !opts_.makePreview;
    eng::logInfo(window_->describeContext() + (opts_.offscreen ? " (offscreen)" : ""));
    world_ = &w;
    w.screenSize = window_->drawableSize();
    // A choice made in the settings menu takes effect at the next frame; one given on the
    // command line holds for the whole run.
    w.renderHook = [r = renderer_.get(), fixed = !opts_.shadows.empty(), seen = pref.changes](eng::World& wd) mutable {
      if (auto* p = wd.service<eng::ShadowPreference>(); p && !fixed && p->changes != seen) {
        seen = p->changes;
        r->shadowQuality = static_cast<eng::gl::ShadowQuality>(std::clamp(p->quality, 0, 2));
      }
      r->render(wd);
    };
    w.ensureService<eng::Thumbnailer>().capture =
        [r = renderer_.get(), &w](eng::Camera& cam, int cw, int ch, std::vector<unsigned char>& px,
                                  std::string& err) {
          return r->renderCameraToPixels(w, cam, cw, ch, px, err);
        };
    if (!opts_.offscreen) {
      // Offscreen runs stay on the null device, so they sound (and time) the same everywhere.
      std::string audioError;
      if (!w.ensureService<eng::Audio>().openDevice(audioError))
        eng::logWarn("playing without sound: " + audioError);
    }
    last_ = SDL_GetPerformanceCounter();
    return true;
  }

  bool pumpEvents(eng::World& w) override {
    input_.beginFrame(w);
    SDL_Event e;
    bool running = true;
    while (SDL_PollEvent(&e)) {
      switch (input_.handle(e, w, window_->windowSize(), window_->drawableSize())) {
        case eng::sdl::SdlInput::Action::Quit:
          running = false;
          break;
        case eng::sdl::SdlInput::Action::ToggleFullscreen:
          window_->setFullscreen(!window_->fullscreen());
          break;
        case eng::sdl::SdlInput::Action::None:
          break;
      }
    }
    w.screenSize = window_->drawableSize();
    if (input_.hidden() != silenced_) {
      silenced_ = input_.hidden();
      if (auto* a = w.service<eng::Audio>()) a->setPaused(silenced_);
    }
    return running;
  }

  bool hidden() const override { return input_.hidden(); }

  void waitWhileHidden() override {
    // A short wait, so a termination signal is still noticed soon.
    SDL_WaitEventTimeout(nullptr, 100);
  }

  void present(eng::World& w) override {
    if (!opts_.screenshot.empty() || keepNext_) {
      keepNext_ = false;
      // The back buffer is undefined after the swap, so the frame is kept before it.
      shotW_ = static_cast<int>(w.screenSize.x);
      shotH_ = static_cast<int>(w.screenSize.y);
      shot_ = eng::gl::readPixels(0, 0, shotW_, shotH_);
    }
    window_->swap();
    if (!window_->vsync() && !window_->offscreen() && w.targetFrameRate > 0) {
      // No vertical sync: keep to the target frame rate rather than spin.
      double frame = 1.0 / w.targetFrameRate;
      double spent = secondsSince(last_);
      if (spent < frame) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000.0));
    }
  }

  void keepNextFrame() override { keepNext_ = true; }

  bool screenshot(const std::string& path, std::string& error) override {
    if (shot_.empty()) {
      error = "cannot write '" + path + "': no frame was rendered";
      return false;
    }
    for (size_t i = 3; i < shot_.size(); i += 4) shot_[i] = 255;  // the screen is opaque
    if (!eng::writePng(path, shotW_, shotH_, shot_, true, error)) return false;
    eng::logInfo("screenshot written to '" + path + "'");
    return true;
  }

  double frameSeconds() override {
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    return dt;
  }

 private:
  static double secondsSince(Uint64 t) {
    return static_cast<double>(SDL_GetPerformanceCounter() - t) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  }
  Options opts_;
  std::unique_ptr<eng::sdl::GlWindow> window_;
  std::unique_ptr<eng::gl::Renderer> renderer_;
  eng::sdl::SdlInput input_;
  eng::World* world_ = nullptr;
  Uint64 last_ = 0;
  bool silenced_ = false;  // the sound card is held while the window is hidden
  std::vector<unsigned char> shot_;
  int shotW_ = 0, shotH_ = 0;
  bool keepNext_ = false;
};

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform(const Options& o) {
  return std::make_unique<SdlPlatform>(o);
}

}  // namespace app
