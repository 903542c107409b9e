#pragma once
// A level played by the autoplayer's gestures with the shipped content, for the end-to-end
// tests of each level: its result, the log it wrote and the scene it left in.
#include <string>
#include <vector>

#include "autoplay/autoplayer.hpp"
#include "engine/world.hpp"
#include "temp_dir.hpp"

namespace game {
class LevelScript;
}

namespace level_play {

struct LevelRun {
  autoplay::Autoplayer::Result result = autoplay::Autoplayer::Result::Running;
  std::string finalLine;
  std::vector<std::string> log;
  std::string sceneAfter;
};

struct Rounds {
  bool hints = false, reopen = false;
};

// Plays `scene`'s walkthrough, with hints or reopening when asked. `from` -> `to` edits the
// walkthrough's text first when given. At most `minutes` of game time.
LevelRun Play(const std::string& scene, Rounds rounds = {}, const std::string& from = "",
              const std::string& to = "", int minutes = 10);

// The log lines that start with `head`.
std::vector<std::string> LinesStarting(const LevelRun& run, const std::string& head);
// The tasks completed, in order.
std::vector<std::string> TasksCompleted(const LevelRun& run);
// The tasks whose hint replayed and left the level as it was, in order.
std::vector<std::string> HintsReplayed(const LevelRun& run);

// A level's shipped scene started headless, for its rules one interaction at a time, reported
// as the objects report them. Its log is kept quiet.
struct LevelWorld {
  eng::World w;
  LogCapture quiet;
  explicit LevelWorld(std::string scene, double frameSeconds = 1.0 / 30);
  ~LevelWorld();
  // Loads the scene and runs until its start-up has finished.
  bool start();
  // Runs until the level is idle: no tracked routine, no camera show, cutscene or clip.
  void settle();
  game::LevelScript& script();
  eng::Node* at(const std::string& name);
  // Reports t1 on t2 and runs until the level is idle again, its tasks landed.
  void interact(eng::Node* t1, eng::Node* t2);
  void interact(const std::string& name) { interact(at(name), at(name)); }
  bool done(const std::string& task);

 private:
  std::string scene_;
};

}  // namespace level_play
