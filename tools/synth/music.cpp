// Music loops. Each song is a whole number of bars at a tempo whose beat is a whole number of
// samples, so the loop length is exact; notes that ring past the end fold onto the start and the
// reverb runs round the loop, so the seam cannot be heard.
#include <algorithm>

#include "clips.hpp"

namespace synth {

namespace {

struct Song {
  int beatSamples;          // at kLoopRate
  int beatsPerBar;
  int root;                 // midi note of the key
  std::vector<int> scale;   // semitones above the root
  std::vector<std::vector<int>> chords;  // per bar, semitones above the root; cycles
  int bars;
  int melodyOctave;         // midi offset of the melody line
  bool bellLead;            // bell or pluck for the tune
  bool shaker;              // soft off-beat percussion
  std::vector<int> arp;     // chord-tone indices per eighth (-1 rests)
};

int nearestChordTone(int note, const std::vector<int>& chord, int root) {
  int best = note, bestDist = 99;
  for (int o = -24; o <= 24; o += 12)
    for (int c : chord) {
      int n = root + c + o;
      if (std::abs(n - note) < bestDist) {
        bestDist = std::abs(n - note);
        best = n;
      }
    }
  return best;
}

// A two-bar motif as (eighth, scale step) pairs; the song repeats it with variations.
struct Motif {
  std::vector<std::pair<int, int>> notes;
};

Motif makeMotif(Rng& r, int eighthsPerBar) {
  static const std::vector<std::vector<int>> rhythms = {
      {0, 2, 3, 4, 6}, {0, 3, 4, 6}, {0, 2, 4, 5, 6}, {0, 1, 2, 4}, {0, 4, 6}};
  Motif m;
  int step = r.pick(5);
  for (int bar = 0; bar < 2; ++bar) {
    const auto& rh = rhythms[static_cast<size_t>(r.pick(static_cast<int>(rhythms.size())))];
    for (int e : rh) {
      if (e >= eighthsPerBar) continue;
      m.notes.push_back({bar * eighthsPerBar + e, step});
      step += r.pick(5) - 2;
      step = std::clamp(step, -2, 8);
    }
  }
  return m;
}

Buffer compose(const Song& s, Rng& r) {
  const size_t frames = static_cast<size_t>(s.beatSamples) * s.beatsPerBar * s.bars;
  Buffer b(kLoopRate, frames, true);
  const double beat = static_cast<double>(s.beatSamples) / kLoopRate;
  const double bar = beat * s.beatsPerBar;
  const double eighth = beat / 2;
  const int eighthsPerBar = s.beatsPerBar * 2;
  auto scaleNote = [&](int step) {
    int n = static_cast<int>(s.scale.size());
    int oct = (step >= 0 ? step / n : (step - n + 1) / n);
    return s.root + s.scale[static_cast<size_t>(step - oct * n)] + 12 * oct;
  };

  Motif a = makeMotif(r, eighthsPerBar), c = makeMotif(r, eighthsPerBar);
  for (int i = 0; i < s.bars; ++i) {
    const auto& chord = s.chords[static_cast<size_t>(i) % s.chords.size()];
    double t0 = i * bar;
    // Pad: the chord, held for the bar.
    for (int n : chord) pad(b, t0, bar * 0.95, midiHz(s.root + n), 0.09);
    // Bass on the first beat and, in 4/4, the third.
    bass(b, t0, beat * 1.6, midiHz(s.root + chord[0] - 24), 0.22);
    if (s.beatsPerBar == 4) bass(b, t0 + 2 * beat, beat * 1.4, midiHz(s.root + chord[0] - 24 + (i % 2 ? 7 : 0)), 0.16);
    // Arpeggio.
    for (int e = 0; e < eighthsPerBar; ++e) {
      int idx = s.arp[static_cast<size_t>(e) % s.arp.size()];
      if (idx < 0) continue;
      int n = s.root + chord[static_cast<size_t>(idx) % chord.size()] + (idx >= static_cast<int>(chord.size()) ? 12 : 0);
      pluck(b, t0 + e * eighth, midiHz(n), 0.08 + (e == 0 ? 0.03 : 0), 0.25);
    }
    if (s.shaker)
      for (int e = 1; e < eighthsPerBar; e += 2) noiseHit(b, r, t0 + e * eighth, 0.08, 7000, 1.5, 0.05, 0.02);
    // Tune: phrases of four bars, A A' C A with the second half of the song an octave brighter.
    int phraseBar = i % 8;
    if (phraseBar % 2 == 1) continue;
    const Motif& m = (phraseBar == 4) ? c : a;
    int lift = (i >= s.bars / 2) ? 12 : 0;
    for (size_t k = 0; k < m.notes.size(); ++k) {
      auto [e, step] = m.notes[k];
      if (phraseBar == 2 && k + 2 >= m.notes.size()) step += 2;  // the answer rises at its end
      double t = t0 + e * eighth;
      int barIdx = i + e / eighthsPerBar;
      const auto& ch = s.chords[static_cast<size_t>(barIdx) % s.chords.size()];
      int note = scaleNote(step) + s.melodyOctave + lift;
      if (e % 4 == 0) note = nearestChordTone(note, ch, s.root + s.melodyOctave + lift);
      if (s.bellLead)
        bell(b, t, midiHz(note), 0.16, 0.5, 2.0, 1.2);
      else
        pluck(b, t, midiHz(note), 0.2, 0.4);
    }
  }
  Reverb rv(kLoopRate, 1.2, 0.3);
  processLoop(b, [&](double x, size_t) { return x + 0.35 * rv.tick(x); });
  b.normalize(0.6);
  return b;
}

const std::vector<int> kMajor = {0, 2, 4, 7, 9};       // major pentatonic
const std::vector<int> kMinor = {0, 3, 5, 7, 10};      // minor pentatonic
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};

}  // namespace

