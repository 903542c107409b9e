#pragma once
// Shows the player where a finger goes, from the level's recorded solution: the finger of a
// hint's replay, the first hint's pulse on the next thing to touch, and the one-time teaching of
// a move never made before (a look from a point of view, a tap on the ground, a drag or turn,
// using an item), which stops for good once the player has made that move.
//
// A behaviour on the level UI's root; its marks are the nodes "Finger" and "Nudge" there.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "state/recorder.hpp"

namespace game {

class Guide : public eng::BehaviourT<Guide> {
 public:
  Guide() = default;
  Guide(const Guide& o) : eng::BehaviourT<Guide>(o) {}  // a copy finds its own marks

  static constexpr float kNudgeSeconds = 4.f;
  static constexpr float kIdleBeforeTeaching = 2.5f;  // quiet seconds before a move is shown

  // The first hint of a task: the next thing to touch pulses for a while. False when the
  // solution names nothing to touch that is there now.
  bool NudgeFor(const std::string& task);
  bool nudging() const { return !gesture_.empty(); }
  // The kind of move a press on that name teaches, "" for none: "pov", "ground", "drag", "item".
  static std::string KindOf(const std::string& name);
  // The player has made a move of that kind: it is never taught again.
  static void Learned(const std::string& kind);
  static bool Knows(const std::string& kind);

  void update() override;

 private:
  void startNudge(const Recorder::Touch& press, bool teaching);
  void stopNudge();
  bool targetPoint(eng::Vec2& px) const;  // the nudged thing on screen now
  void place(eng::Node* mark, eng::Vec2 px, float size, float alpha);
  void showReplayFinger();
  void showNudge();
  void maybeTeach();
  eng::Ref<eng::Node> finger_, nudge_;
  std::vector<Recorder::Touch> gesture_;  // the nudged press up to its release
  bool teaching_ = false;
  double nudgeStart_ = 0;
  double lastPress_ = 0;
  double nextLook_ = 0;
  double upAt_ = -1;  // when the replay's finger last lifted
  bool wasDown_ = false;
};

}  // namespace game
