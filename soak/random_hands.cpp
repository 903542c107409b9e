// Random hands: plays a level with random taps, drags, back keys, pauses, restarts and hints,
// and watches for what a player must never meet. Built in the sanitizer build, so a memory or
// undefined-behaviour fault ends the run with its report.
//
//   papershards_soak --scene Level0 --events 2000 --seed 1
//
// It fails (exit 1) on: a busy state that never clears (two minutes of game time), a NaN or
// runaway pose under the level or of the camera, a snapshot or solution the game refuses or
// cannot write, and a save then load that does not give back the same state. A frame over a
// second is reported as a hang signal with the events before it; a frame over a minute ends the
// run (a watchdog thread). The run is deterministic for a seed: same events, same frames.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/back_key.hpp"
#include "engine/camera.hpp"
#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/node.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/level_ui.hpp"
#include "runtime/global.hpp"
#include "soak/headless_game.hpp"
#include "soak/state_compare.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBusyLimitFrames = 60 * 120;  // two minutes of game time
constexpr double kHangSignalSeconds = 1.0;
constexpr int kWatchdogSeconds = 60;

struct Options {
  std::string scene = "Level0";
  long events = 2000;
  unsigned seed = 1;
};

// Problems the game logs that mean a save or a hint was lost.
bool lossLine(const std::string& t) {
  // A level without a recorded solution yet gives no hint; that is the content's state.
  if (t.find("missing resource") != std::string::npos) return false;
  for (const char* s : {"is not usable", "was not written", "cannot be used", "stopped part way",
                        "could not be moved aside"})
    if (t.find(s) != std::string::npos) return true;
  return false;
}

class Soak {
 public:
  Soak(const Options& o, const std::string& dataDir)
      : o_(o), rng_(o.seed), g_(dataDir, true) {}

  int run();

 private:
  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  eng::Vec2 anywhere() {
    eng::Vec2 s = g_.world().screenSize;
    return {uniform(0, s.x), uniform(0, s.y)};
  }
  void note(const std::string& what) {
    history_.push_back("event " + std::to_string(event_) + " frame " +
                       std::to_string(g_.world().frame()) + ": " + what);
    if (history_.size() > 12) history_.pop_front();
  }
  void failure(const std::string& what) {
    if (failed_.empty()) failed_ = what;
  }
  void frame();
  void frames(int n) {
    for (int i = 0; i < n && failed_.empty(); ++i) frame();
  }
  void checkPoses();
  void randomEvent();
  bool endCheck();

  Options o_;
  std::mt19937 rng_;
  soak::HeadlessGame g_;
  std::deque<std::string> history_;
  std::string failed_;
  std::string endNote_ = ", save and load give the same state";
  long event_ = 0;
  int busyFrames_ = 0;
  long slowFrames_ = 0, totalFrames_ = 0, restarts_ = 0, leftLevel_ = 0;
  double slowest_ = 0;

 public:
  static std::atomic<long long> frameStartNs;  // 0 between frames
};

std::atomic<long long> Soak::frameStartNs{0};

void Soak::frame() {
  auto t0 = Clock::now();
  frameStartNs = t0.time_since_epoch().count();
  g_.world().tick(0);
  frameStartNs = 0;
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  ++totalFrames_;
  if (s > slowest_) slowest_ = s;
  if (s > kHangSignalSeconds) {
    ++slowFrames_;
    std::fprintf(stderr, "soak %s: a frame took %.2f s (hang signal) after:\n", o_.scene.c_str(), s);
    for (auto& h : history_) std::fprintf(stderr, "  %s\n", h.c_str());
  }
  for (const std::string& p : g_.takeProblems())
    if (lossLine(p)) failure("the game lost a save or a hint: " + p);
  if (g_.world().sceneName() != o_.scene) {
    // The hands found the way out (the menu, the level's end): back into the level.
    ++leftLevel_;
    note("left for " + g_.world().sceneName() + ", back in");
    if (!g_.start(o_.scene)) failure("the level does not start again");
    busyFrames_ = 0;
    return;
  }
  busyFrames_ = soak::levelBusy() ? busyFrames_ + 1 : 0;
  if (busyFrames_ > kBusyLimitFrames) failure("the level has been busy for two minutes");
  if (totalFrames_ % 10 == 0) checkPoses();
}

