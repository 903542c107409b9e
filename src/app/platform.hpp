#pragma once
// What the frame loop needs from the machine it runs on: events, presenting a frame, time.
// Headless runs use the null platform; windowed and offscreen runs the SDL one; the browser
// build its own (app/web/).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.hpp"

namespace eng {
class World;
}

namespace app {

class Platform {
 public:
  virtual ~Platform() = default;
  // Prepares the world for this platform (screen size, render hook, audio device).
  virtual bool init(eng::World& w, std::string& error) = 0;
  // Feeds window and input events into the world; false once the user closed the game.
  virtual bool pumpEvents(eng::World& w) = 0;
  // Shows the frame the world rendered in its render phase.
  virtual void present(eng::World& w) = 0;
  // The next present keeps its frame for screenshot(); without --screenshot only such frames
  // are kept, since reading a frame back stalls the driver.
  virtual void keepNextFrame() {}
  // Writes the last frame as PNG; false with a message when it cannot.
  virtual bool screenshot(const std::string& path, std::string& error) = 0;
  // Seconds since the previous call (the frame time of a variable-step run).
  virtual double frameSeconds() = 0;
  // The window is minimised or the app is in the background: nothing is seen, so the loop
  // neither ticks nor draws, and waits for events instead.
  virtual bool hidden() const { return false; }
  virtual void waitWhileHidden() {}
  // Runs `frame` until it returns false, then returns `finish()`. The browser runs the frames
  // from the page's animation callback after the caller has returned (and its locals are
  // gone), so `frame` and `finish` must own or share what they use.
  virtual int loop(std::function<bool()> frame, std::function<int()> finish) {
    while (frame()) {
    }
    return finish();
  }
};

// The platform the options ask for on this build: null for --headless, else SDL on the
// desktop; the page's canvas in the browser.
std::unique_ptr<Platform> makePlatform(const Options& o);
// The arguments of this run: the command line on the desktop, the page's address in the browser.
std::vector<std::string> commandLine(int argc, char** argv);

std::unique_ptr<Platform> makeNullPlatform();
// Window (or offscreen) with OpenGL and the SDL audio device.
std::unique_ptr<Platform> makeSdlPlatform(const Options& o);

}  // namespace app
