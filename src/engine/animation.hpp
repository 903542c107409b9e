#pragma once
// The animation player: named clips played on layers below its node.
//
// Each frame (the animate pass) every playing clip advances by the world's scaled frame time and
// is sampled in ascending layer order, so a higher layer overrides what a lower one sets on the
// same property. Playing a clip stops the other clips on its layer. A looping clip wraps; a
// once clip lands exactly on its last pose, stops, and leaves the pose as it is.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation_clip.hpp"
#include "engine/component.hpp"

namespace eng {

struct AnimationState {
  ClipPtr clip;
  float time = 0;   // seconds into the clip
  float speed = 1;  // time multiplier, may be negative
  int layer = 0;
  bool playing = false;
  uint64_t order = 0;   // when it was started, to keep play order within a layer
  uint64_t startFrame = 0;

  const std::string& name() const { return clip->name; }
  bool loop() const { return clip->loop; }
  // 0..1 through the clip (wrapped for loops); 1 for an empty clip.
  float normalizedTime() const;
};

class Animation : public BehaviourT<Animation> {
 public:
  std::vector<ClipPtr> clips;
  bool playAutomatically = false;
  std::string defaultClip;  // played at start when playAutomatically; "" = the first clip

  Animation() = default;
  Animation(const Animation& o);

  // Adds or replaces a clip by its name.
  void addClip(ClipPtr clip);
  ClipPtr clip(const std::string& name) const;

  // Starts the clip on a layer (from the start unless it is already playing, which only moves
  // it to that layer) and stops the other clips of that layer. False for an unknown name.
  bool play(const std::string& name, int layer = 0);
  bool play() { return play(defaultName()); }
  // By-name operation for content (buttons, tools).
  void playNamed(const std::string& name) { play(name); }
  // Restarts a clip from its start, whether it was playing or not.
  bool rewind(const std::string& name);
  // Stops the clip; the pose stays where it was. The next play starts over.
  void stop(const std::string& name);
  void stop();
  bool isPlaying(const std::string& name) const;
  bool isPlaying() const;
  // A once clip is playing; looping clips never count.
  bool isPlayingOnce() const;
  // Moves a clip to a layer without playing it.
  void setLayer(const std::string& name, int layer);
  void setSpeed(const std::string& name, float speed);
  void setTime(const std::string& name, float seconds);
  void setNormalizedTime(const std::string& name, float t);
  // Puts the clip's pose at time t (seconds) on the nodes now, without playing it.
  bool sample(const std::string& name, float t);

  AnimationState* state(const std::string& name);
  const AnimationState* state(const std::string& name) const;
  const std::vector<AnimationState>& states() const { return states_; }

  void start() override;
  void animate() override;

 private:
  std::string defaultName() const;
  AnimationState* ensureState(const std::string& name);
  std::vector<AnimationState> states_;
  uint64_t nextOrder_ = 0;
};

}  // namespace eng
