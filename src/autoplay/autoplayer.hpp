#pragma once
// The autoplayer: plays a level's walkthrough step by step through the pointer alone, waiting
// for the level to be idle before each step, and tells whether the level ended.
//
//   auto* ap = Autoplayer::Start(world, walkthrough);   // before or after the level loads
//   while (ap->running()) world.tick(dt);
//   ap->finalLine();   // "autoplay: level ended" or "autoplay: failed at step 4 (tap Chest): ..."
#include <functional>
#include <memory>
#include <string>

#include "autoplay/aim.hpp"
#include "autoplay/gestures.hpp"
#include "autoplay/walkthrough.hpp"
#include "engine/component.hpp"
#include "engine/routine.hpp"

namespace autoplay {

class Autoplayer : public eng::BehaviourT<Autoplayer> {
 public:
  enum class Result { Running, LevelEnded, Failed };

  std::shared_ptr<const Walkthrough> walkthrough;
  // Frames the level gets to end after the last step; 0: the walkthrough's step budget.
  int endFrames = 0;
  // Each time the current task changes: press the hint button, let the replay run to its end
  // and check that the level is as it was.
  bool hints = false;
  // After each completed task: leave for the menu through the level UI, open the level again
  // from its snapshot and go on.
  bool reopen = false;
  // Called after each step that went well (1-based number), in the frame it ended.
  std::function<void(int, const Step&)> stepDone;
  // Called with each step and its number once the level is idle, just before the step plays
  // (the content check looks at the level there).
  std::function<void(const Step&, int)> beforeStep;

  // On a new node kept across scene loads, so it sees the menu come up at the level's end.
  static Autoplayer* Start(eng::World& w, std::shared_ptr<const Walkthrough> walkthrough);

  Result result() const { return result_; }
  bool running() const { return result_ == Result::Running; }
  // 1-based step being played or the one that failed; 0 before the first.
  int stepNumber() const { return step_; }
  // Why it failed: "step 4 (tap Chest): ...".
  const std::string& failure() const { return failure_; }
  std::string finalLine() const;
  // Ends a run that has not finished (a frame limit, the window closed).
  void stop(const std::string& why);

  void start() override;
  // Watches for the level's end after the frame's routines, before a scene load can clear it.
  void lateUpdate() override;

 private:
  eng::Routine play();
  eng::Routine runStep(const Step& s, uint64_t lastFrame, Outcome& out);
  // Until the level is idle, or the expectation (when given) holds.
  eng::Routine waitIdle(uint64_t lastFrame, Outcome& out, const Step* expectation = nullptr);
  eng::Routine tapNode(const std::string& name, Outcome& out);
  eng::Routine turnStep(const Step& s, uint64_t lastFrame, Outcome& out);
  bool targetAndCamera(const std::string& target, eng::Node*& n, eng::Camera*& cam, Outcome& out);
  eng::Routine aimAgain(const std::string& target, eng::Node*& n, eng::Camera*& cam, Aim& aim,
                        Outcome& out);
  eng::Routine slideStep(const Step& s, uint64_t lastFrame, Outcome& out);
  eng::Routine foldStep(const Step& s, uint64_t lastFrame, Outcome& out);
  eng::Routine orbitStep(const Step& s, Outcome& out);
  eng::Routine orbitToward(std::string name, Outcome& out);
  eng::Routine useStep(const Step& s, Outcome& out);
  eng::Routine expectStep(const Step& s, uint64_t lastFrame, Outcome& out);
  // What is wrong with an expectation now; empty when it holds.
  std::string unmet(const Step& s);
  // Waits until the object has settled after a release (snap ended).
  eng::Routine waitSettled(uint64_t lastFrame, Outcome& out);
  // Aims until something is found, for a little while.
  eng::Routine aimPatiently(std::function<Aim()> aimer, Aim& out);
  // The hint and reopen rounds due before a step, once the level is idle.
  eng::Routine taskRounds(uint64_t lastFrame, Outcome& out);
  eng::Routine hintRound(const std::string& task, Outcome& out);
  eng::Routine reopenRound(const std::string& task, Outcome& out);
  eng::Routine pressButton(const std::string& name, Outcome& out);
  // Waits, up to `frames`, for cond; false when it never held.
  eng::Routine waitFor(std::function<bool()> cond, int frames, bool& held);
  void finish(Result r, std::string why = {});
  // EndLevel ran and the menu came up.
  bool levelEnded() const;

  Result result_ = Result::Running;
  int step_ = 0;
  std::string failure_;
  bool endingAtStart_ = false;  // a mark left by an earlier level proves nothing
  bool endSeen_ = false;
  std::string scene_;     // the level played, for reopening it
  std::string lastTask_;  // the current task when the rounds last looked
  size_t lastDone_ = 0;   // tasks complete then
};

}  // namespace autoplay
