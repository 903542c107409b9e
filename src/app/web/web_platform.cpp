// The browser platform: a WebGL 2 canvas, touch and mouse as the one pointer, the back key,
// pause when the page is hidden, and frames driven by the page's animation callback.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "app/platform.hpp"
#include "autoplay/aim.hpp"
#include "engine/audio.hpp"
#include "engine/back_key.hpp"
#include "engine/gl/renderer.hpp"
#include "engine/log.hpp"
#include "engine/screen_coords.hpp"
#include "engine/world.hpp"

namespace app {
namespace {

constexpr const char* kCanvas = "#canvas";

class WebPlatform : public Platform {
 public:
  // A walkthrough played by the page (?autoplay=1) runs several frames of the game to each frame
  // of the page, drawing only the last: the software renderers of test browsers are slow.
  explicit WebPlatform(const Options& o) : framesPerPaint_(o.autoplay ? 4 : 1) {}
  ~WebPlatform() override {
    if (current == this) current = nullptr;
    if (world_) world_->renderHook = nullptr;
    renderer_.reset();
    if (context_) emscripten_webgl_destroy_context(context_);
  }

  bool init(eng::World& w, std::string& error) override {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = false;
    a.depth = true;
    a.antialias = false;  // the renderer smooths edges itself
    a.preserveDrawingBuffer = true;  // so a page (or its test) can read the last frame
    context_ = emscripten_webgl_create_context(kCanvas, &a);
    if (context_ <= 0) {
      error = "this browser has no WebGL 2";
      EM_ASM({
        if (Module.paperNoWebGL) Module.paperNoWebGL();
      });
      return false;
    }
    emscripten_webgl_make_context_current(context_);
    renderer_ = std::make_unique<eng::gl::Renderer>();
    if (!renderer_->init(error)) return false;
    world_ = &w;
    fitCanvas();
    w.renderHook = [this](eng::World& wd) {
      if (paint_) renderer_->render(wd);
    };
    std::string audioError;
    if (!w.ensureService<eng::Audio>().openDevice(audioError))
      eng::logWarn("playing without sound: " + audioError);
    listen();
    last_ = emscripten_get_now();
    return true;
  }

  bool pumpEvents(eng::World& w) override {
    // Keys arrive between frames; a frame sees the back key pressed once.
    auto& back = w.ensureService<eng::BackKey>();
    back.pressed = backPresses_ > 0;
    back.presses += backPresses_;
    backPresses_ = 0;
    fitCanvas();
    return true;
  }

  void present(eng::World&) override {}  // the browser shows the canvas after the callback

  bool screenshot(const std::string& path, std::string& error) override {
    error = "cannot write '" + path + "': the browser build takes no screenshots";
    return false;
  }

  double frameSeconds() override {
    double now = emscripten_get_now();
    double dt = (now - last_) / 1000.0;
    last_ = now;
    // A page that was hidden comes back after a long gap: that is no frame time.
    return std::min(dt, 0.1);
  }

  int loop(std::function<bool()> frame, std::function<int()> finish) override {
    frame_ = std::move(frame);
    finish_ = std::move(finish);
    // Never returns: the caller's locals stay where they are while the page runs the frames.
    emscripten_set_main_loop_arg(&WebPlatform::step, this, 0, 1);
    return 0;
  }

 private:
  static void step(void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    bool more = true;
    for (int i = 0; i < p->framesPerPaint_ && more; ++i) {
      p->paint_ = i + 1 == p->framesPerPaint_;
      more = p->frame_();
    }
    p->paint_ = true;
    EM_ASM({ Module.paperFrames = (Module.paperFrames || 0) + 1; });
    if (more) return;
    emscripten_cancel_main_loop();
    int rc = p->finish_();
    eng::logInfo("the game ended with exit code " + std::to_string(rc));
    EM_ASM({ Module.paperExitCode = $0; if (Module.paperExited) Module.paperExited($0); }, rc);
  }

  // The canvas's pixels follow its shown size times the device's pixel ratio, so the picture is
  // sharp and follows rotation and resizing.
  void fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w != width_ || h != height_) {
      emscripten_set_canvas_element_size(kCanvas, w, h);
      width_ = w;
      height_ = h;
    }
    cssW_ = std::max(1.0, cssW);
    cssH_ = std::max(1.0, cssH);
    if (world_) world_->screenSize = eng::Vec2(width_, height_);
  }

  eng::Vec2 toPixels(long x, long y) const {
    return eng::windowPointToPixels(eng::Vec2(x, y), eng::Vec2(cssW_, cssH_),
                                    eng::Vec2(width_, height_));
  }

