// One quiet ambience loop per level. Beds are filtered noise run round the loop (no seam); slow
// movements use whole cycles per loop; scattered events fold over the loop point.
#include <algorithm>

#include "clips.hpp"

namespace synth {

namespace {

constexpr double kLen = 30.0;  // seconds

Buffer loopBuffer() { return Buffer(kLoopRate, kLen, true); }
double phaseAt(size_t i) { return static_cast<double>(i) / kLoopRate / kLen; }  // 0..1 over the loop

// Noise through a band-pass whose level breathes `cycles` times per loop.
void bed(Buffer& b, Rng& r, double hz, double q, double amp, int cycles, double depth) {
  Buffer n(b.rate, b.size(), true);
  for (double& v : n.s) v = r.noise();
  Svf f;
  double off = r.uniform();
  processLoop(n, [&](double x, size_t i) {
    f.tick(x, hz, q, n.rate);
    double lfo = 0.5 + 0.5 * std::sin(kTau * (cycles * phaseAt(i) + off));
    return f.bp * amp * (1 - depth + depth * lfo);
  });
  b.mix(n, 1.0);
}

// Waves on a shore or against a hull: low noise swelling `cycles` times per loop, brighter at the crest.
void waves(Buffer& b, Rng& r, int cycles, double amp) {
  Buffer n(b.rate, b.size(), true);
  for (double& v : n.s) v = r.noise();
  Svf f;
  processLoop(n, [&](double x, size_t i) {
    double p = cycles * phaseAt(i);
    double swell = std::pow(0.5 + 0.5 * std::sin(kTau * p), 2.0) * (0.8 + 0.2 * std::sin(kTau * p * 0.5 + 1));
    f.tick(x, 300 + 900 * swell, 0.7, n.rate);
    return f.lp * amp * (0.15 + swell);
  });
  b.mix(n, 1.0);
}

// A steady tone of a few harmonics, tuned to join up at the seam.
void hum(Buffer& b, double hz, double amp, int wobbleCycles) {
  double f0 = loopHz(hz, kLen), f1 = loopHz(hz * 1.003, kLen);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / b.rate;
    double w = 0.8 + 0.2 * std::sin(kTau * wobbleCycles * phaseAt(i));
    b.s[i] += amp * w *
              (std::sin(kTau * f0 * t) + 0.5 * std::sin(kTau * f1 * t) + 0.25 * std::sin(kTau * 2 * f0 * t) +
               0.1 * std::sin(kTau * 3 * f1 * t));
  }
}

void birds(Buffer& b, Rng& r, int count, double amp) {
  for (int k = 0; k < count; ++k) {
    double t = r.range(0, kLen), hz = r.range(2500, 4200);
    int chirps = 2 + r.pick(3);
    for (int c = 0; c < chirps; ++c) glide(b, t + c * 0.11, 0.09, hz * 0.8, hz * 1.2, amp, 0.04);
  }
}

void drips(Buffer& b, Rng& r, int count, double amp) {
  for (int k = 0; k < count; ++k) {
    double t = r.range(0, kLen), hz = r.range(900, 1800);
    glide(b, t, 0.08, hz * 0.6, hz, amp, 0.025);
    glide(b, t + 0.21, 0.08, hz * 0.6, hz, amp * 0.3, 0.025);  // its echo
  }
}

void chimes(Buffer& b, Rng& r, int count, double amp, std::vector<int> notes) {
  for (int k = 0; k < count; ++k)
    bell(b, r.range(0, kLen), midiHz(notes[static_cast<size_t>(r.pick(static_cast<int>(notes.size())))]), amp, 1.5,
         3.0, 0.8);
}

void creaks(Buffer& b, Rng& r, int count, double amp) {
  for (int k = 0; k < count; ++k) {
    double t = r.range(0, kLen), hz = r.range(180, 320), dur = r.range(0.4, 0.9);
    Svf f;
    double phase = 0;
    b.render(t, dur, [&](double tt) {
      double rate = 25 + 20 * tt / dur;  // the grain of wood under load
      phase += rate / b.rate;
      double pulse = phase - std::floor(phase) < 0.08 ? 1.0 : 0.0;
      f.tick(pulse, hz * (1 + 0.2 * tt / dur), 8, b.rate);
      return f.bp * amp * swellEnv(tt / dur, 0.3, 0.3, 0.4);
    });
  }
}

void ticks(Buffer& b, Rng& r, double every, double amp) {
  int n = static_cast<int>(std::round(kLen / every));
  for (int k = 0; k < n; ++k) noiseHit(b, r, k * kLen / n, 0.03, k % 2 ? 2200 : 1800, 4, amp, 0.006);
}

void drone(Buffer& b, std::vector<int> notes, double amp, int cycles) {
  for (size_t k = 0; k < notes.size(); ++k) {
    double f = loopHz(midiHz(notes[k]), kLen);
    for (size_t i = 0; i < b.size(); ++i) {
      double t = static_cast<double>(i) / b.rate;
      double w = 0.6 + 0.4 * std::sin(kTau * (cycles * phaseAt(i) + k * 0.3));
      b.s[i] += amp * w * std::sin(kTau * f * t);
    }
  }
}

Buffer finishLoop(Buffer b, double room) {
  if (room > 0) {
    Reverb rv(b.rate, 1.5, 0.4);
    processLoop(b, [&](double x, size_t) { return x + room * rv.tick(x); });
  }
  b.normalize(0.35);
  return b;
}

}  // namespace

