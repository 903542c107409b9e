/*
 * Mixes the playing channels into stereo, or moves them on in silence by a number of device
 * frames. mix and advance both use step and move, so a clip runs at the same speed whether it is
 * heard or not. One mutex guards the channel state; at, step and move take no lock themselves and
 * count on the caller holding it. Code passed to edit or read must not call a locking method,
 * because the mutex is not recursive.
 */
#include "engine/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kKnee = 0.75f;
// std::clamp would let a NaN through, and a NaN pitch would spoil the play position for good. The
// setters pass the current value as fallback, so a bad number changes nothing.
float clampFinite(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

float softClip(float x) {
  float a = std::fabs(x);
  if (a <= kKnee) return x;
  // The curve leaves the knee at the same height and slope as the straight part, so there is no
  // kink. An input of 1 gives 0.75 + 0.25 * tanh(1), about 0.94.
  float y = kKnee + (1.f - kKnee) * std::tanh((a - kKnee) / (1.f - kKnee));
  return x < 0 ? -y : y;
}

// At least one channel and a rate of at least 1 Hz, since step divides by the rate.
Mixer::Mixer(int channels, int deviceRate)
    : ch_(static_cast<size_t>(std::max(channels, 1))), rate_(std::max(deviceRate, 1)) {}

Mixer::Channel* Mixer::at(int ch) {
  return ch >= 0 && ch < static_cast<int>(ch_.size()) ? &ch_[static_cast<size_t>(ch)] : nullptr;
}
const Mixer::Channel* Mixer::at(int ch) const {
  return ch >= 0 && ch < static_cast<int>(ch_.size()) ? &ch_[static_cast<size_t>(ch)] : nullptr;
}

int Mixer::deviceRate() const {
  std::lock_guard lk(m_);
  return rate_;
}
void Mixer::setDeviceRate(int hz) {
  std::lock_guard lk(m_);
  rate_ = std::max(hz, 1);
}
void Mixer::setMasterVolume(float v) {
  std::lock_guard lk(m_);
  master_ = clampFinite(v, 0.f, 1.f, master_);
}
float Mixer::masterVolume() const {
  std::lock_guard lk(m_);
  return master_;
}

int Mixer::reserve() {
  std::lock_guard lk(m_);
  // An idle channel first; failing that a one-shot gives way, since a source keeps its channel
  // for its whole life and would otherwise never get one.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < ch_.size(); ++i) {
      Channel& c = ch_[i];
      if (c.reserved || (pass == 0 && c.playing)) continue;
      // Clears what the last user left behind, so the new owner starts with no clip and with
      // volume and pitch at 1.
      c = Channel{};
      c.reserved = true;
      return static_cast<int>(i);
    }
  return -1;
}
void Mixer::release(int ch) {
  edit(ch, [](Channel& c) { c = Channel{}; });
}
bool Mixer::reserved(int ch) const {
  return read(ch, false, [](const Channel& c) { return c.reserved; });
}

int Mixer::play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
  if (!clip) return -1;
  std::lock_guard lk(m_);
  for (size_t i = 0; i < ch_.size(); ++i) {
    Channel& c = ch_[i];
    if (c.reserved || (c.playing && !c.paused)) continue;
    c = Channel{};
    c.clip = std::move(clip);
    c.volume = clampFinite(volume, 0.f, 1.f, 1.f);
    c.pitch = clampFinite(pitch, 0.f, kMaxPitch, 1.f);
    c.loop = loop;
    // An empty clip still yields a channel number, but the channel stays idle.
    c.playing = c.clip->frames() > 0;
    return static_cast<int>(i);
  }
  return -1;
}