std::vector<ClipMaker> musicClips() {
  auto song = [](std::string name, Song s) {
    return ClipMaker{std::move(name), Kind::Music, [s](Rng& r) { return compose(s, r); }};
  };
  // 15000 samples a beat is 88.2 beats a minute; 16 bars of 4 make 43.5 s.
  Song bgm1{15000, 4, 60, kMajor,
            {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14},
             {5, 9, 12}, {7, 11, 14}, {4, 7, 11}, {9, 12, 16}, {5, 9, 12}, {2, 5, 9}, {7, 11, 14}, {7, 11, 14}},
            16, 12, false, false, {0, 1, 2, 3, 1, 2, 0, 2}};
  // A waltz: 13230 samples a beat is 100 a minute; 24 bars of 3 make 43.2 s.
  Song bgm2{13230, 3, 62, kDorian,
            {{0, 3, 7}, {0, 3, 7}, {5, 9, 12}, {5, 9, 12}, {-2, 2, 5}, {-2, 2, 5}, {7, 10, 14}, {7, 10, 14}},
            24, 12, true, true, {0, -1, 1, 2, 3, 2}};
  // Slow and a little mysterious: 72 beats a minute, 12 bars of 4 make 40 s.
  Song bgm3{18375, 4, 57, kMinor,
            {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}, {0, 3, 7}, {-5, -2, 2}, {-4, 0, 3}, {-5, -1, 2},
             {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -1, 2}},
            12, 12, true, false, {0, 2, 1, 2, 0, 2, 1, 3}};
  // A lullaby for the menu: 80 beats a minute, 12 bars of 4 make 36 s.
  Song menu{16538, 4, 65, kMajor,
            {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}},
            12, 12, true, false, {0, 2, 4, 2, 1, 2, 4, 2}};
  return {song("bgm1", bgm1), song("bgm2", bgm2), song("bgm3", bgm3), song("musicmenu", menu)};
}

}  // namespace synth
