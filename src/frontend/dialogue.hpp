#pragma once
// Subtitles in cutscene timelines: a "DialogueTrack" holds DialogueClips, each with the key of
// one spoken line. While a clip runs its line shows on the shared subtitle text ("Sub" under
// "Subs"), once, as it begins; when the clip ends or the run pauses the line is hidden again.
//
// Content: {"type": "DialogueTrack", "clips": [{"start": 0.5, "duration": 2, "text": "key"}]}
#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/timeline.hpp"
#include "engine/ui_widgets.hpp"

namespace eng {
class TimelinePlayer;
}

namespace game {

// The per-clip, per-run state of a subtitle.
struct DialogueBehaviour {
  std::string text;          // the line's translation key
  bool clipPlayed = false;   // the line is showing
  eng::Ref<eng::TimelinePlayer> director;

  // The subtitle text: "Sub" under "Subs"; null when either is missing.
  eng::Text* GetSubs() const;
  // Called every evaluated frame the clip runs in, with its weight there.
  void ProcessFrame(float weight);
  // The clip stopped or the run paused.
  void Hide();
};

// The clip asset. No blending or other clip capabilities.
struct DialogueClip {
  DialogueBehaviour template_;
  DialogueBehaviour CreatePlayable(eng::TimelinePlayer& player) const;
};

// The track type: its playback makes one playable per clip when a run starts.
class DialogueTrack : public eng::TrackPlayback {
 public:
  using TrackPlayback::TrackPlayback;
  static const char* const kType;

  void onPlay() override;
  void process(const eng::TimelineClip& c, double localTime) override;
  void onEnd(const eng::TimelineClip& c) override;
  void onPause() override;
  const std::vector<DialogueBehaviour>& playables() const { return playables_; }

 private:
  DialogueBehaviour* of(const eng::TimelineClip& c);
  std::vector<DialogueBehaviour> playables_;
};

}  // namespace game
