// Clips, WAV reading, the mixer, the output devices, AudioSource, and the synthesised clips.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// --- WAV bytes for tests ---
void le(std::vector<uint8_t>& b, uint32_t v, int n) {
  // Writes the low byte first, as WAV requires: 0x1234 in 2 bytes becomes 34 12.
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The id must have at least four characters, which is why "fmt " carries a space. An odd body gets
// a padding byte that the size field does not count.
void chunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
  b.insert(b.end(), id, id + 4);
  le(b, static_cast<uint32_t>(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}
std::vector<uint8_t> fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f;
  le(f, tag, 2);
  le(f, channels, 2);
  le(f, rate, 4);
  // Bytes per second: 22050 Hz, mono, 16 bits gives 44100. The next field is the bytes per frame,
  // 2 in that case.
  le(f, rate * channels * bits / 8, 4);
  le(f, static_cast<uint32_t>(channels * bits / 8), 2);
  le(f, bits, 2);
  return f;
}
std::vector<uint8_t> pcmBody(const std::vector<int16_t>& s) {
  std::vector<uint8_t> d;
  // The cast keeps the bit pattern of negative samples, so -1 is written as FF FF.
  for (int16_t v : s) le(d, static_cast<uint16_t>(v), 2);
  return d;
}
std::vector<uint8_t> riff(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  // The size counts the four letters "WAVE" and the chunks, but not the eight bytes before them.
  le(b, static_cast<uint32_t>(4 + chunks.size()), 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}
std::vector<uint8_t> wav(uint16_t channels, uint32_t rate, const std::vector<int16_t>& s) {
  std::vector<uint8_t> c;
  chunk(c, "fmt ", fmtBody(1, channels, rate, 16));
  chunk(c, "data", pcmBody(s));
  return riff(c);
}

// At the default 1000 Hz one frame lasts a millisecond. The mixers below mostly run at the same
// rate, so frames in and frames out match at pitch 1.
std::shared_ptr<const AudioClip> constant(float v, size_t frames, int rate = 1000) {
  return AudioClip::fromFloat("const", rate, 1, std::vector<float>(frames, v));
}
// Each sample tells its own position: in ramp(10) frame 3 holds 0.3, so a mixed value shows which
// part of the clip was read.
std::shared_ptr<const AudioClip> ramp(size_t frames, int rate = 1000) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / static_cast<float>(frames);
  return AudioClip::fromFloat("ramp", rate, 1, s);
}
std::vector<float> mixFrames(Mixer& m, size_t frames) {
  // The output is interleaved stereo: frame k has its left sample at 2k and its right one at 2k +
  // 1.
  std::vector<float> out(frames * 2);
  m.mix(out.data(), frames);
  return out;
}

// A directory that lives as long as the object. The process id and the object's address keep test
// runs and simultaneous instances apart. A copy would delete the same directory a second time, so
// it must not be copied.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("paper_audio_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
  }
};

}  // namespace

// ---------------------------------------------------------------- WAV

