/*
 * Computes the room reverb and the note voices that clips are built from. Each voice hands
 * Buffer::render a function of the time since its note began, and the result is added to what the
 * buffer already holds, so notes may overlap. The reverb instead takes one sample per call and
 * keeps its delay lines in between, so samples must arrive in order.
 */
#include "dsp.hpp"

#include <algorithm>

namespace synth {

Reverb::Reverb(int rate, double size, double damp) : damp_(damp) {
  const int combMs[] = {29, 37, 41, 43, 47, 53};
  const int allMs[] = {5, 13};
  for (int ms : combMs) {
    Line l;
    // The extra sample keeps the line from being empty, which the modulo in tick relies on. At
    // rate 22050 and size 1.5 the 29 ms comb gets 959 + 1 samples.
    l.d.assign(static_cast<size_t>(ms * size * rate / 1000.0) + 1, 0.0);
    l.fb = 0.78;
    combs_.push_back(l);
  }
  for (int ms : allMs) {
    Line l;
    l.d.assign(static_cast<size_t>(ms * rate / 1000.0) + 1, 0.0);
    l.fb = 0.5;
    alls_.push_back(l);
  }
}

// Returns the echo alone; the caller mixes in the dry sample.
double Reverb::tick(double x) {
  double sum = 0;
  for (Line& c : combs_) {
    double y = c.d[c.i];
    // Filtering inside the feedback path dulls the echo further on each trip round the comb.
    c.lp = y * (1 - damp_) + c.lp * damp_;
    c.d[c.i] = x + c.lp * c.fb;
    c.i = (c.i + 1) % c.d.size();
    sum += y;
  }
  sum /= static_cast<double>(combs_.size());
  for (Line& a : alls_) {
    double y = a.d[a.i];
    a.d[a.i] = sum + y * a.fb;
    a.i = (a.i + 1) % a.d.size();
    sum = y - sum * a.fb;
  }
  return sum;
}

void pluck(Buffer& b, double start, double hz, double amp, double decay) {
  double dur = decay * 6;
  b.render(start, dur, [=](double t) {
    double v = 0;
    for (int k = 1; k <= 6; ++k) {
      // Stops before harmonics alias: at 44100 the limit is 19845, so a 4000 Hz note keeps four.
      if (hz * k > b.rate * 0.45) break;
      v += std::sin(kTau * hz * k * t) * std::exp(-t * (1.0 / decay) * (0.6 + 0.5 * k)) / (k * k * 0.6 + 0.4);
    }
    return amp * v * std::min(1.0, t / 0.004);
  });
}

void bell(Buffer& b, double start, double hz, double amp, double decay, double ratio, double brightness) {
  double dur = decay * 6;
  b.render(start, dur, [=](double t) {
    // The modulation dies faster than the loudness, so a bright strike settles towards a plain
    // sine.
    double index = brightness * std::exp(-t / (decay * 0.4));
    double m = std::sin(kTau * hz * ratio * t) * index;
    return amp * std::sin(kTau * hz * t + m) * std::exp(-t / decay) * std::min(1.0, t / 0.002);
  });
}

void pad(Buffer& b, double start, double dur, double hz, double amp) {
  double att = std::min(1.2, dur * 0.3), rel = std::min(2.0, dur * 0.5);
  // The release rings on after dur: a 1 s note rises for 0.3 s, holds 0.7 s and fades for 0.5 s.
  b.render(start, dur + rel, [=](double t) {
    double e = swellEnv(t, att, std::max(0.0, dur - att), rel);
    double v = 0;
    const double det[] = {-0.004, 0.0, 0.005};
    for (double d : det) {
      double f = hz * (1 + d);
      v += std::sin(kTau * f * t) + 0.25 * std::sin(kTau * 2 * f * t) + 0.08 * std::sin(kTau * 3 * f * t);
    }
    return amp * e * v / 3.0;
  });
}

void bass(Buffer& b, double start, double dur, double hz, double amp) {
  b.render(start, dur + 0.3, [=](double t) {
    double e = swellEnv(t, 0.02, std::max(0.0, dur - 0.02), 0.3) * (0.7 + 0.3 * std::exp(-t / 0.3));
    return amp * e * (std::sin(kTau * hz * t) + 0.2 * std::sin(kTau * 2 * hz * t));
  });
}

void noiseHit(Buffer& b, Rng& r, double start, double dur, double hz, double q, double amp, double decay) {
  Svf f;
  b.render(start, dur, [&](double t) {
    f.tick(r.noise(), hz, q, b.rate);
    return amp * f.bp * std::exp(-t / decay) * std::min(1.0, t / 0.001);
  });
}

void glide(Buffer& b, double start, double dur, double hz0, double hz1, double amp, double decay) {
  double phase = 0;
  b.render(start, dur, [&](double t) {
    double hz = hz1 + (hz0 - hz1) * std::exp(-t / (dur * 0.3));
    // Summing the phase keeps the wave continuous while hz changes with every sample.
    phase += kTau * hz / b.rate;
    return amp * std::sin(phase) * std::exp(-t / decay) * std::min(1.0, t / 0.002);
  });
}

}  // namespace synth