void Mixer::setClip(int ch, std::shared_ptr<const AudioClip> clip) {
  std::shared_ptr<const AudioClip> old;  // freed outside the lock
  {
    std::lock_guard lk(m_);
    Channel* c = at(ch);
    if (!c) return;
    old = std::move(c->clip);
    c->clip = std::move(clip);
    c->playing = c->paused = false;
    c->pos = 0;
  }
}
std::shared_ptr<const AudioClip> Mixer::clip(int ch) const {
  return read(ch, std::shared_ptr<const AudioClip>(), [](const Channel& c) { return c.clip; });
}
void Mixer::setVolume(int ch, float v) {
  edit(ch, [v](Channel& c) { c.volume = clampFinite(v, 0.f, 1.f, c.volume); });
}
float Mixer::volume(int ch) const {
  return read(ch, 0.f, [](const Channel& c) { return c.volume; });
}
void Mixer::setPitch(int ch, float p) {
  edit(ch, [p](Channel& c) { c.pitch = clampFinite(p, 0.f, kMaxPitch, c.pitch); });
}
float Mixer::pitch(int ch) const {
  return read(ch, 1.f, [](const Channel& c) { return c.pitch; });
}
void Mixer::setLoop(int ch, bool on) {
  edit(ch, [on](Channel& c) { c.loop = on; });
}
bool Mixer::loop(int ch) const {
  return read(ch, false, [](const Channel& c) { return c.loop; });
}
void Mixer::play(int ch) {
  edit(ch, [](Channel& c) {
    // Empty clips never start, which keeps move from taking a remainder by zero frames.
    if (!c.clip || c.clip->frames() == 0) return;
    c.pos = 0;
    c.playing = true;
    c.paused = false;
  });
}
void Mixer::stop(int ch) {
  edit(ch, [](Channel& c) {
    c.playing = c.paused = false;
    c.pos = 0;
  });
}
void Mixer::pause(int ch) {
  // Pausing a stopped channel does nothing, so the paused flag is not left set on one that has
  // nothing to resume.
  edit(ch, [](Channel& c) { c.paused = c.playing; });
}
void Mixer::unpause(int ch) {
  edit(ch, [](Channel& c) { c.paused = false; });
}
bool Mixer::isPlaying(int ch) const {
  return read(ch, false, [](const Channel& c) { return c.playing && !c.paused; });
}
bool Mixer::isPaused(int ch) const {
  return read(ch, false, [](const Channel& c) { return c.playing && c.paused; });
}
double Mixer::time(int ch) const {
  return read(ch, 0.0, [](const Channel& c) { return c.clip ? c.pos / c.clip->sampleRate() : 0.0; });
}
void Mixer::setTime(int ch, double seconds) {
  edit(ch, [seconds](Channel& c) {
    if (!c.clip || !std::isfinite(seconds)) return;
    double f = std::max(seconds, 0.0) * c.clip->sampleRate();
    double n = static_cast<double>(c.clip->frames());
    // Keeps the position below the frame count, as mix needs for its index. In a clip of 2
    // seconds, 5 seconds lands at 1 when looping; otherwise it stops just short of the end.
    c.pos = c.loop ? std::fmod(f, n) : std::min(f, std::nextafter(n, 0.0));
  });
}

double Mixer::step(const Channel& c) const {
  // A 22050 Hz clip on a 44100 Hz device moves half a clip frame per device frame at pitch 1, and
  // a whole one at pitch 2.
  return static_cast<double>(c.pitch) * c.clip->sampleRate() / rate_;
}

bool Mixer::move(Channel& c, double frames) {
  c.pos += frames;
  double n = static_cast<double>(c.clip->frames());
  if (c.pos < n) return true;
  if (c.loop) {
    // A remainder rather than one subtraction, because a single move may pass the end several
    // times: in a clip of 100 frames, 95 + 230 lands on 25.
    c.pos = std::fmod(c.pos, n);
    return true;
  }
  c.playing = c.paused = false;
  c.pos = 0;
  return false;
}

void Mixer::mix(float* out, size_t frames) {
  std::lock_guard lk(m_);
  std::fill(out, out + 2 * frames, 0.f);
  for (Channel& c : ch_) {
    if (!c.playing || c.paused || !c.clip) continue;
    const AudioClip& k = *c.clip;
    const size_t n = k.frames();
    const bool stereo = k.channels() == 2;
    const double st = step(c);
    const float v = c.volume;
    for (size_t f = 0; f < frames; ++f) {
      size_t i = static_cast<size_t>(c.pos);
      // The fraction blends two neighbouring frames: position 10.25 takes three quarters of frame
      // 10 and one quarter of frame 11. A one-shot's last frame is blended with itself.
      float fr = static_cast<float>(c.pos - static_cast<double>(i));
      // The frame after the last is the first when looping, so a loop wraps without a step.
      size_t j = i + 1 < n ? i + 1 : (c.loop ? 0 : i);
      float l0 = k.sample(i, 0), l1 = k.sample(j, 0);
      float l = l0 + (l1 - l0) * fr;
      float r = l;
      if (stereo) {
        float r0 = k.sample(i, 1), r1 = k.sample(j, 1);
        r = r0 + (r1 - r0) * fr;
      }
      out[2 * f] += l * v;
      out[2 * f + 1] += r * v;
      // A one-shot that ran out adds nothing more, and the rest of the buffer keeps what the other
      // channels put there.
      if (!move(c, st)) break;
    }
  }
  // Clipping comes last, on the scaled sum of all channels, so a lower master volume also means
  // less compression.
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = softClip(out[i] * master_);
}

// Covers the whole span in one move per channel, so the cost does not grow with the number of
// frames.
void Mixer::advance(size_t frames) {
  std::lock_guard lk(m_);
  for (Channel& c : ch_)
    if (c.playing && !c.paused && c.clip) move(c, step(c) * static_cast<double>(frames));
}

}  // namespace eng
