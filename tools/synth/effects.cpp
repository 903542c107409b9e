// Short sound effects: knocks, clicks, paper, metal, water, chimes.
#include <algorithm>

#include "clips.hpp"

namespace synth {

namespace {

// The generators below create their buffers at this rate, while the filters, the reverb and the
// creak's phase step read b.rate, so pitch and timing stay tied to the buffer itself.
constexpr int R = kEffectRate;

// Finishes a one-shot: a touch of room, clean edges, a common peak level.
Buffer finish(Buffer b, double room = 0.15, double peak = 0.7) {
  // The reverb adds no samples, so a tail is heard only as far as the buffer's length leaves space
  // after the last hit. A room of 0, as set uses, skips it and stays fully dry.
  if (room > 0) {
    Reverb rv(b.rate, 0.8, 0.4);
    for (double& v : b.s) v += room * rv.tick(v);
  }
  // The fade comes after the reverb so that it also closes a tail cut off by the buffer's end. The
  // closing fade is a fifth of the length, at most 50 ms: a 0.07 s clip gets 14 ms, one of 0.25 s
  // or more gets 50 ms.
  b.fadeEdges(0.001, std::min(0.05, b.seconds() * 0.2));
  // Levelling comes last, so amplitudes inside a generator set only the balance between its
  // layers; loudness is chosen through peak.
  b.normalize(peak);
  return b;
}

// Wooden knock: a low body resonance plus a bright contact tick.
void knock(Buffer& b, Rng& r, double t, double body, double amp) {
  // Both layers fall in pitch: a body of 180 glides from 288 to 180 Hz, with a quieter, shorter
  // layer from 486 to 414 Hz above it.
  glide(b, t, 0.25, body * 1.6, body, amp, 0.05);
  glide(b, t, 0.15, body * 2.7, body * 2.3, amp * 0.4, 0.025);
  noiseHit(b, r, t, 0.03, 2500, 1.5, amp * 0.5, 0.006);
}

// Metal partials (inharmonic, like a struck plate or bar).
void metalHit(Buffer& b, double t, double hz, double amp, double decay) {
  const double ratios[] = {1.0, 2.76, 5.40, 8.93};
  const double gains[] = {1.0, 0.6, 0.35, 0.2};
  // Higher partials die sooner: a decay of 0.5 becomes about 0.5, 0.31, 0.23 and 0.18.
  for (int k = 0; k < 4; ++k) bell(b, t, hz * ratios[k], amp * gains[k], decay / (1 + k * 0.6), 1.41, 0.4);
}

// Filtered noise with a moving centre frequency and an amplitude curve.
template <class Hz, class Amp>
void sweep(Buffer& b, Rng& r, double t0, double dur, double q, Hz hz, Amp amp) {
  // One filter serves the whole sweep, since its state must carry from sample to sample. hz and
  // amp receive progress from 0 to 1 rather than seconds, so a curve keeps its shape when dur
  // changes.
  Svf f;
  b.render(t0, dur, [&](double t) {
    f.tick(r.noise(), hz(t / dur), q, b.rate);
    return f.bp * amp(t / dur);
  });
}

// A single water bubble: a sine that rises quickly.
void bubble(Buffer& b, double t, double hz, double amp) { glide(b, t, 0.06, hz * 0.7, hz * 1.5, amp, 0.02); }

Buffer bad(Rng&) {
  Buffer b(R, 0.55);
  auto tone = [&](double t0, double hz) {
    // The envelope stages are in seconds here and add up to the 0.26 s of the tone. The second
    // tone enters at 0.24, overlapping the first by 20 ms.
    b.render(t0, 0.26, [=](double t) {
      double v = 0;
      // Odd harmonics weighted by 1/k give the hollow, buzzy colour of a square wave.
      for (int k = 1; k <= 7; k += 2) v += std::sin(kTau * hz * k * t) / k;
      return 0.5 * v * swellEnv(t, 0.01, 0.17, 0.08);
    });
  };
  tone(0.0, 233.1);
  tone(0.24, 174.6);
  return finish(b, 0.1, 0.45);
}

Buffer bellFx(Rng&) {
  Buffer b(R, 3.0);
  const double hz = 392.0;
  const double ratios[] = {0.5, 1.0, 1.19, 1.5, 2.0, 2.52, 3.0};
  const double gains[] = {0.5, 1.0, 0.6, 0.4, 0.35, 0.2, 0.15};
  for (int k = 0; k < 7; ++k) bell(b, 0, hz * ratios[k], gains[k], 1.2 / (1 + k * 0.25), 1.0, 0.3);
  return finish(b, 0.25);
}

Buffer bigmech(Rng& r) {
  Buffer b(R, 2.6);
  sweep(b, r, 0, 2.6, 0.8, [](double) { return 120.0; },
        [](double x) { return 2.5 * swellEnv(x, 0.15, 0.55, 0.3); });
  // Knocks fall 0.24 s apart with up to 20 ms of jitter, the last near 2.02 s, just ahead of the
  // plate at 2.1 s.
  for (int i = 0; i < 9; ++i) knock(b, r, 0.1 + i * 0.24 + r.range(-0.02, 0.02), 70 + r.range(0, 20), 0.5);
  metalHit(b, 2.1, 140, 0.5, 0.5);
  return finish(b, 0.3);
}

Buffer button(Rng& r) {
  Buffer b(R, 0.16);
  knock(b, r, 0, 320, 0.8);
  noiseHit(b, r, 0.002, 0.02, 4200, 2, 0.4, 0.003);
  return finish(b, 0.05);
}

// A small click: a band of noise over a short tone gliding from hz0 to hz1.
Buffer tick(Rng& r, double len, double noiseHz, double hz0, double hz1, double room, double peak) {
  Buffer b(R, len);
  // The decays scale with len, so a shorter click is also a tighter one: at 0.09 s the noise
  // decays over 4.5 ms and the tone over 10.8 ms.
  noiseHit(b, r, 0, 0.03, noiseHz, 3, 1.0, len * 0.05);
  glide(b, 0, len * 0.6, hz0, hz1, 0.3, len * 0.12);
  return finish(b, room, peak);
}

Buffer click(Rng& r) { return tick(r, 0.09, 3200, 1800, 1500, 0.05, 0.7); }

// An old door on dry hinges: a wooden groan that rises as it swings, and the latch's knock.
Buffer creak(Rng& r) {
  Buffer b(R, 1.3);
  Svf f;
  // Phase is summed sample by sample because the rate changes; the fraction below 0.1 makes a
  // narrow pulse once per cycle, which rings the resonant filter.
  double phase = 0;
  b.render(0.05, 1.1, [&](double t) {
    double x = t / 1.1;
    phase += (30 + 40 * x) / b.rate;  // the hinge catching and slipping, faster as it opens
    double pulse = phase - std::floor(phase) < 0.1 ? 1.0 : 0.0;
    f.tick(pulse + 0.05 * r.noise(), 260 + 180 * x, 9, b.rate);
    return f.bp * swellEnv(x, 0.2, 0.5, 0.3);
  });
  knock(b, r, 0.0, 180, 0.5);
  return finish(b, 0.2, 0.55);
}

Buffer drag(Rng& r) {
  Buffer b(R, 0.6);
  // A generator of its own, seeded from r, keeps the amplitude draws apart from the noise that
  // sweep takes from r.
  Rng grain(r.next());
  sweep(b, r, 0, 0.6, 1.2, [](double x) { return 900 + 500 * x; },
        [&](double x) { return swellEnv(x, 0.15, 0.5, 0.35) * (0.7 + 0.3 * std::fabs(grain.noise())); });
  return finish(b, 0.05, 0.5);
}

Buffer drop(Rng& r) {
  Buffer b(R, 0.35);
  knock(b, r, 0, 150, 1.0);
  knock(b, r, 0.07, 180, 0.25);  // a small bounce
  return finish(b, 0.1);
}

Buffer foot(Rng& r) {
  Buffer b(R, 0.65);
  for (int i = 0; i < 2; ++i) {
    double t = i * 0.32;
    glide(b, t, 0.12, 110, 70, 0.6, 0.04);
    sweep(b, r, t, 0.12, 0.7, [](double x) { return 900 - 500 * x; },
          [](double x) { return swellEnv(x, 0.1, 0.1, 0.8); });
  }
  return finish(b, 0.1, 0.5);
}

Buffer get(Rng&) {
  Buffer b(R, 0.8);
  pluck(b, 0, midiHz(76), 0.6, 0.15);
  pluck(b, 0.09, midiHz(83), 0.6, 0.2);
  bell(b, 0.09, midiHz(95), 0.15, 0.15);
  return finish(b, 0.2);
}

Buffer gong(Rng&) {
  Buffer b(R, 4.5);
  const double hz = 98.0;
  const double ratios[] = {1.0, 1.47, 2.09, 2.56, 3.18, 4.15};
  const double gains[] = {1.0, 0.7, 0.5, 0.4, 0.25, 0.15};
  for (int k = 0; k < 6; ++k)
    b.render(0, 4.5, [=](double t) {
      double shimmer = 1 + 0.003 * std::sin(kTau * 0.7 * t + k);
      // The rise time grows from 0.05 s for the lowest partial to 0.55 s for the highest, while
      // the decay below shrinks from 1.6 to 0.85 s. That decay must stay positive, so k may not go
      // past 10.
      double swell = 1 - std::exp(-t / (0.05 + 0.1 * k));  // high partials bloom late
      return gains[k] * std::sin(kTau * hz * ratios[k] * shimmer * t) * swell * std::exp(-t / (1.6 - 0.15 * k));
    });
  return finish(b, 0.2);
}

Buffer magic(Rng& r) {
  Buffer b(R, 1.8);
  const int notes[] = {79, 83, 86, 91, 95};
  for (int i = 0; i < 5; ++i) bell(b, i * 0.07, midiHz(notes[i]), 0.5, 0.45, 2.0, 1.0);
  for (int i = 0; i < 24; ++i) bell(b, r.range(0.05, 1.1), r.range(3000, 6000), 0.06, 0.08, 1.5, 0.5);
  return finish(b, 0.35);
}

Buffer mech(Rng& r) {
  Buffer b(R, 1.3);
  for (int i = 0; i < 5; ++i) {
    double t = i * 0.13;
    noiseHit(b, r, t, 0.04, 2000 + i * 150, 4, 0.7, 0.008);
    knock(b, r, t, 200, 0.3);
  }
  metalHit(b, 0.7, 310, 0.6, 0.25);
  return finish(b, 0.15);
}

Buffer metal(Rng& r) {
  Buffer b(R, 0.9);
  metalHit(b, 0, 520, 0.8, 0.3);
  noiseHit(b, r, 0, 0.05, 5000, 1, 0.3, 0.01);
  return finish(b, 0.15);
}

Buffer move(Rng& r) {
  Buffer b(R, 2.0);
  Rng grit(r.next());
  double g = 0;
  sweep(b, r, 0, 2.0, 0.9, [](double x) { return 220 + 80 * x; }, [&](double x) {
    // Moves g a two-hundredth of the way towards each new noise value, so the loudness wanders
    // slowly instead of buzzing. It relies on the curve being called once per sample, in order.
    g = 0.995 * g + 0.005 * std::fabs(grit.noise());
    return swellEnv(x, 0.15, 0.6, 0.25) * (0.6 + 4 * g);
  });
  glide(b, 1.8, 0.2, 90, 60, 0.3, 0.06);  // comes to rest
  return finish(b, 0.15, 0.55);
}

Buffer oil(Rng& r) {
  Buffer b(R, 0.35);
  bubble(b, 0, 420, 0.8);
  bubble(b, 0.08, 560, 0.4);
  noiseHit(b, r, 0, 0.05, 1200, 2, 0.15, 0.01);
  return finish(b, 0.1, 0.55);
}

Buffer page(Rng& r) {
  Buffer b(R, 0.45);
  Rng flutter(r.next());
  sweep(b, r, 0, 0.45, 0.6, [](double x) { return 2500 + 2500 * x; }, [&](double x) {
    // About one sample in fifty is tripled, which is heard as scattered crackle.
    double crackle = flutter.uniform() < 0.02 ? 3.0 : 1.0;
    return swellEnv(x, 0.3, 0.2, 0.5) * crackle;
  });
  return finish(b, 0.05, 0.5);
}

Buffer pour(Rng& r) {
  Buffer b(R, 1.9);
  sweep(b, r, 0, 1.9, 2.5, [](double x) { return 700 + 400 * x; },
        [](double x) { return swellEnv(x, 0.1, 0.7, 0.2); });
  // The latest bubble starts by 1.7 s and lasts 0.06 s, so it ends inside the buffer.
  for (int i = 0; i < 30; ++i) bubble(b, r.range(0.05, 1.7), r.range(500, 1400), 0.12);
  return finish(b, 0.15, 0.55);
}

Buffer set(Rng& r) { return tick(r, 0.07, 2400, 1200, 900, 0.0, 0.5); }

// Needs at least three notes, since the closing chord reads notes[2], and a len well beyond
// notes.size() * gap + 0.5 so the pads have a positive length.
Buffer stinger(Rng&, const std::vector<int>& notes, double gap, double len) {
  Buffer b(R, len);
  for (size_t i = 0; i < notes.size(); ++i) {
    pluck(b, i * gap, midiHz(notes[i]), 0.5, 0.4);
    bell(b, i * gap, midiHz(notes[i] + 12), 0.15, 0.5, 3.0, 1.0);
  }
  // With four notes 0.11 s apart this is 0.44, so the pads enter with the last note at 0.33 s. At
  // a len of 2.6 they last 1.66 s and leave about 0.6 s to ring out.
  double chordAt = notes.size() * gap;
  for (int n : {notes[0] - 12, notes[0], notes[2]}) pad(b, chordAt - gap, len - chordAt - 0.5, midiHz(n), 0.25);
  return finish(b, 0.35);
}

Buffer stone(Rng& r) {
  Buffer b(R, 1.2);
  Rng grit(r.next());
  sweep(b, r, 0, 1.2, 0.7, [](double) { return 350.0; }, [&](double x) {
    double g = grit.uniform() < 0.01 ? 4.0 : 1.0;
    return swellEnv(x, 0.1, 0.6, 0.3) * g;
  });
  glide(b, 0, 1.1, 60, 50, 0.25, 0.5);
  return finish(b, 0.1, 0.6);
}

Buffer swim(Rng& r) {
  Buffer b(R, 1.2);
  sweep(b, r, 0, 1.0, 1.5, [](double x) { return 500 + 1500 * std::sin(kPi * x); },
        [](double x) { return swellEnv(x, 0.35, 0.2, 0.45); });
  for (int i = 0; i < 12; ++i) bubble(b, r.range(0.3, 1.05), r.range(600, 1600), 0.1);
  return finish(b, 0.15, 0.55);
}

Buffer switchFx(Rng& r) {
  Buffer b(R, 0.45);
  noiseHit(b, r, 0, 0.02, 3000, 3, 0.6, 0.003);
  bell(b, 0.01, 660, 0.35, 0.12, 2.0, 0.6);
  bell(b, 0.01, 990, 0.15, 0.1, 2.0, 0.4);
  return finish(b, 0.2);
}

// The tone rises from 1000 to 1300 Hz where click's falls, so the pair sounds like press and
// release.
Buffer unclick(Rng& r) { return tick(r, 0.1, 1900, 1000, 1300, 0.05, 0.7); }

Buffer unlock(Rng& r) {
  Buffer b(R, 0.7);
  noiseHit(b, r, 0, 0.03, 3500, 4, 0.6, 0.004);
  metalHit(b, 0.0, 1400, 0.2, 0.05);
  noiseHit(b, r, 0.14, 0.03, 2800, 4, 0.6, 0.004);
  metalHit(b, 0.14, 1100, 0.2, 0.05);
  knock(b, r, 0.3, 260, 0.7);  // the latch gives
  metalHit(b, 0.3, 700, 0.3, 0.12);
  return finish(b, 0.15);
}

Buffer water(Rng& r) {
  Buffer b(R, 2.2);
  sweep(b, r, 0, 2.2, 1.2, [](double x) { return 400 + 500 * (1 - x); },
        [](double x) { return swellEnv(x, 0.05, 0.5, 0.45); });
  // Level follows the loop index, not the time: 0.16 for the first bubble down to 0.082 for the
  // last. Past 80 bubbles the factor would turn negative.
  for (int i = 0; i < 40; ++i) bubble(b, r.range(0.02, 1.6), r.range(350, 1300), 0.1 * (1.6 - i * 0.02));
  return finish(b, 0.2, 0.6);
}

Buffer whoosh(Rng& r) {
  Buffer b(R, 0.5);
  // The centre peaks at 2600 Hz halfway through, just as the envelope's short hold ends, so
  // brightness and loudness crest together.
  sweep(b, r, 0, 0.5, 1.4, [](double x) { return 400 + 2200 * std::sin(kPi * x); },
        [](double x) { return swellEnv(x, 0.45, 0.05, 0.5); });
  return finish(b, 0.05, 0.5);
}

}  // namespace

// main gives each clip a fresh Rng built from its name, so adding or reordering entries leaves the
// other clips' draws alone, while renaming a clip can change its sound.
std::vector<ClipMaker> effectClips() {
  // fx takes a plain function pointer, which is why generators that draw nothing still accept an
  // Rng. The stingers need extra arguments and are wrapped in lambdas instead.
  auto fx = [](std::string n, Buffer (*f)(Rng&)) { return ClipMaker{std::move(n), Kind::Effect, f}; };
  return {
      fx("bad", bad),
      fx("bell", bellFx),
      fx("bigmech", bigmech),
      fx("button", button),
      fx("click", click),
      fx("creak", creak),
      fx("drag", drag),
      fx("drop", drop),
      fx("foot", foot),
      fx("get", get),
      fx("gong", gong),
      fx("magic", magic),
      fx("mech", mech),
      fx("metal", metal),
      fx("move", move),
      fx("oil", oil),
      fx("page", page),
      fx("pour", pour),
      fx("set", set),
      {"stinger1", Kind::Effect, [](Rng& r) { return stinger(r, {72, 76, 79, 84}, 0.11, 2.6); }},
      {"stinger2", Kind::Effect, [](Rng& r) { return stinger(r, {67, 71, 74, 79, 83, 86}, 0.13, 3.6); }},
      fx("stone", stone),
      fx("swim", swim),
      fx("switch", switchFx),
      fx("unclick", unclick),
      fx("unlock", unlock),
      fx("water", water),
      fx("whoosh", whoosh),
  };
}

}  // namespace synth
