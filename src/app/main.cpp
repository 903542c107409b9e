// Entry point: reads the command line and runs the game.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/platform.hpp"
#include "app/run.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args = app::commandLine(argc, argv);
  std::string error;
  auto opts = app::parseOptions(args, error);
  if (!opts) {
    std::fprintf(stderr, "papershards: %s\n%s", error.c_str(), app::usageText());
    return 2;
  }
  if (opts->help) {
    std::fputs(app::usageText(), stdout);
    return 0;
  }
  if (opts->version) {
    std::printf("Paper Shards %s\n", PAPER_VERSION);
    return 0;
  }
  try {
    return app::run(*opts);
  } catch (const std::exception& e) {
    // A fault nothing below could handle: say what it was rather than abort without a word.
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
