// Writes every clip the game plays as 16-bit mono WAV into a folder:
//   papershards_synth OUTDIR [NAME...]
// With names, only those clips are made.
// Output depends only on this program, so a build always produces the same files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "clips.hpp"

namespace {

void put16(std::ofstream& o, uint16_t v) {
  char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  o.write(b, 2);
}
void put32(std::ofstream& o, uint32_t v) {
  put16(o, static_cast<uint16_t>(v & 0xFFFF));
  put16(o, static_cast<uint16_t>(v >> 16));
}

// Written to a temporary name and renamed, so an interrupted build leaves no half file.
bool writeWav(const std::filesystem::path& path, const synth::Buffer& b) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary);
    if (!o) return false;
    uint32_t data = static_cast<uint32_t>(b.size() * 2);
    o.write("RIFF", 4);
    put32(o, 36 + data);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);  // PCM
    put16(o, 1);  // mono
    put32(o, static_cast<uint32_t>(b.rate));
    put32(o, static_cast<uint32_t>(b.rate * 2));
    put16(o, 2);
    put16(o, 16);
    o.write("data", 4);
    put32(o, data);
    for (double v : b.s) {
      double c = std::clamp(v, -1.0, 1.0) * 32767.0;
      put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c))));
    }
    if (!o) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

// Fewer samples a second for a smaller download (the browser build): each output sample is the
// mean of `factor` input samples, which also keeps what the lower rate cannot carry out.
synth::Buffer decimate(const synth::Buffer& b, int factor) {
  synth::Buffer out(b.rate / factor, b.size() / static_cast<size_t>(factor), b.wrap);
  for (size_t i = 0; i < out.size(); ++i) {
    double sum = 0;
    for (int k = 0; k < factor; ++k) sum += b.s[i * static_cast<size_t>(factor) + static_cast<size_t>(k)];
    out.s[i] = sum / factor;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int rate = 0;
  if (args.size() >= 2 && args[0] == "--rate") {
    rate = std::atoi(args[1].c_str());
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || (rate != 0 && (rate <= 0 || 44100 % rate != 0))) {
    std::fprintf(stderr, "usage: %s [--rate HZ] OUTDIR [NAME...]\n  HZ divides 44100\n", argv[0]);
    return 2;
  }
  std::set<std::string> only(args.begin() + 1, args.end());
  std::filesystem::path out = args[0];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "synth: cannot create %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  int count[3] = {0, 0, 0};
  uintmax_t bytes = 0;
  double seconds = 0;
  for (auto list : {synth::effectClips(), synth::musicClips(), synth::ambienceClips()})
    for (const auto& c : list) {
      if (!only.empty() && !only.erase(c.name)) continue;
      synth::Rng rng(c.name);
      synth::Buffer b = c.make(rng);
      if (rate && b.rate % rate == 0 && b.rate != rate) b = decimate(b, b.rate / rate);
      std::filesystem::path p = out / (c.name + ".wav");
      if (!writeWav(p, b)) {
        std::fprintf(stderr, "synth: cannot write %s\n", p.string().c_str());
        return 1;
      }
      ++count[static_cast<int>(c.kind)];
      bytes += 44 + b.size() * 2;
      seconds += b.seconds();
    }
  for (const auto& n : only) {
    std::fprintf(stderr, "synth: no clip named %s\n", n.c_str());
    return 1;
  }
  std::printf("synth: %d effects, %d music loops, %d ambience loops, %.0f s of audio, %.1f MB in %s\n",
              count[0], count[1], count[2], seconds, bytes / 1e6, out.string().c_str());
  return 0;
}