void Soak::checkPoses() {
  auto bad = [](eng::Node& n) {
    eng::Vec3 p = n.localPosition(), s = n.localScale();
    eng::Quat q = n.localRotation();
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(p[k]) || !std::isfinite(s[k]) || std::fabs(p[k]) > 1e5f ||
          std::fabs(s[k]) > 1e5f)
        return true;
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(q[k])) return true;
    return false;
  };
  std::string found;
  auto look = [&](eng::Node& n) {
    if (found.empty() && bad(n)) {
      eng::Vec3 p = n.localPosition();
      found = n.name + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
              std::to_string(p.z);
    }
  };
  if (eng::Node* level = game::Global::Level.get()) level->visit(look);
  if (game::Global::Camera) look(*game::Global::Camera->node());
  if (!found.empty()) failure("a NaN or runaway pose: " + found);
}

void Soak::randomEvent() {
  eng::World& w = g_.world();
  game::LevelUI* ui = game::Global::LevelUI.get();
  int r = pick(100);
  if (r < 40) {
    eng::Vec2 at = anywhere();
    note("tap");
    w.pointer().press(at);
    frame();
    w.pointer().release(at);
    frames(1 + pick(3));
  } else if (r < 65) {
    eng::Vec2 at = anywhere();
    note("drag");
    w.pointer().press(at);
    frame();
    int steps = 2 + pick(20);
    eng::Vec2 step{uniform(-60, 60), uniform(-60, 60)};
    for (int i = 0; i < steps && failed_.empty(); ++i) {
      at += step + eng::Vec2(uniform(-10, 10), uniform(-10, 10));
      w.pointer().move(at);
      frame();
    }
    w.pointer().release(at);
    frames(1 + pick(3));
  } else if (r < 73) {
    note("back key");
    auto& key = w.ensureService<eng::BackKey>();
    key.pressed = true;
    ++key.presses;
    frame();
    key.pressed = false;
  } else if (r < 78) {
    note("pause");
    w.applicationPause(true);
    frames(1 + pick(3));
    w.applicationPause(false);
    frame();
  } else if (r < 81) {
    note("restart");
    ++restarts_;
    if (ui) ui->ButtonRestart();
    frame();
  } else if (r < 86) {
    note("hint");
    if (ui) ui->ButtonHelp();
    frames(1 + pick(30));
  } else {
    note("wait");
    frames(1 + pick(30));
  }
}

