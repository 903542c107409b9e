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

// G.711 mu-law: half the bytes of 16-bit samples, for the browser's download.
uint8_t compressMuLaw(int16_t sample) {
  int pcm = sample;
  int sign = pcm < 0 ? 0x80 : 0;
  if (sign) pcm = -pcm;
  pcm = std::min(pcm, 32635) + 0x84;
  int exponent = 7;
  for (int mask = 0x4000; !(pcm & mask) && exponent > 0; mask >>= 1) --exponent;
  int mantissa = (pcm >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

// Written to a temporary name and renamed, so an interrupted build leaves no half file.
// 16-bit PCM, or 8-bit mu-law when asked.
bool writeWav(const std::filesystem::path& path, const synth::Buffer& b, bool muLaw) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary);
    if (!o) return false;
    const uint32_t bytesPerSample = muLaw ? 1 : 2;
    uint32_t data = static_cast<uint32_t>(b.size() * bytesPerSample);
    o.write("RIFF", 4);
    put32(o, 36 + data + (data & 1u));
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, muLaw ? 7 : 1);  // mu-law or PCM
    put16(o, 1);              // mono
    put32(o, static_cast<uint32_t>(b.rate));
    put32(o, static_cast<uint32_t>(b.rate) * bytesPerSample);
    put16(o, static_cast<uint16_t>(bytesPerSample));
    put16(o, static_cast<uint16_t>(8 * bytesPerSample));
    o.write("data", 4);
    put32(o, data);
    for (double v : b.s) {
      auto c = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
      if (muLaw)
        o.put(static_cast<char>(compressMuLaw(c)));
      else
        put16(o, static_cast<uint16_t>(c));
    }
    if (data & 1u) o.put(0);  // chunks are padded to even sizes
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
  // --rate HZ: at most HZ samples a second; --mu-law: 8-bit mu-law instead of 16-bit PCM.
  int rate = 0;
  bool muLaw = false;
  bool bad = false;
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args[0] == "--rate" && args.size() >= 2) {
      rate = std::atoi(args[1].c_str());
      bad = bad || rate <= 0 || 44100 % rate != 0;
      args.erase(args.begin(), args.begin() + 2);
    } else if (args[0] == "--mu-law") {
      muLaw = true;
      args.erase(args.begin());
    } else {
      bad = true;
      break;
    }
  }
  if (args.empty() || bad) {
    std::fprintf(stderr, "usage: %s [--rate HZ] [--mu-law] OUTDIR [NAME...]\n  HZ divides 44100\n",
                 argv[0]);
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
      if (rate && b.rate > rate && b.rate % rate == 0) b = decimate(b, b.rate / rate);
      std::filesystem::path p = out / (c.name + ".wav");
      if (!writeWav(p, b, muLaw)) {
        std::fprintf(stderr, "synth: cannot write %s\n", p.string().c_str());
        return 1;
      }
      ++count[static_cast<int>(c.kind)];
      bytes += 44 + b.size() * (muLaw ? 1 : 2);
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
