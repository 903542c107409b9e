// Sounds in cutscene timelines: a "SoundTrack" clip plays its one-shot sound as it begins.
//
// Content: {"type": "SoundTrack", "clips": [{"start": 1.5, "sound": "bigmech", "pitch": 0.9}]}
// A clip's duration defaults to 0 (a cue); a skipped cutscene's later cues never begin.
#include <string>

#include "engine/json_fields.hpp"
#include "engine/timeline.hpp"
#include "frontend/sfx.hpp"

namespace game {
namespace {

struct SoundCue {
  std::string sound;
  float pitch = 1;
};

class SoundTrack : public eng::TrackPlayback {
 public:
  using TrackPlayback::TrackPlayback;
  void onBegin(const eng::TimelineClip& c) override {
    const auto& cue = std::any_cast<const SoundCue&>(c.value);
    PlaySfx(cue.sound, cue.pitch);
  }
};

eng::TrackType soundTrack() {
  eng::TrackType t = eng::TrackType::of<SoundTrack>();
  t.readClip = [](eng::TimelineClip& c) {
    SoundCue cue;
    const eng::Json& j = eng::requireField(c.data, "sound");
    if (!j.is_string() || j.get<std::string>().empty())
      throw eng::FieldError("sound: expected a sound's name, got " + j.dump());
    cue.sound = j.get<std::string>();
    if (auto p = c.data.find("pitch"); p != c.data.end()) {
      if (!p->is_number() || p->get<double>() <= 0)
        throw eng::FieldError("pitch: expected a number above 0, got " + p->dump());
      cue.pitch = p->get<float>();
    }
    if (!c.data.contains("duration")) c.duration = 0;
    c.value = cue;
  };
  t.clipFields = {"sound", "pitch"};
  return t;
}

const eng::TrackRegistrar kSoundTrack("SoundTrack", soundTrack());

}  // namespace
}  // namespace game