// Quiets the level, saves it, starts it again from the save, and compares.
bool Soak::endCheck() {
  if (game::Global::Recorder && game::Global::Recorder->play && game::Global::LevelUI)
    game::Global::LevelUI->ButtonBreak();
  if (!g_.settle(60, kBusyLimitFrames)) {
    failure("the level does not get quiet at the end");
    return false;
  }
  if (g_.world().sceneName() != o_.scene ||
      (game::Global::LevelUI && game::Global::LevelUI->ended())) {
    // A level that has ended keeps no snapshot: its next visit starts fresh.
    endNote_ = ", the level ended (no snapshot to compare)";
    return true;
  }
  if (!game::Global::LevelSaver || !game::Global::LevelSaver->Save(o_.scene)) {
    failure("the level cannot save");
    return false;
  }
  const std::string file = eng::dataDir() + "/" + o_.scene + ".json";
  eng::RecordJson saved = eng::RecordJson::parse(*eng::readFile(file));
  bool allDone = !saved["tasks"].empty();
  for (const auto& t : saved["tasks"]) allDone = allDone && t.value("value", false);
  if (allDone) {
    // Every task done: the level is over, and its next start ends it.
    endNote_ = ", every task done (the level is over; no state to compare)";
    return true;
  }
  if (!g_.start(o_.scene)) {
    failure("the level does not start from its save");
    return false;
  }
  if (!g_.waitStarted()) {  // the start restores the save
    failure("the level does not finish its start from its save (now in " +
            g_.world().sceneName() + ")");
    return false;
  }
  if (!g_.settle(60, kBusyLimitFrames)) {
    game::LevelUI* ui = game::Global::LevelUI.get();
    failure("the level started from its save does not get quiet (scene " +
            g_.world().sceneName() + (ui ? "" : ", no level UI") +
            (ui && ui->freeze ? ", frozen" : "") +
            (game::Cutscene::isPlaying ? ", in a cutscene" : "") + "); saved tasks " +
            saved["tasks"].dump() + ", triggers " + saved["triggers"].dump());
    return false;
  }
  for (const std::string& p : g_.takeProblems())
    if (lossLine(p)) failure("the level refuses its own save: " + p);
  if (!game::Global::LevelSaver) {
    failure("the level has no snapshot keeper after its start");
    return false;
  }
  eng::RecordJson now = eng::toJson(game::Global::LevelSaver->Capture());
  frames(30);
  eng::RecordJson later = eng::toJson(game::Global::LevelSaver->Capture());
  std::string d = soak::snapshotDifference(saved, now, soak::movingNodes(now, later));
  if (!d.empty())
    failure("a save then a load gives back another state: " + d + "\n  saved triggers " +
            saved.value("triggers", eng::RecordJson()).dump() + "\n  loaded triggers " +
            now.value("triggers", eng::RecordJson()).dump());
  return failed_.empty();
}

int Soak::run() {
  if (!g_.start(o_.scene)) {
    std::fprintf(stderr, "soak: the scene %s does not start\n", o_.scene.c_str());
    return 1;
  }
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      long long start = frameStartNs;
      if (start && Clock::now().time_since_epoch().count() - start >
                       std::chrono::nanoseconds(std::chrono::seconds(kWatchdogSeconds)).count()) {
        std::fprintf(stderr, "soak %s: one frame has run for over %d s: a hang. Events before it:\n",
                     o_.scene.c_str(), kWatchdogSeconds);
        for (auto& h : history_) std::fprintf(stderr, "  %s\n", h.c_str());
        std::_Exit(3);
      }
    }
  });
  for (event_ = 0; event_ < o_.events && failed_.empty(); ++event_) randomEvent();
  if (failed_.empty()) endCheck();
  done = true;
  watchdog.join();
  std::printf("soak %s seed %u: %ld events, %ld frames, %ld restarts, left the level %ld times, "
              "slowest frame %.3f s, %ld frames over 1 s%s%s\n",
              o_.scene.c_str(), o_.seed, event_, totalFrames_, restarts_, leftLevel_, slowest_,
              slowFrames_, failed_.empty() ? endNote_.c_str() : "", "");
  if (!failed_.empty()) {
    std::fprintf(stderr, "soak %s seed %u FAILED: %s\nEvents before it:\n", o_.scene.c_str(),
                 o_.seed, failed_.c_str());
    for (auto& h : history_) std::fprintf(stderr, "  %s\n", h.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--scene") o.scene = v;
    else if (a == "--events") o.events = std::stol(v);
    else if (a == "--seed") o.seed = static_cast<unsigned>(std::stoul(v));
    else {
      std::fprintf(stderr, "usage: %s [--scene NAME] [--events N] [--seed N]\n", argv[0]);
      return 2;
    }
  }
  auto dir = std::filesystem::temp_directory_path() /
             ("papershards-soak-" + std::to_string(::getpid()));
  int rc;
  {
    Soak s(o, dir.string());
    rc = s.run();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
