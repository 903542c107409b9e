#pragma once
// The game without a window, in this process: the packaged content, one world stepped by fixed
// frames, and a data folder of its own. Shared by the fuzz target that restores snapshots into a
// real level, the random-hands soak and the sudden-death writer.
#include <memory>
#include <string>
#include <vector>

#include "engine/content.hpp"
#include "engine/world.hpp"

namespace soak {

class HeadlessGame {
 public:
  // dataDir: where preferences and snapshots go (created). quiet: log lines are dropped, except
  // those the caller asks for with watchLog.
  HeadlessGame(const std::string& dataDir, bool quiet);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  eng::World& world() { return *world_; }
  eng::ContentLibrary& content() { return *lib_; }
  // Loads the scene now (its snapshot, if any, is restored by its start). False when it failed.
  bool start(const std::string& scene);
  // Steps until the level is set up and not busy for `quietFrames` frames in a row, at most
  // maxFrames. True when it got quiet.
  bool settle(int quietFrames = 60, int maxFrames = 60 * 60);
  // Steps until the level's start has run (its snapshot restored, its UI set up), at most
  // maxFrames. True when it has.
  bool waitStarted(int maxFrames = 60 * 60);
  // Level scenes of the packaged content: "Level" followed by anything.
  std::vector<std::string> levels() const;

  // Warnings and errors logged since the last call.
  std::vector<std::string> takeProblems();

 private:
  std::shared_ptr<eng::ContentLibrary> lib_;
  std::unique_ptr<eng::World> world_;
  std::vector<std::string> problems_;
  bool quiet_;
};

// Whether the level reports itself busy (not set up, frozen, or in a cutscene).
bool levelBusy();

}  // namespace soak
