// Replaced by the SDL window, renderer and audio backend.
#include "app/platform.hpp"
#include "engine/log.hpp"

namespace app {
std::unique_ptr<Platform> makeSdlPlatform(const Options&) {
  eng::logWarn("no window backend in this build; running headless");
  return makeNullPlatform();
}
}  // namespace app
