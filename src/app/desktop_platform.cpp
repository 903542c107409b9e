// The desktop's choice of platform and its command line.
#include "app/platform.hpp"

namespace app {

std::unique_ptr<Platform> makePlatform(const Options& o) {
  // Figure files need no picture: they are made without a window.
  return o.headless || o.makeShapes ? makeNullPlatform() : makeSdlPlatform(o);
}

std::vector<std::string> commandLine(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace app
