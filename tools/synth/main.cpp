// Writes every clip the game plays as 16-bit mono WAV into a folder:
//   papershards_synth OUTDIR [NAME...]
// With names, only those clips are made.
// Output depends only on this program, so a build always produces the same files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [NAME...]\n", argv[0]);
    return 2;
  }
  std::set<std::string> only(argv + 2, argv + argc);
  std::filesystem::path out = argv[1];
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
