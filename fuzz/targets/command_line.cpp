// The command line (and the page address's options, which become one): one argument per line.
// A wrong option is refused with a message; what is accepted holds numbers the game can use.
#include <cmath>

#include "app/options.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string text = fuzz::text(data, size), arg;
  for (char c : text) {
    if (c == '\n') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += c;
    }
  }
  args.push_back(arg);
  std::string error;
  auto o = app::parseOptions(args, error);
  if (!o) {
    if (error.empty()) fuzz::fail("an option refused without a message");
    return 0;
  }
  if (!std::isfinite(o->fixedDt) || o->fixedDt < 0 || o->fixedDt > 1)
    fuzz::fail("a frame time the game cannot step by");
  if (o->windowW < 0 || o->windowH < 0) fuzz::fail("a negative window size");
  return 0;
}
