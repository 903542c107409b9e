/*
 * Turns the argument list into an Options in two stages. The loop reads one option at a time and
 * checks each value by itself; the tests after it check which options go together, so the order on
 * the command line does not matter. The first fault ends the parse with a message in `error` and
 * no Options. When an option with a value is repeated, the last one counts. runSeed is asked
 * later, with the finished Options.
 */
#include "app/options.hpp"

#include <charconv>
#include <cstdlib>

namespace app {
namespace {
// The whole text must be a number: "1/60" stops at the slash and is refused. strtod also takes
// "inf" and "nan", so callers must check the range. `out` is written even on failure.
bool toDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}
// Stricter than strtol: leading spaces, a plus sign, trailing text such as "12x", an empty string
// and a number too big for long all fail, and `out` then keeps its old value.
bool toLong(const std::string& s, long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

const char* usageText() {
  return "Usage: papershards [options]\n"
         "  --scene NAME        start in that scene (Title, Level0 ... Level10)\n"
         "  --headless          no window, no audio device, no rendering\n"
         "  --offscreen         render without a display\n"
         "  --fixed-dt S        fixed frame time in seconds (headless default 1/60)\n"
         "  --frames N          stop after N frames\n"
         "  --autoplay          play the scene's walkthrough; exit 0 only if the level ends\n"
         "  --record            with --autoplay: write the level's recorded solution\n"
         "  --hints             with --autoplay: at every new task press the hint button, let the\n"
         "                      replay run and check that the level is as it was\n"
         "  --reopen            with --autoplay: after every task leave through the level UI and\n"
         "                      reopen the level from its snapshot\n"
         "  --screenshot-steps DIR  with --autoplay: a PNG after each step, DIR/NNN-kind.png, and\n"
         "                      every second of a cutscene, DIR/NNN-cutscene-SS.png\n"
         "  --demo              play the levels by themselves (what `make play` runs headless)\n"
         "  --screenshot FILE   write a PNG of the last frame\n"
         "  --data-dir DIR      preferences and snapshots here\n"
         "  --lang en|ru        language instead of the system's\n"
         "  --shadows off|low|high  the sun's shadows (default high; a slow machine steps down)\n"
         "  --fullscreen        start in fullscreen\n"
         "  --window WxH        window size in points\n"
         "  --check-content     load and validate all content, report, exit non-zero on faults\n"
         "  --make-preview      with --offscreen and --scene: once the level has started, write\n"
         "                      its preview picture SCENE/preview.png into the content folder\n"
         "  --make-shapes       with --scene: play each origami figure's fold plan and write its\n"
         "                      figure file SCENE/<figure>.shape.json into the content folder\n"
         "  --authoring-dir DIR where --make-preview and --make-shapes write (default: the\n"
         "                      source content/)\n"
         "  --seed N            seed of the random numbers (fixed under --autoplay and --record)\n"
         "  --quick             origami figures count as folded as soon as a flap is turned (to\n"
         "                      try a level's later tasks quickly)\n"
         "  --help, --version\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves `i` past it, so the loop does not read the
    // value as an option. A next argument starting with "--" counts as a missing value: "--scene
    // --headless" reports that --scene needs a name. A single dash passes, so "--frames -5" gets
    // as far as the range check. `a` still refers to the option after `i` moves.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--scene") {
      auto v = value("a scene name");
      if (!v) return std::nullopt;
      o.scene = *v;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--offscreen") {
      o.offscreen = true;
    } else if (a == "--fixed-dt") {
      auto v = value("a number of seconds");
      if (!v) return std::nullopt;
      // Written as !(x > 0) because it also refuses NaN, for which x <= 0 would be false. Infinity
      // fails the upper bound.
      if (!toDouble(*v, o.fixedDt) || !(o.fixedDt > 0) || o.fixedDt > 1) {
        error = "--fixed-dt needs a number of seconds above 0 and at most 1, got '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--frames") {
      auto v = value("a number of frames");
      if (!v) return std::nullopt;
      // Negative counts are refused because a negative `frames` means no limit inside Options; 0
      // is accepted.
      if (!toLong(*v, o.frames) || o.frames < 0) {
        error = "--frames needs a whole number of frames, got '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--record") {
      o.record = true;
    } else if (a == "--hints") {
      o.hints = true;
    } else if (a == "--reopen") {
      o.reopen = true;
    } else if (a == "--screenshot-steps") {
      auto v = value("a folder");
      if (!v) return std::nullopt;
      o.screenshotSteps = *v;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--window") {
      auto v = value("a size like 1280x720");
      if (!v) return std::nullopt;
      auto x = v->find('x');
      long w = 0, h = 0;
      // "1280x720" is cut at the first x into "1280" and "720". "1280x" leaves an empty height and
      // "12x34x5" a height of "34x5", and toLong refuses both. The bounds also guarantee that the
      // casts to int below lose nothing.
      if (x == std::string::npos || !toLong(v->substr(0, x), w) || !toLong(v->substr(x + 1), h) ||
          w < 64 || h < 64 || w > 16384 || h > 16384) {
        error = "--window needs a size like 1280x720, got '" + *v + "'";
        return std::nullopt;
      }
      o.windowW = static_cast<int>(w);
      o.windowH = static_cast<int>(h);
    } else if (a == "--screenshot") {
      auto v = value("a file name");
      if (!v) return std::nullopt;
      o.screenshot = *v;
    } else if (a == "--data-dir") {
      auto v = value("a folder");
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else if (a == "--shadows") {
      auto v = value("off, low or high");
      if (!v) return std::nullopt;
      if (*v != "off" && *v != "low" && *v != "high") {
        error = "--shadows needs off, low or high, got '" + *v + "'";
        return std::nullopt;
      }
      o.shadows = *v;
    } else if (a == "--lang") {
      auto v = value("en or ru");
      if (!v) return std::nullopt;
      if (*v != "en" && *v != "ru") {
        error = "--lang needs en or ru, got '" + *v + "'";
        return std::nullopt;
      }
      o.lang = *v;
    } else if (a == "--check-content") {
      o.checkContent = true;
    } else if (a == "--make-preview") {
      o.makePreview = true;
    } else if (a == "--make-shapes") {
      o.makeShapes = true;
    } else if (a == "--authoring-dir") {
      auto v = value("a folder");
      if (!v) return std::nullopt;
      o.authoringDir = *v;
    } else if (a == "--seed") {
      auto v = value("a whole number");
      if (!v) return std::nullopt;
      long s = 0;
      // The upper bound is the largest uint32_t, so the cast below keeps the value; without it
      // 4294967296 would wrap to 0.
      if (!toLong(*v, s) || s < 0 || s > 4294967295L) {
        error = "--seed needs a whole number from 0 to 4294967295, got '" + *v + "'";
        return std::nullopt;
      }
      o.seed = static_cast<uint32_t>(s);
    } else if (a == "--quick") {
      o.quick = true;
    } else if (a == "--help" || a == "-h") {
      // Only noted here, and parsing goes on: "--help" followed by an unknown option is still an
      // error.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // With both faults present, the message about --headless is the one given.
  if (o.makePreview && (o.headless || o.scene.empty())) {
    error = o.headless ? "--make-preview needs rendering: use --offscreen instead of --headless"
                       : "--make-preview needs --scene NAME";
    return std::nullopt;
  }
  if (o.makeShapes && (o.scene.empty() || o.autoplay || o.makePreview)) {
    error = o.scene.empty() ? "--make-shapes needs --scene NAME"
                            : "--make-shapes works on its own, not with --autoplay or --make-preview";
    return std::nullopt;
  }
  // These options only change how a walkthrough is played, so they are refused without one. The
  // table order decides which is named: "--hints --record" without --autoplay reports --record.
  for (auto [given, name] : {std::pair{o.record, "--record"}, std::pair{o.hints, "--hints"},
                              std::pair{o.reopen, "--reopen"},
                              std::pair{!o.screenshotSteps.empty(), "--screenshot-steps"}})
    if (given && !o.autoplay) {
      error = std::string(name) + " works only with --autoplay";
      return std::nullopt;
    }
  if (!o.screenshotSteps.empty() && o.headless) {
    error = "--screenshot-steps needs rendering: use --offscreen instead of --headless";
    return std::nullopt;
  }
  // By now --autoplay is known to be set, so this only has to refuse the extras that would
  // interrupt the recorded play.
  if (o.record && (o.hints || o.reopen)) {
    error = "--record records a plain play: leave out --hints and --reopen";
    return std::nullopt;
  }
  return o;
}

std::optional<uint32_t> runSeed(const Options& o) {
  // Tests whether a seed was given, not its value, so "--seed 0" is kept and also wins over the
  // fixed seed of an --autoplay run.
  if (o.seed) return o.seed;
  if (o.autoplay || o.record) return kFixedSeed;
  return std::nullopt;
}

}  // namespace app
