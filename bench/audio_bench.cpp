// Reading a sound clip from disk: a music-length file (21 s, 44.1 kHz mono, 1.9 MB) and a short
// effect (0.3 s, 26 KB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio_clip.hpp"
#include "engine/files.hpp"

using namespace eng;

namespace {

std::string wavBytes(int rate, double seconds) {
  // Mono, so a frame is one 16-bit sample of two bytes: 21 s at 44100 Hz gives 926100 frames and
  // 1852200 data bytes.
  size_t frames = static_cast<size_t>(rate * seconds);
  uint32_t dataSize = static_cast<uint32_t>(frames * 2);
  std::string b;
  // Shifts put the low byte first, as WAV requires, whatever the byte order of the host.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  b += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 36 is what remains of the 44-byte header.
  u32(36 + dataSize);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  b += "data";
  u32(dataSize);
  // A peak of 12000 fits in 16 signed bits; going through int16_t keeps the bit pattern of
  // negative samples.
  for (size_t i = 0; i < frames; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(0.05 * static_cast<double>(i)))));
  return b;
}

void BM_WavLoadFile(benchmark::State& state) {
  // Benchmark arguments are integers, so the length comes in tenths of a second: 210 is 21 s, 3 is
  // 0.3 s.
  double seconds = static_cast<double>(state.range(0)) / 10.0;
  std::string tmpl = (std::filesystem::temp_directory_path() / "paper-wav-XXXXXX").string();
  std::string dir = ::mkdtemp(tmpl.data());
  std::string path = dir + "/clip.wav";
  std::string bytes = wavBytes(44100, seconds);
  writeFileAtomic(path, bytes);
  for (auto _ : state) {
    std::string error;
    auto clip = loadWavFile(path, "clip", error);
    if (!clip) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(clip);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_WavLoadFile)->Arg(210)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
