#pragma once
// The one sound manager of the run, on the kept object "Sound" made from the template
// "prefabs/Sound". Its channels are the AudioSources on that object, in their order there;
// their number bounds how many sounds play at once. Clips are played by name and kept once
// loaded.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"

namespace game {

class Sound : public eng::BehaviourT<Sound> {
 public:
  std::vector<std::shared_ptr<const eng::AudioClip>> sounds;  // every clip loaded, in load order
  float svolume = 1;  // sound effects
  float mvolume = 1;  // music

  // Plays the clip on the first idle channel; with `single`, not while it sounds anywhere.
  // Dropped when every channel is busy.
  void Play(const std::string& name, bool loop, bool single, float pitch);
  // The cached clip, else the one loaded from "Audio/" + name (then cached); null if none.
  std::shared_ptr<const eng::AudioClip> Get(const std::string& name);
  // Re-applies the two volumes to every channel holding a clip, without restarting anything.
  void UpdateVolume();
  // Stops the looping channels holding that clip; one-shots play on.
  void StopLoop(const std::string& name);
  // Stops every looping channel; one-shot sounds play on.
  void StopLoopAll();

  // The player's switches: volume 1 or 0 at once, remembered as "sound" / "music".
  void SetSoundOn(bool on);
  void SetMusicOn(bool on);

  // Creates the run's sound manager (Global::Sound) from "prefabs/Sound" unless one is alive.
  static void SoundInit(eng::World& w);

  // Music is any clip whose name holds "bgm" or "music"; it follows mvolume, the rest svolume.
  static bool IsMusic(const std::string& name);
  float VolumeFor(const std::string& name) const;
  std::vector<eng::AudioSource*> Channels() const;

  void awake() override;

 private:
  // f(channel) in order until it answers false; no allocation, so a sound costs no objects.
  template <class F>
  void eachChannel(F&& f) const {
    for (const auto& c : node()->components())
      if (auto* s = dynamic_cast<eng::AudioSource*>(c.get()); s && s->channel() >= 0 && !f(*s)) return;
  }
  void applyVolume(eng::AudioSource& ch) const;
};

}  // namespace game
