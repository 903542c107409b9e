#pragma once
// Plays a timeline asset in the animate pass, advancing by the world's scaled frame time.
//
// play() starts from 0 and evaluates time 0 at once; the frame it is called in does not advance
// it. Reaching the end (for a timeline that does not loop) or stop() ends the running clips and
// then tells the "stopped" listeners, once per run. Disabling the player stops it the same way,
// so nothing waits forever on a sequence whose object went away.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/timeline.hpp"

namespace eng {

class TimelinePlayer : public BehaviourT<TimelinePlayer> {
 public:
  TimelinePtr asset;
  bool playOnAwake = false;  // play when the player starts

  TimelinePlayer() = default;
  TimelinePlayer(const TimelinePlayer& o);
  ~TimelinePlayer() override;

  // Starts from 0. Called during a run, starts that run over (its clips end first).
  void play();
  void stop();
  // Ends the run as reaching its end does (every clip gets its last frame), then stops: what a
  // skipped sequence leaves is what a watched one leaves.
  void finish();
  void pause();
  void resume();
  // From play() until the end or stop(); a paused run still counts.
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  double time() const { return time_; }
  double duration() const { return asset ? asset->duration : 0; }
  // Jumps within a run: clips left get onEnd, clips entered get onBegin, as in a frame.
  void setTime(double t);

  using Listener = std::function<void(TimelinePlayer&)>;
  // Called after each run ends. With an owner, the call is skipped once the owner is gone.
  int onStopped(Listener f, const Object* owner = nullptr);
  void removeListener(int id);

  // A binding names: "MainCamera" (the node tagged so), "./Path/Below" (from this node), a path
  // "Root/Child" from the scene roots, or a plain node name found anywhere (inactive included).
  Node* resolveBinding(const std::string& binding) const;
  const std::vector<std::unique_ptr<TrackPlayback>>& playbacks() const { return playbacks_; }

  void start() override;
  void animate() override;
  void onDisable() override;

 private:
  struct ListenerSlot {
    int id;
    Listener fn;
    std::shared_ptr<LifeBlock> owner;  // null: no owner
  };
  // Moves the run from `from` to `to`; `finishing` ends every clip. False when a callback
  // stopped or restarted the run.
  bool evaluate(double from, double to, bool initial, bool finishing);
  // f(playback, clip, active flag) over the clips of every playing track, until f answers false.
  template <class F>
  bool eachClip(F&& f);
  // Ends the run's clips and moves it out of the way; the caller tells the listeners.
  void endRun();
  void notifyStopped();

  std::vector<std::unique_ptr<TrackPlayback>> playbacks_;  // one per track, null when muted
  std::vector<std::vector<char>> active_;                 // per track, per clip
  std::vector<ListenerSlot> listeners_;
  TimelinePtr runAsset_;  // kept alive while its playbacks refer to its tracks
  // Ended runs, kept until the next frame: a callback of theirs may be what ended them.
  std::vector<std::unique_ptr<TrackPlayback>> retired_;
  std::vector<TimelinePtr> retiredAssets_;
  double time_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  uint64_t startFrame_ = 0;
  uint64_t run_ = 0;  // bumped by play and stop, so callbacks that do either end the old pass
  int nextListener_ = 0;
};

}  // namespace eng
