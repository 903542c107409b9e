#pragma once
// The solution recorder on the main camera and its hint playback.
#include <string>

#include "engine/component.hpp"
#include "engine/routine.hpp"

namespace game {

class Recorder : public eng::BehaviourT<Recorder> {
 public:
  bool rec = false;        // recording a solution
  bool play = false;       // a hint playback runs; player input is ignored
  bool cut = false;        // a cutscene runs; the recording clock stands still
  bool playbreak = false;  // the player asked to stop the playback
  // Takes the playback copies of the level and the inventory at level start.
  void Init();
  // Replays the solution of task `reco` (or, for "", `dur` seconds from `start`), tracked;
  // ignored while a playback runs.
  void Play(const std::string& reco, float start, float dur);

 private:
  eng::Routine Playback(std::string reco, float start, float dur);
  // The old-film overlay and the stop button while replaying, the level's buttons otherwise.
  static void ShowPlaybackUI(bool on);
};

}  // namespace game
