#pragma once
// Sampled sound in memory: mono or stereo, 16-bit integer or float samples, any sample rate.
// Clips are immutable once built and shared between the game and the mixer thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

enum class SampleFormat { Int16, Float32 };

class AudioClip {
 public:
  // Interleaved samples; channels is 1 or 2. Returns null (and sets error) on a bad shape.
  static std::shared_ptr<AudioClip> fromInt16(std::string name, int sampleRate, int channels,
                                              std::vector<int16_t> samples, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> fromFloat(std::string name, int sampleRate, int channels,
                                              std::vector<float> samples, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  int sampleRate() const { return rate_; }
  int channels() const { return channels_; }
  SampleFormat format() const { return format_; }
  size_t frames() const { return frames_; }
  double length() const { return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0.0; }

  // Sample of one channel at a frame, in -1..1. Mono clips answer the same for both channels.
  float sample(size_t frame, int channel) const {
    size_t i = frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel < channels_ ? channel : 0);
    return format_ == SampleFormat::Int16 ? static_cast<float>(i16_[i]) * (1.0f / 32768.0f) : f32_[i];
  }

 private:
  AudioClip() = default;
  template <class T>
  static std::shared_ptr<AudioClip> make(std::string name, int sampleRate, int channels, std::vector<T> samples,
                                         std::string* error);
  std::string name_;
  int rate_ = 0;
  int channels_ = 1;
  SampleFormat format_ = SampleFormat::Int16;
  size_t frames_ = 0;
  std::vector<int16_t> i16_;
  std::vector<float> f32_;
};

// RIFF/WAVE with 16-bit PCM, mono or stereo. Anything else is refused with a message saying what
// the file holds, so a content author knows what to re-export.
std::shared_ptr<AudioClip> parseWav(std::span<const uint8_t> bytes, std::string name, std::string& error);
std::shared_ptr<AudioClip> loadWavFile(const std::filesystem::path& path, std::string name,
                                       std::string& error);

}  // namespace eng
