#pragma once
// Building blocks for the clip synthesiser: a seeded random source, a sample buffer that can wrap
// around (for loops), envelopes, a state-variable filter and a few instrument voices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2 * kPi;

// splitmix64: the same seed gives the same clip on every build.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  explicit Rng(const std::string& name) : s_(1469598103934665603ull) {
    for (unsigned char c : name) s_ = (s_ ^ c) * 1099511628211ull;
  }
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double a, double b) { return a + (b - a) * uniform(); }
  double noise() { return uniform() * 2 - 1; }
  int pick(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t s_;
};

// Mono samples. A looping buffer folds anything written past its end back onto its start, so a
// note that rings over the loop point continues seamlessly from the first sample.
struct Buffer {
  int rate = 44100;
  bool wrap = false;
  std::vector<double> s;

  Buffer(int sampleRate, double seconds, bool loop = false)
      : rate(sampleRate), wrap(loop), s(static_cast<size_t>(std::llround(seconds * sampleRate))) {}
  Buffer(int sampleRate, size_t frames, bool loop) : rate(sampleRate), wrap(loop), s(frames) {}
  size_t size() const { return s.size(); }
  double seconds() const { return static_cast<double>(s.size()) / rate; }
  size_t at(double t) const { return static_cast<size_t>(std::llround(std::max(t, 0.0) * rate)); }
  void add(size_t i, double v) {
    if (i < s.size()) s[i] += v;
    else if (wrap && !s.empty()) s[i % s.size()] += v;
  }
  // Writes f(t) for t in [0, dur) seconds starting at `start` seconds.
  template <class F>
  void render(double start, double dur, F&& f) {
    size_t i0 = at(start), n = static_cast<size_t>(dur * rate);
    if (!wrap && i0 + n > s.size()) n = i0 < s.size() ? s.size() - i0 : 0;
    for (size_t k = 0; k < n; ++k) add(i0 + k, f(static_cast<double>(k) / rate));
  }
  void mix(const Buffer& o, double gain) {
    for (size_t i = 0; i < s.size() && i < o.s.size(); ++i) s[i] += o.s[i] * gain;
  }
  void normalize(double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
      for (double& v : s) v *= peak / m;
  }
  // Short fades so one-shots start and end at silence.
  void fadeEdges(double in, double out) {
    size_t a = static_cast<size_t>(in * rate), b = static_cast<size_t>(out * rate);
    for (size_t i = 0; i < a && i < s.size(); ++i) s[i] *= static_cast<double>(i) / a;
    for (size_t i = 0; i < b && i < s.size(); ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / b;
  }
};

// Attack then exponential decay, with time in seconds.
inline double pluckEnv(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}
// Attack, hold, release (linear edges, raised-cosine shaped).
inline double swellEnv(double t, double attack, double hold, double release) {
  auto sm = [](double x) { return 0.5 - 0.5 * std::cos(kPi * std::clamp(x, 0.0, 1.0)); };
  if (t < attack) return sm(t / attack);
  if (t < attack + hold) return 1.0;
  return 1.0 - sm((t - attack - hold) / release);
}

inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Topology-preserving state-variable filter; cutoff may change every sample.
struct Svf {
  double ic1 = 0, ic2 = 0, lp = 0, bp = 0, hp = 0;
  void tick(double x, double fc, double q, double rate) {
    fc = std::clamp(fc, 10.0, rate * 0.45);
    double g = std::tan(kPi * fc / rate), k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
  }
};

// Runs a stateful per-sample process over a loop twice and keeps the second pass, so the state
// at the loop point is the one the loop itself left: filters and echoes wrap without a seam.
template <class F>
void processLoop(Buffer& b, F&& f) {
  std::vector<double> out(b.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < b.size(); ++i) {
      double y = f(b.s[i], i);
      if (pass == 1) out[i] = y;
    }
  b.s = std::move(out);
}

// A frequency with a whole number of cycles in the loop, so a steady tone joins up at the seam.
inline double loopHz(double hz, double loopSeconds) { return std::max(1.0, std::round(hz * loopSeconds)) / loopSeconds; }

// Small room reverb (parallel combs into all-passes), for loops via processLoop or plain clips.
class Reverb {
 public:
  Reverb(int rate, double size, double damp);
  double tick(double x);

 private:
  struct Line {
    std::vector<double> d;
    size_t i = 0;
    double fb = 0, lp = 0;
  };
  std::vector<Line> combs_, alls_;
  double damp_;
};

// --- voices: add one note into a buffer ---
// Harp-like pluck: harmonics that fade faster the higher they are.
void pluck(Buffer& b, double start, double hz, double amp, double decay);
// Two-operator FM bell; ratio sets the partials, brightness the starting index.
void bell(Buffer& b, double start, double hz, double amp, double decay, double ratio = 3.5,
          double brightness = 2.0);
// Soft sustained chord tone: a few detuned sines with slow edges.
void pad(Buffer& b, double start, double dur, double hz, double amp);
// Round bass note.
void bass(Buffer& b, double start, double dur, double hz, double amp);
// Noise burst through a band-pass, for knocks, ticks and shakers.
void noiseHit(Buffer& b, Rng& r, double start, double dur, double hz, double q, double amp, double decay);
// A sine whose pitch glides from hz0 to hz1 with an exponential decay (thumps, bubbles, chirps).
void glide(Buffer& b, double start, double dur, double hz0, double hz1, double amp, double decay);

}  // namespace synth
