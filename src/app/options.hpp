#pragma once
// The command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  std::string scene;  // empty: the menu
  bool headless = false;
  bool offscreen = false;
  double fixedDt = 0;  // 0: default (1/60 headless, measured otherwise)
  long frames = -1;    // < 0: no limit
  bool autoplay = false;
  bool record = false;
  bool hints = false;          // with --autoplay: a hint at every task
  bool reopen = false;         // with --autoplay: leave and reopen after every task
  std::string screenshotSteps; // with --autoplay: a PNG after each step into this folder
  bool demo = false;
  bool fullscreen = false;
  int windowW = 0, windowH = 0;
  std::string screenshot;
  std::string dataDir;
  std::string lang;
  std::string shadows;  // off, low or high; empty: high
  bool checkContent = false;
  bool makePreview = false;   // write the scene's preview picture and exit
  bool makeShapes = false;    // write the scene's origami figure files and exit
  std::string authoringDir;   // where authoring commands write; empty: the source content/
  std::optional<uint32_t> seed;  // --seed: the world's random numbers
  bool quick = false;  // --quick: origami figures count as folded without their shape tested
  bool help = false;
  bool version = false;
};

// Parses argv; on a wrong option returns nullopt and sets `error` to a message for the user.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();

// The seed of the world's random numbers: --seed when given, else a fixed one under --autoplay
// and --record (so their runs and recordings repeat), else none: the system's entropy.
constexpr uint32_t kFixedSeed = 1;
std::optional<uint32_t> runSeed(const Options& o);

}  // namespace app
