/*
 * Turns termination signals into a flag for frame loops to poll, and gives a busy level a limited
 * number of extra ticks to settle before the program ends.
 */
#include "app/quit.hpp"

#include <chrono>
#include <csignal>
#include <functional>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace app {

namespace {
// A signal handler may do very little; setting a flag of this type is allowed.
volatile std::sig_atomic_t g_quit = 0;
extern "C" void onQuitSignal(int) { g_quit = 1; }
}  // namespace

void installQuitSignals() {
  for (int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, onQuitSignal);
}

bool quitSignalled() { return g_quit != 0; }

bool finishBeforeQuit(eng::World& w, double gameSeconds, double wallSeconds) {
  w.applicationQuit();
  if (!w.quitHeld()) return true;
  // Nothing is shown any more; the frames only let the level reach a state worth keeping.
  std::function<void(eng::World&)> hook = std::move(w.renderHook);
  w.renderHook = nullptr;
  const double step = w.fixedDeltaTime > 0 ? w.fixedDeltaTime : 1.0 / 60.0;
  const auto begin = std::chrono::steady_clock::now();
  double played = 0;
  // Either limit ends the wait: `played` counts game time, and the wall clock steps in when ticks
  // run slower than that.
  while (w.quitHeld() && played < gameSeconds &&
         std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() < wallSeconds) {
    w.tick(step);
    played += step;
  }
  w.renderHook = std::move(hook);
  if (w.quitHeld()) {
    eng::logWarn("quit: the level was still busy; its last quiet state is what stays saved");
    return false;
  }
  return true;
}

}  // namespace app
