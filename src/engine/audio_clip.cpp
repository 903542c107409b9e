/*
 * Turns raw samples or the bytes of a WAV file into an AudioClip. loadWavFile reads a file and
 * hands its bytes to parseWav, which walks the chunks, decodes the samples to 16-bit integers and
 * passes them to AudioClip::fromInt16. Both factories end in the make template, where checkShape
 * decides whether a clip comes into being. Failures come back as a null pointer with a message,
 * and loadWavFile puts the path in front of what parseWav reports.
 */
#include "engine/audio_clip.hpp"

#include <cstring>
#include <optional>
#include <type_traits>

#include "engine/files.hpp"

namespace eng {

namespace {

constexpr int kMaxRate = 384000;

// The error pointer may be null, and the message is then dropped. The order of the tests matters:
// the remainder is taken only once channels is known to be 1 or 2, so it cannot divide by zero. In
// stereo, five samples fail and six make three frames.
bool checkShape(int rate, int channels, size_t samples, std::string* error) {
  std::string why;
  if (rate <= 0 || rate > kMaxRate)
    why = "sample rate " + std::to_string(rate) + " Hz is out of range";
  else if (channels != 1 && channels != 2)
    why = std::to_string(channels) + " channels (only mono and stereo are supported)";
  else if (samples % static_cast<size_t>(channels) != 0)
    why = "sample count is not a whole number of frames";
  if (why.empty()) return true;
  if (error) *error = why;
  return false;
}

// Bytes are joined by hand, lowest first as RIFF stores them, so neither the machine's byte order
// nor alignment matters: 44 AC gives 0xAC44, which is 44100.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more moved 24 places would
  // not fit in an int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// G.711 mu-law: eight bits a sample, for downloads that must stay small (the browser build).
int16_t expandMuLaw(uint8_t byte) {
  // The stored bits are inverted. Once flipped, the low four are the mantissa, the next three the
  // shift and the top one the sign; the bias 0x84 goes in before the shift and comes off after it.
  // Byte 0xFF gives 0, and 0x00 gives 132 - (252 << 7) = -32124.
  uint8_t u = static_cast<uint8_t>(~byte);
  int t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return static_cast<int16_t>((u & 0x80) ? 0x84 - t : t - 0x84);
}

std::string formatName(uint16_t tag) {
  switch (tag) {
    case 1: return "PCM";
    case 2: return "ADPCM";
    case 3: return "IEEE float";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x55: return "MP3";
    default: return "format tag " + std::to_string(tag);
  }
}

}  // namespace

template <class T>
std::shared_ptr<AudioClip> AudioClip::make(std::string name, int sampleRate, int channels, std::vector<T> samples,
                                           std::string* error) {
  if (!checkShape(sampleRate, channels, samples.size(), error)) return nullptr;
  // make_shared cannot reach the private constructor, hence the plain new.
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = std::move(name);
  c->rate_ = sampleRate;
  c->channels_ = channels;
  c->frames_ = samples.size() / static_cast<size_t>(channels);
  if constexpr (std::is_same_v<T, int16_t>) {
    c->format_ = SampleFormat::Int16;
    c->i16_ = std::move(samples);
  } else {
    c->format_ = SampleFormat::Float32;
    c->f32_ = std::move(samples);
  }
  return c;
}

std::shared_ptr<AudioClip> AudioClip::fromInt16(std::string name, int sampleRate, int channels,
                                                std::vector<int16_t> samples, std::string* error) {
  return make(std::move(name), sampleRate, channels, std::move(samples), error);
}
std::shared_ptr<AudioClip> AudioClip::fromFloat(std::string name, int sampleRate, int channels,
                                                std::vector<float> samples, std::string* error) {
  return make(std::move(name), sampleRate, channels, std::move(samples), error);
}

std::shared_ptr<AudioClip> parseWav(std::span<const uint8_t> b, std::string name, std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return nullptr;
  }
  bool haveFmt = false;
  uint16_t tag = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* h = b.data() + pos;
    uint32_t size = u32(h + 4);
    size_t body = pos + 8;
    size_t avail = b.size() - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      // The fields read below fill the first 16 bytes of the body, so a shorter chunk would have
      // them taken from whatever follows.
      if (size < 16 || size > avail) {
        error = "fmt chunk is truncated";
        return nullptr;
      }
      tag = u16(h + 8);
      channels = u16(h + 10);
      rate = u32(h + 12);
      bits = u16(h + 22);
      // WAVE_FORMAT_EXTENSIBLE carries the real format in the first two bytes of its GUID.
      if (tag == 0xFFFE && size >= 40) tag = u16(h + 8 + 24);
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (size > avail) {
        error = "data chunk is truncated (" + std::to_string(avail) + " of " + std::to_string(size) +
                " bytes present)";
        return nullptr;
      }
      data = h + 8;
      dataSize = size;
      // The walk ends at the sample data, so a fmt chunk placed after it is not seen and the file
      // is refused for having none.
      break;
    }
    if (size > avail) break;
    pos = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  if (!haveFmt) {
    error = "no fmt chunk";
    return nullptr;
  }
  bool muLaw = tag == 7 && bits == 8;
  if (!muLaw && (tag != 1 || bits != 16)) {
    error = "unsupported sample format: " + formatName(tag) + ", " + std::to_string(bits) +
            " bits (only 16-bit PCM and 8-bit mu-law are supported)";
    return nullptr;
  }
  if (!data) {
    error = "no data chunk";
    return nullptr;
  }
  if (channels != 1 && channels != 2) {
    error = std::to_string(channels) + " channels (only mono and stereo are supported)";
    return nullptr;
  }
  size_t sampleBytes = muLaw ? 1u : 2u;
  // Rounds down to whole frames: 10 bytes of 16-bit stereo give 10 / 4 * 2 = 4 samples, and the
  // last 2 bytes are dropped.
  size_t count = dataSize / (sampleBytes * channels) * channels;
  std::vector<int16_t> s(count);
  for (size_t i = 0; i < count; ++i)
    s[i] = muLaw ? expandMuLaw(data[i]) : static_cast<int16_t>(u16(data + 2 * i));
  std::string shapeError;
  // A rate above the limit goes in as 0, which checkShape refuses; a huge value cast to int could
  // turn negative.
  auto clip = AudioClip::fromInt16(std::move(name), static_cast<int>(rate > kMaxRate ? 0 : rate), channels,
                                   std::move(s), &shapeError);
  if (!clip) error = shapeError;
  return clip;
}

std::shared_ptr<AudioClip> loadWavFile(const std::filesystem::path& path, std::string name,
                                       std::string& error) {
  std::optional<std::string> bytes;
  try {
    bytes = readFile(path.string());
  } catch (const FileError& e) {
    error = e.what();
    return nullptr;
  }
  if (!bytes) {
    error = "cannot open " + path.string();
    return nullptr;
  }
  std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  auto clip = parseWav(data, std::move(name), error);
  if (!clip) error = path.string() + ": " + error;
  return clip;
}

}  // namespace eng
