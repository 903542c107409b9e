/*
 * Turns SDL events into changes on the world: pointer presses, moves and releases in drawable
 * pixels, back key presses, and application pauses. Mouse and finger share one pointer, and
 * whichever pressed first holds it until its own release. Quitting and toggling fullscreen are not
 * carried out here but returned as an action for the caller. beginFrame() must run before a
 * frame's events, or a back press from an earlier frame would still read as new.
 */
#include "engine/sdl/sdl_input.hpp"

#include "engine/back_key.hpp"
#include "engine/screen_coords.hpp"
#include "engine/world.hpp"

namespace eng::sdl {

void SdlInput::beginFrame(World& w) {
  if (auto* b = w.service<BackKey>()) b->pressed = false;
}

void SdlInput::setPaused(World& w, bool on) {
  // Several window events can report one change, such as a minimise that also loses the focus.
  // Only a real change reaches the world.
  if (paused_ == on) return;
  paused_ = on;
  w.applicationPause(on);
}

SdlInput::Action SdlInput::handle(const SDL_Event& e, World& w, Vec2 win, Vec2 drawable) {
  Pointer& p = w.pointer();
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      return Action::Quit;

    // Mouse events SDL makes up from touches are dropped: the finger events carry them.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // A press while a finger holds the pointer is ignored, and mouseDown_ stays false so that
      // its release is ignored as well.
      if (fingerDown_ || mouseDown_) break;
      mouseDown_ = true;
      p.press(windowPointToPixels(Vec2(e.button.x, e.button.y), win, drawable));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (!mouseDown_) break;
      mouseDown_ = false;
      p.release(windowPointToPixels(Vec2(e.button.x, e.button.y), win, drawable));
      break;
    case SDL_MOUSEMOTION:
      // Motion passes without a button held, so the pointer also follows a hovering mouse.
      if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
      p.move(windowPointToPixels(Vec2(e.motion.x, e.motion.y), win, drawable));
      break;

    // The first finger down is the pointer until it lifts; other fingers are ignored.
    case SDL_FINGERDOWN:
      if (fingerDown_ || mouseDown_) break;
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      touch_ = e.tfinger.touchId;
      p.press(normalisedTouchToPixels(Vec2(e.tfinger.x, e.tfinger.y), drawable));
      break;
    case SDL_FINGERMOTION:
      // Finger ids are matched together with their touch device, as two devices could use the same
      // id.
      if (!fingerDown_ || e.tfinger.fingerId != finger_ || e.tfinger.touchId != touch_) break;
      p.move(normalisedTouchToPixels(Vec2(e.tfinger.x, e.tfinger.y), drawable));
      break;
    case SDL_FINGERUP:
      if (!fingerDown_ || e.tfinger.fingerId != finger_ || e.tfinger.touchId != touch_) break;
      fingerDown_ = false;
      p.release(normalisedTouchToPixels(Vec2(e.tfinger.x, e.tfinger.y), drawable));
      break;

    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
        // A held key sends repeats. Dropping them makes one hold count as one press.
        if (e.key.repeat) break;
        // Creates the service on the first press, whereas beginFrame() only clears one that
        // already exists.
        auto& b = w.ensureService<BackKey>();
        b.pressed = true;
        ++b.presses;
      } else if (!e.key.repeat &&
                 (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) &&
                                    (e.key.keysym.mod & KMOD_ALT)))) {
        return Action::ToggleFullscreen;
      }
      break;
    }

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          hidden_ = true;
          setPaused(w, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Leaves hidden_ alone: a window that lost the focus may still be in view.
          setPaused(w, true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          hidden_ = false;
          setPaused(w, false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          setPaused(w, false);
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      hidden_ = true;
      setPaused(w, true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      hidden_ = false;
      setPaused(w, false);
      break;
    default:
      break;
  }
  return Action::None;
}

}  // namespace eng::sdl
