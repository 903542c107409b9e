#pragma once
// Sound for the world: the `Audio` service (one mixer, one output device, clips by resource name)
// and the `AudioSource` behaviour that plays one clip on a channel of its own.
//
// Output starts on the null device; the application opens the sound card with openDevice().
// Clips are WAV files named "<name>.wav" under clipFolder.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio_clip.hpp"
#include "engine/audio_device.hpp"
#include "engine/audio_mixer.hpp"
#include "engine/component.hpp"

namespace eng {

class World;

class Audio {
 public:
  explicit Audio(World& w, int channels = Mixer::kDefaultChannels);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The mixer, first brought up to the world's unscaled time when no real device drives it.
  Mixer& mixer();
  // Opens the SDL output. On failure the null device stays and `error` says why.
  bool openDevice(std::string& error);
  // Back to the null device, counting from the world's current time.
  void closeDevice();
  const AudioDevice& device() const { return *device_; }
  // While the game is not seen, the music and every other sound wait where they are.
  void setPaused(bool on) { device_->setPaused(on); }

  // Folder of "<name>.wav" clips; by default "resources/Audio" next to the executable.
  std::filesystem::path clipFolder;
  // The clip of that resource name, loaded once and kept. None when no such file exists; a file
  // that cannot be read is reported once. Names that would leave clipFolder are refused.
  std::shared_ptr<const AudioClip> clip(const std::string& name);
  static bool validClipName(const std::string& name);

 private:
  World& world_;
  Mixer mixer_;
  std::unique_ptr<AudioDevice> device_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::set<std::string> reported_;
};

// One playback channel on a node. `clip` names a resource (see Audio::clip); setClip() takes a
// clip directly. Changes to the public fields take effect at the next late update, the setters at
// once. The source stops when disabled and gives its channel back when destroyed.
class AudioSource : public BehaviourT<AudioSource> {
 public:
  std::string clip;
  float volume = 1.f;
  float pitch = 1.f;
  bool loop = false;
  bool playOnAwake = true;  // start whenever enabled, when there is a clip

  AudioSource() = default;
  // A copy plays on its own channel.
  AudioSource(const AudioSource& o);

  void play();
  void stop();
  void pause();
  void unpause();
  bool isPlaying() const;
  // Seconds into the clip.
  double time() const;
  void setTime(double seconds);

  void setClip(std::shared_ptr<const AudioClip> c);
  std::shared_ptr<const AudioClip> clipAsset() const { return asset_; }
  void setVolume(float v);
  void setPitch(float p);
  void setLoop(bool on);
  // Mixer channel, -1 before awake or when the mixer had none left.
  int channel() const { return channel_; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void lateUpdate() override;

 private:
  Mixer* mixer() const;
  // Loads `clip` when it names another clip than the one held; pushes fields to the channel.
  void apply();
  std::shared_ptr<const AudioClip> asset_;
  std::string missing_;
  int channel_ = -1;
};

}  // namespace eng
