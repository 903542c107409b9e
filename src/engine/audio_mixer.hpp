#pragma once
// A fixed pool of playback channels mixed into interleaved float stereo at the device rate.
//
// Channels are never created while the game runs. A channel is either reserved (an AudioSource
// owns it for its whole life) or free; play(clip, ...) takes the first free idle channel and, when
// every one is busy, refuses (returns -1): nothing already sounding is cut off.
//
// Every method locks, so the game thread and the device's callback thread can share a mixer.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio_clip.hpp"

namespace eng {

class Mixer {
 public:
  static constexpr int kDefaultChannels = 32;
  static constexpr int kDefaultRate = 44100;
  static constexpr float kMaxPitch = 16.f;

  explicit Mixer(int channels = kDefaultChannels, int deviceRate = kDefaultRate);

  int channelCount() const { return static_cast<int>(ch_.size()); }
  int deviceRate() const;
  void setDeviceRate(int hz);
  // Scales the whole mix; 0..1.
  void setMasterVolume(float v);
  float masterVolume() const;

  // A channel for one owner: an idle one, else one playing a one-shot (which stops); -1 when every
  // channel is reserved already.
  int reserve();
  // Stops the channel and gives it back to the pool.
  void release(int ch);
  bool reserved(int ch) const;

  // One-shot convenience: the first unreserved idle channel, started now; -1 when none is idle.
  int play(std::shared_ptr<const AudioClip> clip, float volume = 1.f, float pitch = 1.f, bool loop = false);

  // Per channel. Unknown channel numbers are ignored (reads give defaults).
  void setClip(int ch, std::shared_ptr<const AudioClip> clip);  // stops the channel
  std::shared_ptr<const AudioClip> clip(int ch) const;
  void setVolume(int ch, float v);  // clamped to 0..1
  float volume(int ch) const;
  void setPitch(int ch, float p);   // playback speed by resampling, clamped to 0..kMaxPitch
  float pitch(int ch) const;
  void setLoop(int ch, bool on);
  bool loop(int ch) const;
  void play(int ch);     // from the start, also when already playing
  void stop(int ch);     // and rewind
  void pause(int ch);    // keeps the position
  void unpause(int ch);
  // Playing and not paused.
  bool isPlaying(int ch) const;
  bool isPaused(int ch) const;
  // Position in seconds of the clip (unaffected by pitch).
  double time(int ch) const;
  void setTime(int ch, double seconds);

  // Writes `frames` stereo frames (2 floats each) of the mix into `out`.
  void mix(float* out, size_t frames);
  // Moves every playing channel on by `frames` device frames without producing sound.
  void advance(size_t frames);

 private:
  struct Channel {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.f, pitch = 1.f;
    bool loop = false, playing = false, paused = false, reserved = false;
    double pos = 0;  // in clip frames
  };
  Channel* at(int ch);
  const Channel* at(int ch) const;
  // Locked access to one channel; unknown channels are ignored or read as `fallback`.
  template <class F>
  void edit(int ch, F&& f) {
    std::lock_guard lk(m_);
    if (Channel* c = at(ch)) f(*c);
  }
  template <class T, class F>
  T read(int ch, T fallback, F&& f) const {
    std::lock_guard lk(m_);
    const Channel* c = at(ch);
    return c ? f(*c) : fallback;
  }
  // Clip frames per device frame.
  double step(const Channel& c) const;
  // Moves c on by `frames` clip frames; false when a one-shot ran out.
  static bool move(Channel& c, double frames);

  mutable std::mutex m_;
  std::vector<Channel> ch_;
  int rate_;
  float master_ = 1.f;
};

// Keeps a sum of sources under full scale: linear up to the knee, then a smooth curve that
// flattens out at 1 and never goes past it, so loud overlaps compress instead of wrapping or clicking.
float softClip(float x);

}  // namespace eng