std::vector<ClipMaker> ambienceClips() {
  auto amb = [](std::string n, std::function<void(Buffer&, Rng&)> f, double room) {
    return ClipMaker{std::move(n), Kind::Ambience, [f, room](Rng& r) {
                       Buffer b = loopBuffer();
                       f(b, r);
                       return finishLoop(std::move(b), room);
                     }};
  };
  return {
      // The boat and the chest: water at the hull, a breeze, the boat creaking.
      amb("level0", [](Buffer& b, Rng& r) { waves(b, r, 5, 0.8); bed(b, r, 1500, 0.6, 0.15, 3, 0.5); creaks(b, r, 3, 0.4); }, 0.1),
      // The mill wheel: a running stream, the wheel's creak, birds.
      amb("level1", [](Buffer& b, Rng& r) { bed(b, r, 1800, 1.2, 0.5, 6, 0.3); creaks(b, r, 6, 0.3); birds(b, r, 5, 0.05); }, 0.15),
      // The village with the well: wind, birds, a far chime.
      amb("level2", [](Buffer& b, Rng& r) { bed(b, r, 700, 0.8, 0.4, 2, 0.6); birds(b, r, 8, 0.05); chimes(b, r, 3, 0.04, {79, 84, 86, 91}); }, 0.2),
      // The coast: slow waves and wind over the beach.
      amb("level3", [](Buffer& b, Rng& r) { waves(b, r, 4, 1.0); bed(b, r, 2500, 0.5, 0.12, 2, 0.7); birds(b, r, 3, 0.03); }, 0.15),
      // Rooms and the cave: drips, a low room tone.
      amb("level4", [](Buffer& b, Rng& r) { bed(b, r, 250, 0.7, 0.25, 2, 0.3); drips(b, r, 14, 0.08); hum(b, 55, 0.02, 3); }, 0.5),
      // The laser hill: strong wind and the hum of the emitters.
      amb("level5", [](Buffer& b, Rng& r) { bed(b, r, 600, 0.7, 0.5, 3, 0.7); bed(b, r, 1900, 2.0, 0.1, 5, 0.8); hum(b, 110, 0.02, 4); }, 0.15),
      // Teleport rooms: a shimmering, slowly breathing chord.
      amb("level6", [](Buffer& b, Rng& r) { drone(b, {57, 64, 69, 71, 76}, 0.05, 2); chimes(b, r, 6, 0.03, {81, 83, 88, 93}); bed(b, r, 4000, 1.0, 0.05, 4, 0.5); }, 0.4),
      // The beam hall: still water, a soft hum, a sparkle now and then.
      amb("level7", [](Buffer& b, Rng& r) { waves(b, r, 3, 0.4); hum(b, 82.4, 0.03, 2); chimes(b, r, 4, 0.025, {88, 91, 95}); }, 0.3),
      // The flooded level: deep water, drips, a draught.
      amb("level8", [](Buffer& b, Rng& r) { waves(b, r, 6, 0.9); drips(b, r, 8, 0.06); bed(b, r, 900, 0.6, 0.15, 2, 0.6); }, 0.35),
      // The closed complex: machinery behind the walls and a slow tick.
      amb("level9", [](Buffer& b, Rng& r) { hum(b, 49, 0.05, 5); bed(b, r, 400, 1.5, 0.2, 3, 0.3); ticks(b, r, 1.0, 0.05); }, 0.3),
      // The last room: a warm drone and far chimes.
      amb("level10", [](Buffer& b, Rng& r) { drone(b, {53, 60, 65, 69}, 0.05, 1); chimes(b, r, 5, 0.035, {77, 81, 84, 89}); bed(b, r, 500, 0.7, 0.1, 2, 0.3); }, 0.4),
  };
}

}  // namespace synth