  void listen() {
    emscripten_set_touchstart_callback(kCanvas, this, true, &WebPlatform::onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, true, &WebPlatform::onTouch);
    emscripten_set_touchend_callback(kCanvas, this, true, &WebPlatform::onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, true, &WebPlatform::onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, true, &WebPlatform::onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebPlatform::onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebPlatform::onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebPlatform::onKey);
    emscripten_set_visibilitychange_callback(this, true, &WebPlatform::onVisibility);
  }

  // The first finger down is the pointer until it lifts. Handled touches are not passed on, so
  // the browser makes no mouse events from them and a touch never counts twice.
  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    eng::Pointer& ptr = p->world_->pointer();
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      eng::Vec2 at = p->toPixels(t.targetX, t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (p->fingerDown_ || p->mouseDown_) continue;
        p->fingerDown_ = true;
        p->finger_ = t.identifier;
        ptr.press(at);
      } else if (p->fingerDown_ && t.identifier == p->finger_) {
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
          ptr.move(at);
        } else {
          p->fingerDown_ = false;
          ptr.release(at);
        }
      }
    }
    return true;
  }

  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    if (p->fingerDown_) return false;
    eng::Pointer& ptr = p->world_->pointer();
    // Window events are measured from the canvas too, so a drag may leave it and still end.
    eng::Vec2 at = p->toPixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      if (e->button != 0 || p->mouseDown_) return false;
      p->mouseDown_ = true;
      ptr.press(at);
      return true;
    }
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      if (e->button != 0 || !p->mouseDown_) return false;
      p->mouseDown_ = false;
      ptr.release(at);
      return true;
    }
    ptr.move(at);
    return false;
  }

  static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    std::string key = e->key;
    if ((key == "Escape" || key == "GoBack" || key == "BrowserBack") && !e->repeat) {
      ++p->backPresses_;
      return true;
    }
    return false;
  }

  // A hidden page may never come back: the game pauses (and saves) at once, not at the next
  // frame, which a hidden page does not get.
  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    if (p->world_) p->world_->applicationPause(e->hidden);
    EM_ASM({ if (Module.paperSyncSaves) Module.paperSyncSaves(); });
    return false;
  }

 public:
  // Where a finger would press the named UI element, in the page's CSS pixels; false when it
  // is not on screen. For tests of the page, which tap it with real touch events.
  bool pointOnUI(const std::string& name, double& x, double& y) const {
    eng::Node* n = world_ ? world_->find(name) : nullptr;
    if (!n) return false;
    autoplay::Aim aim = autoplay::aimAtUI(*world_, *n);
    if (!aim.found()) return false;
    eng::Vec2 px = aim.best().pixel;
    x = px.x * cssW_ / width_;
    y = (height_ - px.y) * cssH_ / height_;
    return true;
  }
  static WebPlatform* current;

 private:
  eng::World* world_ = nullptr;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  std::unique_ptr<eng::gl::Renderer> renderer_;
  std::function<bool()> frame_;
  std::function<int()> finish_;
  double last_ = 0;
  int width_ = 0, height_ = 0;
  double cssW_ = 1, cssH_ = 1;
  bool fingerDown_ = false, mouseDown_ = false;
  long finger_ = 0;
  int backPresses_ = 0;
  int framesPerPaint_ = 1;
  bool paint_ = true;
};

WebPlatform* WebPlatform::current = nullptr;

}  // namespace

std::unique_ptr<Platform> makePlatform(const Options& o) {
  auto p = std::make_unique<WebPlatform>(o);
  WebPlatform::current = p.get();
  return p;
}

std::vector<std::string> commandLine(int, char**) {
  // The page's address says what a command line would: ?scene=Level0&lang=ru&autoplay=1.
  char* text = reinterpret_cast<char*>(EM_ASM_INT({
    var out = [];
    var q = new URLSearchParams(window.location.search);
    var v;
    if ((v = q.get("scene"))) out.push("--scene", v);
    if ((v = q.get("lang"))) out.push("--lang", v);
    if ((v = q.get("seed"))) out.push("--seed", v);
    if (q.get("autoplay") === "1") out.push("--autoplay", "--fixed-dt", "0.0166666667");
    return allocateUTF8(out.join("\n"));
  }));  // a wasm32 pointer fits the int
  std::vector<std::string> args;
  std::string all = text ? text : "";
  std::free(text);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace app

// Page hook: writes the CSS point of a UI element into out[0], out[1]; 0 when it is not shown.
extern "C" EMSCRIPTEN_KEEPALIVE int paper_web_ui_point(const char* name, double* out) {
  auto* p = app::WebPlatform::current;
  return p && p->pointOnUI(name, out[0], out[1]) ? 1 : 0;
}
