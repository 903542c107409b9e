#pragma once
// Where the mix goes. The system's output (engine/host.hpp) pulls it from its own thread at the sound card's pace; the
// null device produces nothing and moves the mixer on by the world's clock instead, so headless
// runs and tests see clips end exactly when they would have been heard ending.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio_mixer.hpp"

namespace eng {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* name() const = 0;
  // True when the device itself drives the mixer in real time.
  virtual bool drivesMixer() const = 0;
  // Brings the mixer up to `seconds` of clock time. Devices that drive the mixer ignore it.
  virtual void sync(Mixer& mixer, double seconds) = 0;
  // Holds the output (everything stays where it is) or lets it go on.
  virtual void setPaused(bool) {}
};

class NullAudioDevice : public AudioDevice {
 public:
  // `seconds`: the clock reading from which time counts.
  explicit NullAudioDevice(double seconds = 0) : start_(seconds) {}
  const char* name() const override { return "null"; }
  bool drivesMixer() const override { return false; }
  void sync(Mixer& mixer, double seconds) override;

 private:
  double start_;
  uint64_t done_ = 0;  // device frames advanced since start_; whole frames, so nothing drifts
};


}  // namespace eng
