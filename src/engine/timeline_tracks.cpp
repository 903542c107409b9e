// The built-in track types: "Animation" and "Activation".
#include <algorithm>
#include <cmath>

#include "engine/animation_clip.hpp"
#include "engine/node.hpp"
#include "engine/timeline_player.hpp"

namespace eng {

namespace {

// Stored in the clip's value by readAnimationClip and read back by AnimationPlayback::process,
// which names this exact type in its any_cast.
struct AnimationClipUse {
  ClipPtr clip;
  double speed = 1;
  double offset = 0;  // seconds into the clip at the timeline clip's start
};

// Samples the clip on the bound node (the player's own node when the track has no binding).
class AnimationPlayback : public TrackPlayback {
 public:
  using TrackPlayback::TrackPlayback;
  // Maps clip-local time to animation time: with offset 0.5, speed 2 and local 1.5, t is 3.5, and
  // a looping clip of length 3 is sampled at 0.5.
  void process(const TimelineClip& c, double local) override {
    Node* target = track().binding.empty() ? player().node() : bound();
    if (!target) return;
    const auto& use = std::any_cast<const AnimationClipUse&>(c.value);
    double t = use.offset + local * use.speed;
    const double len = use.clip->length;
    // The length test keeps fmod from dividing by zero, which would give NaN. A clip that does not
    // loop gets t unwrapped, even past its end.
    if (use.clip->loop && len > 0) t = std::fmod(t, len);
    use.clip->sample(*target, static_cast<float>(t));
  }
};

void readAnimationClip(TimelineClip& c) {
  AnimationClipUse use;
  withinField("clip", [&] { use.clip = ClipLibrary::instance().read(requireField(c.data, "clip"), kClipWhat); });
  use.speed = readNumberField(c.data, "speed", 1);
  // Checked before the duration is worked out below, which divides by speed. For length 4, offset
  // 1 and speed 2 that duration is 1.5; an offset past the end gives 0.
  if (use.speed <= 0) throw FieldError("speed: " + numberText(use.speed) + " is not above 0");
  use.offset = readNumberField(c.data, "offset", 0);
  if (use.offset < 0) throw FieldError("offset: " + numberText(use.offset) + " is negative");
  // Left out, the duration plays the rest of the clip once.
  if (!c.data.contains("duration")) c.duration = std::max(0.0, use.clip->length - use.offset) / use.speed;
  c.value = use;
}

// What ActivationPlayback::onStop does to the bound node.
enum class AfterPlay { Leave, Active, Inactive, Revert };

void readActivationTrack(TimelineTrack& t) {
  std::string s = readStringField(t.data, "after", "leave");
  AfterPlay a;
  if (s == "leave") a = AfterPlay::Leave;
  else if (s == "active") a = AfterPlay::Active;
  else if (s == "inactive") a = AfterPlay::Inactive;
  else if (s == "revert") a = AfterPlay::Revert;
  else throw FieldError("after: expected one of leave, active, inactive, revert, got \"" + s + "\"");
  // Must hold an AfterPlay, since onStop casts the value back to that type.
  t.value = a;
}

// The bound node is active while a clip runs and inactive between clips.
class ActivationPlayback : public TrackPlayback {
 public:
  using TrackPlayback::TrackPlayback;
  // Remembers the node's own active flag before the clips change it, for AfterPlay::Revert.
  void onPlay() override {
    if (Node* n = bound()) wasActive_ = n->activeSelf();
  }
  void onBegin(const TimelineClip&) override { set(true); }
  void onEnd(const TimelineClip&) override { set(false); }
  void onStop() override {
    switch (std::any_cast<AfterPlay>(track().value)) {
      case AfterPlay::Leave: break;
      case AfterPlay::Active: set(true); break;
      case AfterPlay::Inactive: set(false); break;
      case AfterPlay::Revert: set(wasActive_); break;
    }
  }

 private:
  // Does nothing without a bound node, and skips setActive when the flag already has the wanted
  // value.
  void set(bool on) {
    if (Node* n = bound(); n && n->activeSelf() != on) n->setActive(on);
  }
  bool wasActive_ = false;
};

TrackType animationTrack() {
  TrackType t = TrackType::of<AnimationPlayback>();
  t.readClip = readAnimationClip;
  t.clipFields = {"clip", "speed", "offset"};
  return t;
}

TrackType activationTrack() {
  TrackType t = TrackType::of<ActivationPlayback>();
  t.readTrack = readActivationTrack;
  t.trackFields = {"after"};
  return t;
}

// Built during static initialisation, so both names are registered without an explicit call.
const TrackRegistrar kAnimationTrack("Animation", animationTrack());
const TrackRegistrar kActivationTrack("Activation", activationTrack());

}  // namespace

}  // namespace eng