TEST(AudioWav, ReadsMonoAndStereoPcm16) {
  std::string err;
  // Covers zero, half scale and both ends of the 16-bit range. Samples are divided by 32768, so
  // -32768 gives exactly -1 while 32767 stays just below 1.
  auto mono = parseWav(wav(1, 22050, {0, 16384, -32768, 32767}), "m", err);
  ASSERT_TRUE(mono) << err;
  EXPECT_EQ(mono->name(), "m");
  EXPECT_EQ(mono->sampleRate(), 22050);
  EXPECT_EQ(mono->channels(), 1);
  EXPECT_EQ(mono->frames(), 4u);
  EXPECT_FLOAT_EQ(mono->sample(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(mono->sample(2, 1), -1.f) << "mono answers for both sides";

  auto st = parseWav(wav(2, 44100, {100, -100, 200, -200}), "s", err);
  ASSERT_TRUE(st) << err;
  // Four samples in two channels are two frames; sample takes the frame first and then the
  // channel.
  EXPECT_EQ(st->frames(), 2u);
  EXPECT_FLOAT_EQ(st->sample(1, 1), -200.f / 32768.f);
  EXPECT_DOUBLE_EQ(st->length(), 2.0 / 44100);
}

// Eight-bit mu-law (the browser build's clips) reads as the G.711 table says.
TEST(AudioWav, ReadsMuLaw) {
  std::vector<uint8_t> c;
  chunk(c, "fmt ", fmtBody(7, 2, 22050, 8));
  // Six bytes in two channels make three frames. Each pair differs only in the top bit, so the
  // right side must be the negative of the left, and the first pair is zero on both.
  chunk(c, "data", {0xFF, 0x7F, 0x80, 0x00, 0xF0, 0x70});
  std::string err;
  auto clip = parseWav(riff(c), "u", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->frames(), 3u);
  EXPECT_EQ(clip->sampleRate(), 22050);
  EXPECT_FLOAT_EQ(clip->sample(0, 0), 0.f);
  EXPECT_FLOAT_EQ(clip->sample(0, 1), 0.f);
  EXPECT_FLOAT_EQ(clip->sample(1, 0), 32124.f / 32768.f);
  EXPECT_FLOAT_EQ(clip->sample(1, 1), -32124.f / 32768.f);
  EXPECT_FLOAT_EQ(clip->sample(2, 0), 120.f / 32768.f);
  EXPECT_FLOAT_EQ(clip->sample(2, 1), -120.f / 32768.f);
}

TEST(AudioWav, SkipsOtherChunksAndAcceptsExtensiblePcm) {
  std::vector<uint8_t> c;
  chunk(c, "LIST", {1, 2, 3});  // odd size: padded
  // Tag 0xFFFE means that the real format stands in the extension written next.
  std::vector<uint8_t> ext = fmtBody(0xFFFE, 1, 8000, 16);
  // The extension has 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
  // sub-format GUID, whose first two bytes hold the ordinary tag, here 1 for PCM.
  le(ext, 22, 2);
  le(ext, 16, 2);
  le(ext, 4, 4);
  le(ext, 1, 2);  // sub-format PCM, rest of the GUID
  for (int i = 0; i < 14; ++i) ext.push_back(0);
  chunk(c, "fmt ", ext);
  chunk(c, "data", pcmBody({1, 2, 3}));
  std::string err;
  auto clip = parseWav(riff(c), "x", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->frames(), 3u);
  EXPECT_EQ(clip->sampleRate(), 8000);
}

TEST(AudioWav, RefusesWhatItCannotPlayWithAReason) {
  auto fmtOnly = [](std::vector<uint8_t> f) {
    std::vector<uint8_t> c;
    chunk(c, "fmt ", f);
    return c;
  };
  // Takes the chunks by value, so it can append the data chunk without changing the caller's list.
  auto with = [](std::vector<uint8_t> c, std::vector<uint8_t> data) {
    chunk(c, "data", data);
    return riff(c);
  };
  std::vector<uint8_t> truncated = wav(1, 8000, {1, 2, 3, 4});
  // Four samples take 8 bytes; after the cut the data chunk still announces 8 but only 5 remain.
  truncated.resize(truncated.size() - 3);
  // message is a part of the expected error, so the wording around it may change. what only labels
  // the row when a check fails.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "not a WAV file"},
      {"other RIFF", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV file"},
      {"float", with(fmtOnly(fmtBody(3, 1, 8000, 32)), {0, 0, 0, 0}), "IEEE float, 32 bits"},
      {"24-bit", with(fmtOnly(fmtBody(1, 1, 8000, 24)), {0, 0, 0}), "PCM, 24 bits"},
      {"8-bit", with(fmtOnly(fmtBody(1, 1, 8000, 8)), {0}), "only 16-bit PCM"},
      {"A-law", with(fmtOnly(fmtBody(6, 1, 8000, 8)), {0}), "A-law"},
      {"16-bit mu-law", with(fmtOnly(fmtBody(7, 1, 8000, 16)), {0, 0}), "mu-law, 16 bits"},
      {"surround", with(fmtOnly(fmtBody(1, 6, 8000, 16)), pcmBody({0, 0, 0, 0, 0, 0})), "6 channels"},
      {"no channels", with(fmtOnly(fmtBody(1, 0, 8000, 16)), {}), "0 channels"},
      {"rate 0", with(fmtOnly(fmtBody(1, 1, 0, 16)), pcmBody({0})), "sample rate 0"},
      {"no fmt", riff([] { std::vector<uint8_t> c; chunk(c, "data", {0, 0}); return c; }()), "no fmt chunk"},
      {"no data", riff(fmtOnly(fmtBody(1, 1, 8000, 16))), "no data chunk"},
      {"short fmt", riff(fmtOnly({1, 0, 1, 0})), "fmt chunk is truncated"},
      {"cut off", truncated, "data chunk is truncated"},
  };
  for (const Case& c : cases) {
    std::string err;
    // A refusal returns null and gives its reason in err, so both are checked.
    EXPECT_FALSE(parseWav(c.bytes, "x", err)) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
  std::string err;
  // For a file that cannot be opened, the reason must include the path.
  EXPECT_FALSE(loadWavFile("/nonexistent/clip.wav", "x", err));
  EXPECT_NE(err.find("/nonexistent/clip.wav"), std::string::npos) << err;
}

// ---------------------------------------------------------------- mixer

TEST(AudioMixer, VolumeAndStereoRouting) {
  // The arguments are the number of channels and the output rate.
  Mixer m(4, 1000);
  int a = m.play(constant(0.4f, 100), 0.5f);
  auto out = mixFrames(m, 10);
  // The clip's 0.4 times the volume of 0.5.
  EXPECT_NEAR(out[0], 0.2f, 1e-6);
  EXPECT_NEAR(out[1], 0.2f, 1e-6) << "mono goes to both sides";
  m.setVolume(a, 0.f);
  out = mixFrames(m, 1);
  EXPECT_EQ(out[0], 0.f);
  EXPECT_TRUE(m.isPlaying(a)) << "silent is not stopped";
  // Frees the output of the first clip, so the stereo check below hears only its own.
  m.stop(a);

  // Left and right get different values with opposite signs, so swapped or blended sides would
  // show.
  auto st = AudioClip::fromFloat("lr", 1000, 2, {0.3f, -0.1f, 0.3f, -0.1f});
  m.play(st);
  out = mixFrames(m, 1);
  EXPECT_NEAR(out[0], 0.3f, 1e-6);
  EXPECT_NEAR(out[1], -0.1f, 1e-6);
}

TEST(AudioMixer, PitchResamplesWithLinearInterpolation) {
  Mixer m(2, 1000);
  // Half speed: every other output frame lies halfway between two clip frames.
  m.play(ramp(10), 1.f, 0.5f);
  auto out = mixFrames(m, 4);
  // Even indices are the left side. The read positions are 0, 0.5, 1 and 1.5, and each whole step
  // of the ramp adds 0.1.
  EXPECT_NEAR(out[0], 0.0f, 1e-6);
  EXPECT_NEAR(out[2], 0.05f, 1e-6);
  EXPECT_NEAR(out[4], 0.1f, 1e-6);
  EXPECT_NEAR(out[6], 0.15f, 1e-6);

  // A clip at another rate than the device is resampled to it: 2000 Hz on 1000 Hz plays 2 frames a tick.
  Mixer r(1, 1000);
  int c = r.play(AudioClip::fromFloat("hi", 2000, 1, std::vector<float>(100, 0.1f)));
  // 49 output frames use up 98 of the 100 clip frames, and the next one takes the last two.
  r.advance(49);
  EXPECT_TRUE(r.isPlaying(c));
  r.advance(1);
  EXPECT_FALSE(r.isPlaying(c));
}

TEST(AudioMixer, DoublePitchHalvesTheDuration) {
  for (float pitch : {1.f, 2.f, 0.5f}) {
    Mixer m(1, 1000);
    int c = m.play(constant(0.1f, 1000), 1.f, pitch);
    // The clip has 1000 frames, so it lasts 1000, 500 and 2000 output frames at these pitches.
    // Stopping one frame short and then adding one pins the end exactly.
    auto frames = static_cast<size_t>(1000 / pitch);
    m.advance(frames - 1);
    EXPECT_TRUE(m.isPlaying(c)) << pitch;
    // Time is counted in the clip, not at the output: at pitch 2, 499 output frames make 0.998 s.
    EXPECT_NEAR(m.time(c), (frames - 1) * pitch / 1000.0, 1e-9) << pitch;
    m.advance(1);
    EXPECT_FALSE(m.isPlaying(c)) << pitch;
    EXPECT_EQ(m.time(c), 0.0) << "a finished clip rewinds";
  }
  // Mixing ends the clip on the same frame as advancing does.
  Mixer m(1, 1000);
  int c = m.play(constant(0.1f, 100), 1.f, 2.f);
  auto out = mixFrames(m, 60);
  // 100 clip frames at double pitch fill output frames 0 to 49, so frame 50 is already silent.
  EXPECT_NEAR(out[2 * 49], 0.1f, 1e-6);
  EXPECT_EQ(out[2 * 50], 0.f);
  EXPECT_FALSE(m.isPlaying(c));
}

TEST(AudioMixer, LoopWrapsToTheFirstFrame) {
  Mixer m(1, 1000);
  int c = m.play(ramp(10), 1.f, 0.5f, true);
  m.advance(19);  // position 9.5: between the last frame and the first
  auto out = mixFrames(m, 1);
  // The last sample is 0.9 and the loop goes on to the first, 0, so the midpoint is 0.45. Without
  // wrapping there would be no second sample to blend with.
  EXPECT_NEAR(out[0], (0.9f + 0.f) / 2, 1e-6);
  m.advance(1000);
  EXPECT_TRUE(m.isPlaying(c));
  // 19 + 1 + 1000 output frames have passed. At half speed that is 510 clip frames, a whole number
  // of rounds of 10, so the position is back at 0.
  EXPECT_NEAR(m.time(c), std::fmod(1020 * 0.5, 10) / 1000.0, 1e-9);
  m.setLoop(c, false);
  m.advance(20);
  EXPECT_FALSE(m.isPlaying(c)) << "a loop switched off ends at the end of the clip";
}

TEST(AudioMixer, PauseStopAndSeek) {
  Mixer m(1, 1000);
  int c = m.play(constant(0.1f, 100));
  m.advance(30);
  m.pause(c);
  EXPECT_FALSE(m.isPlaying(c));
  EXPECT_TRUE(m.isPaused(c));
  // Far longer than the 100-frame clip, so a paused channel that still advanced would have ended.
  m.advance(500);
  EXPECT_EQ(mixFrames(m, 1)[0], 0.f);
  m.unpause(c);
  EXPECT_NEAR(m.time(c), 0.030, 1e-9) << "pause keeps the place";
  // Leaves 10 frames of the clip, which the next advance uses up exactly.
  m.setTime(c, 0.09);
  m.advance(10);
  EXPECT_FALSE(m.isPlaying(c));
  // Playing a finished channel by its number starts the clip it still holds from the beginning.
  m.play(c);
  EXPECT_TRUE(m.isPlaying(c));
  EXPECT_EQ(m.time(c), 0.0);
  m.stop(c);
  EXPECT_FALSE(m.isPlaying(c));
}

// When every channel is busy a new sound is refused: nothing that plays is cut off.
TEST(AudioMixer, FullPoolRefusesNewSoundsAndKeepsReservedChannels) {
  Mixer m(3, 1000);
  // Takes one of the three channels, leaving two for sounds started without an owner.
  int owned = m.reserve();
  ASSERT_GE(owned, 0);
  int a = m.play(constant(0.1f, 100));
  int b = m.play(constant(0.1f, 100));
  EXPECT_NE(a, owned);
  EXPECT_NE(b, owned);
  EXPECT_EQ(m.play(constant(0.1f, 100)), -1) << "the reserved channel is not lent out, even idle";
  EXPECT_TRUE(m.isPlaying(a));
  EXPECT_TRUE(m.isPlaying(b));
  // Both sounds end here, so two unreserved channels are idle and the first of them is handed out
  // again.
  m.advance(100);
  int again = m.play(constant(0.1f, 100));
  EXPECT_EQ(again, a) << "a finished channel is free again";
  EXPECT_EQ(m.reserve(), b) << "an idle channel is reserved before a sounding one";
  EXPECT_EQ(m.reserve(), a) << "then a one-shot gives way to a source";
  EXPECT_FALSE(m.isPlaying(a));
  // All three channels are reserved now, and reserve does not take one from another owner.
  EXPECT_EQ(m.reserve(), -1);
  m.release(owned);
  EXPECT_EQ(m.reserve(), owned);
  // Out-of-range channels are ignored.
  m.play(99);
  m.setVolume(-1, 1.f);
  EXPECT_FALSE(m.isPlaying(99));
}

TEST(AudioMixer, LoudSumsStayBelowFullScale) {
  Mixer m(16, 1000);
  for (int i = 0; i < 16; ++i) m.play(constant(0.9f, 10));
  auto out = mixFrames(m, 1);
  EXPECT_LE(out[0], 1.f);
  // Sixteen clips of 0.9 add up to 14.4. The result must be squeezed below full scale yet stay
  // loud, which plain scaling by the number of sounds would not ensure for a single one.
  EXPECT_GT(out[0], 0.95f);
  EXPECT_EQ(softClip(0.5f), 0.5f) << "quiet mixes pass unchanged";
  float prev = 0;
  // Checks in steps of 0.01 that the curve never falls, never exceeds 1, and treats negative input
  // as the mirror image.
  for (float x = 0; x < 20; x += 0.01f) {
    float y = softClip(x);
    EXPECT_GE(y, prev);
    EXPECT_LE(y, 1.f);
    EXPECT_EQ(softClip(-x), -y);
    prev = y;
  }
  Mixer n(1, 1000);
  int c = n.play(constant(0.5f, 10), 1.f);
  // Values that are not finite are ignored and the earlier setting stays, while a finite pitch
  // that is too large is cut to the limit.
  n.setVolume(c, NAN);
  n.setPitch(c, INFINITY);
  EXPECT_EQ(n.volume(c), 1.f);
  EXPECT_EQ(n.pitch(c), 1.f);
  n.setPitch(c, 100.f);
  EXPECT_EQ(n.pitch(c), Mixer::kMaxPitch);
}

// ---------------------------------------------------------------- devices and AudioSource

TEST(AudioDevice, NullDeviceEndsAClipWithTheWorldClock) {
  World w;
  // The test counts on tick(0) moving sound on by this fixed step, so elapsed time does not depend
  // on how fast the machine is.
  w.fixedDeltaTime = 1.0 / 60;
  Audio& audio = w.ensureService<Audio>();
  EXPECT_STREQ(audio.device().name(), "null");
  auto root = Node::create("Sound");
  auto* src = root->add<AudioSource>();
  src->playOnAwake = false;
  w.adopt(std::move(root));
  // The channel is reserved once the node is in a world, before anything is played.
  ASSERT_GE(src->channel(), 0);
  // Half a second at the device rate, played at 1 and then at double speed.
  auto clip = AudioClip::fromInt16("half", 44100, 1, std::vector<int16_t>(22050, 1000));
  for (float pitch : {1.f, 2.f}) {
    src->setClip(clip);
    src->setPitch(pitch);
    src->play();
    int frames = 0;
    // The limit keeps a clip that never ends from hanging the test; the count then fails below.
    while (src->isPlaying() && frames < 100) {
      w.tick(0);
      ++frames;
    }
    // 22050 frames at 44100 Hz last 0.5 s, which is 30 steps of 1/60 s, or 15 at double pitch.
    EXPECT_EQ(frames, pitch == 1.f ? 30 : 15) << pitch;
  }
  // The world's time scale does not slow sound down.
  src->setPitch(1.f);
  src->play();
  // With world time frozen, 15 ticks must still move the sound on by 15 / 60 = 0.25 s.
  w.timeScale = 0.f;
  for (int i = 0; i < 15; ++i) w.tick(0);
  EXPECT_NEAR(src->time(), 0.25, 1e-3);
}

TEST(AudioSourceTest, PlaysNamedClipsAndOwnsItsChannel) {
  TempDir dir;
  // 4410 frames at 44100 Hz last 0.1 s, about six ticks, so after the 30 ticks below only a
  // looping source can still be sounding.
  dir.write("beep.wav", wav(1, 44100, std::vector<int16_t>(4410, 5000)));
  dir.write("broken.wav", {'R', 'I', 'F', 'F'});
  World w;
  w.fixedDeltaTime = 1.0 / 60;
  Audio& audio = w.ensureService<Audio>();
  // Must be set before the sources enter the world, because the first one looks up its clip as it
  // starts.
  audio.clipFolder = dir.path;

  auto root = Node::create("Sound");
  auto* a = root->add<AudioSource>();
  // playOnAwake keeps its default here, so adopting the node starts this source; the other one has
  // it switched off.
  a->clip = "beep";
  a->loop = true;
  auto* b = root->add<AudioSource>();
  b->playOnAwake = false;
  w.adopt(std::move(root));
  EXPECT_TRUE(a->isPlaying()) << "play on awake";
  ASSERT_TRUE(a->clipAsset());
  EXPECT_EQ(a->clipAsset()->name(), "beep");
  EXPECT_NE(a->channel(), b->channel());
  EXPECT_EQ(audio.clip("beep"), a->clipAsset()) << "loaded once";
  for (int i = 0; i < 30; ++i) w.tick(0);
  EXPECT_TRUE(a->isPlaying()) << "looping";

  // Field writes land at the next late update.
  a->volume = 0.25f;
  a->loop = false;
  w.tick(0);
  EXPECT_EQ(audio.mixer().volume(a->channel()), 0.25f);
  EXPECT_FALSE(audio.mixer().loop(a->channel()));

  // Missing, broken and escaping names hold no clip and play nothing.
  for (const char* name : {"nothing", "broken", "../beep", "/etc/beep", "a//b", ""}) {
    b->clip = name;
    b->play();
    EXPECT_FALSE(b->isPlaying()) << name;
    EXPECT_FALSE(b->clipAsset()) << name;
  }
  b->clip = "beep";
  w.tick(0);
  EXPECT_TRUE(b->clipAsset()) << "a later name is picked up";

  // Disabling stops; a copy plays on a channel of its own; destroying gives the channel back.
  a->play();
  a->node()->setActive(false);
  EXPECT_FALSE(a->isPlaying());
  a->node()->setActive(true);
  EXPECT_TRUE(a->isPlaying()) << "play on awake also when enabled again";
  // Both sources sit on this node, so the copy has two as well and get returns one of them. Both
  // originals are set to "beep" by now, so the clip check holds for either.
  Node* copy = w.instantiate(*b->node());
  auto* c = copy->get<AudioSource>();
  ASSERT_TRUE(c);
  EXPECT_GE(c->channel(), 0);
  EXPECT_NE(c->channel(), b->channel());
  EXPECT_EQ(c->clip, "beep");
  // Kept as a number because the component is gone once the copy is destroyed.
  int freed = c->channel();
  w.destroy(copy);
  w.tick(0);
  EXPECT_FALSE(audio.mixer().reserved(freed));
}

TEST(AudioSourceTest, RegisteredForContent) {
  const TypeInfo* t = TypeRegistry::instance().find("AudioSource");
  ASSERT_TRUE(t);
  for (const char* f : {"clip", "volume", "pitch", "loop", "playOnAwake"}) EXPECT_TRUE(t->field(f)) << f;
  // This source is in no world, so the registered Stop must also work before a channel has been
  // reserved.
  AudioSource s;
  t->field("pitch")->read(s, 1.5, nullptr);
  t->field("clip")->read(s, "bgm1", nullptr);
  EXPECT_EQ(s.pitch, 1.5f);
  EXPECT_EQ(s.clip, "bgm1");
  EXPECT_TRUE(TypeRegistry::instance().call(s, "Stop"));
}

// The real device path with SDL's dummy driver: the callback thread drives the mixer.
TEST(AudioDevice, SdlDeviceMixesFromItsCallback) {
  // Must be set before the device is opened, as SDL reads it when it starts its audio; the last
  // argument replaces an existing value.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  World w;
  Audio& audio = w.ensureService<Audio>();
  std::string err;
  // A machine where no device opens skips the test instead of failing it.
  if (!audio.openDevice(err)) GTEST_SKIP() << err;
  EXPECT_STREQ(audio.device().name(), "sdl");
  int rate = audio.mixer().deviceRate();
  // rate / 20 frames last 50 ms at any device rate.
  int c = audio.mixer().play(AudioClip::fromFloat("tick", rate, 1, std::vector<float>(rate / 20, 0.2f)));
  ASSERT_GE(c, 0);
  // The callback runs in real time on another thread, so the wait needs a deadline: a device that
  // never calls back fails after 10 s instead of hanging.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (audio.mixer().isPlaying(c) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(audio.mixer().isPlaying(c)) << "the device never pulled the mix";
  audio.closeDevice();
  EXPECT_STREQ(audio.device().name(), "null");
}

// ---------------------------------------------------------------- the synthesised clips

namespace {

// PAPER_BINARY is the path of a built program, and the clips are expected in resources/Audio
// beside it.
fs::path builtAudio() { return fs::path(PAPER_BINARY).parent_path() / "resources" / "Audio"; }

enum class Kind { Effect, Music, Ambience };

// Gives each clip its kind, which selects the limits in the tests below. A clip left out of this
// map is not checked by them.
std::map<std::string, Kind> expectedClips() {
  std::map<std::string, Kind> m;
  for (const char* n : {"bad", "bell", "bigmech", "button", "click", "creak", "drag", "drop", "foot", "get", "gong",
                        "magic", "mech", "metal", "move", "oil", "page", "pour", "set", "stinger1",
                        "stinger2", "stone", "swim", "switch", "unclick", "unlock", "water", "whoosh"})
    m[n] = Kind::Effect;
  for (const char* n : {"bgm1", "bgm2", "bgm3", "musicmenu"}) m[n] = Kind::Music;
  for (int i = 0; i <= 10; ++i) m["level" + std::to_string(i)] = Kind::Ambience;
  return m;
}

}  // namespace

TEST(AudioClips, EveryClipTheGamePlaysIsBuiltWithSensibleLength) {
  uintmax_t total = 0;
  for (auto& [name, kind] : expectedClips()) {
    fs::path p = builtAudio() / (name + ".wav");
    std::string err;
    auto clip = loadWavFile(p, name, err);
    ASSERT_TRUE(clip) << err;
    total += fs::file_size(p);
    EXPECT_EQ(clip->channels(), 1) << name;
    EXPECT_TRUE(clip->sampleRate() == 22050 || clip->sampleRate() == 44100) << name;
    // Effects last 0.04 to 5 s, music 30 to 90 s and ambience 20 to 90 s.
    double lo = kind == Kind::Effect ? 0.04 : kind == Kind::Music ? 30 : 20;
    double hi = kind == Kind::Effect ? 5 : 90;
    EXPECT_GE(clip->length(), lo) << name;
    EXPECT_LE(clip->length(), hi) << name;
    float peak = 0;
    // The loudest sample must lie between 0.2 and 0.99, which catches both a nearly silent clip
    // and one driven to full scale.
    for (size_t i = 0; i < clip->frames(); ++i) peak = std::max(peak, std::fabs(clip->sample(i, 0)));
    EXPECT_GT(peak, 0.2f) << name << " is nearly silent";
    EXPECT_LT(peak, 0.99f) << name << " clips";
    // Effects start from and end in silence, so their edges must be near zero. Music and ambience
    // are left out because the next test checks how their ends join.
    if (kind == Kind::Effect) {
      EXPECT_LT(std::fabs(clip->sample(0, 0)), 0.01f) << name << " starts with a click";
      EXPECT_LT(std::fabs(clip->sample(clip->frames() - 1, 0)), 0.01f) << name << " ends with a click";
    }
  }
  EXPECT_LT(total, 40u * 1000 * 1000);
}

// The step from the last sample back to the first must look like any other step in the clip.
TEST(AudioClips, LoopsJoinWithoutAClick) {
  for (auto& [name, kind] : expectedClips()) {
    if (kind == Kind::Effect) continue;
    std::string err;
    auto clip = loadWavFile(builtAudio() / (name + ".wav"), name, err);
    ASSERT_TRUE(clip) << err;
    size_t n = clip->frames();
    std::vector<float> steps(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) steps[i] = std::fabs(clip->sample(i + 1, 0) - clip->sample(i, 0));
    // Puts the 95th percentile in its place without sorting everything. The line below reads the
    // same index, so the two expressions must stay equal.
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 95 / 100), steps.end());
    float p95 = steps[steps.size() * 95 / 100];
    float seam = std::fabs(clip->sample(0, 0) - clip->sample(n - 1, 0));
    // The seam may be up to one and a half times a large ordinary step. The added two 16-bit
    // sample steps leave room for rounding in very quiet clips.
    EXPECT_LE(seam, 1.5f * p95 + 2.f / 32768) << name << ": seam " << seam << ", typical step " << p95;
  }
}

// Runs the synthesiser again for one effect and one ambience clip and compares the files byte for
// byte with the built ones, so unseeded randomness or a time stamp in the output would fail here.
TEST(AudioClips, SynthIsReproducible) {
  TempDir dir;
  fs::path synth = fs::path(PAPER_BINARY).parent_path() / "papershards_synth";
  // The single quotes keep paths with spaces in one piece for the shell.
  std::string cmd = "'" + synth.string() + "' '" + dir.path.string() + "' click level3 >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* name : {"click", "level3"}) {
    auto read = [](const fs::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string fresh = read(dir.path / (std::string(name) + ".wav"));
    // Two unreadable files would both give empty text and compare equal, so emptiness is ruled out
    // first.
    EXPECT_FALSE(fresh.empty()) << name;
    EXPECT_EQ(fresh, read(builtAudio() / (std::string(name) + ".wav"))) << name;
  }
  // An unknown clip name must end in a non-zero exit status, so that a calling script notices it.
  EXPECT_NE(std::system(("'" + synth.string() + "' '" + dir.path.string() + "' nosuchclip 2>/dev/null").c_str()), 0);
}
