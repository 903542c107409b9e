// The sound manager: channel choice, single sounds, the music rule, volumes and loops.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/audio.hpp"
#include "engine/content.hpp"
#include "engine/world.hpp"
#include "frontend/sound.hpp"
#include "engine/prefs.hpp"
#include "engine/json_fields.hpp"
#include "engine/timeline.hpp"
#include "engine/timeline_player.hpp"
#include "runtime/global.hpp"

using namespace eng;
using game::Sound;

namespace {

// The packaged "prefabs/Sound" template, as the game gets it.
std::unique_ptr<Node> soundTemplate() {
  // The library is built on the first call and shared by all worlds. It keeps its template, so
  // each caller gets a clone to own, or null if the prefab is missing.
  static ContentLibrary lib(std::filesystem::path(PAPER_SOURCE_DIR) / "content", "content");
  const Node* t = lib.prefab("prefabs/Sound");
  return t ? t->cloneTree() : nullptr;
}

// A world with the manager made from its template; clips are the game's built ones.
struct SoundWorld {
  World w;
  // Borrowed: the world owns the node this component sits on.
  Sound* s = nullptr;
  size_t channels = 0;
  // Pass false to keep preferences the test wrote beforehand. The wipe has to come before the
  // manager is made, because that is when it takes its volumes from them.
  explicit SoundWorld(bool freshPrefs = true) {
    if (freshPrefs) eng::prefs().deleteAll();
    w.fixedDeltaTime = 0.1;
    w.ensureService<Audio>().clipFolder =
        std::filesystem::path(PAPER_BINARY).parent_path() / "resources" / "Audio";
    auto t = soundTemplate();
    // A constructor cannot use the ASSERT macros, and going on would dereference null, so it
    // throws and the test fails with this message.
    if (!t) throw std::runtime_error("content/prefabs/Sound.jsonc does not build");
    t->name = "Sound";
    s = w.adopt(std::move(t))->get<Sound>();
    channels = s->Channels().size();
  }
  int playing(const std::string& clip) const {
    int n = 0;
    for (AudioSource* ch : s->Channels())
      n += ch->isPlaying() && ch->clipAsset() && ch->clipAsset()->name() == clip;
    return n;
  }
  // Gives the first channel holding the clip, whether or not it is sounding, and null when none
  // does. playing() above counts only those still sounding.
  AudioSource* channelOf(const std::string& clip) const {
    for (AudioSource* ch : s->Channels())
      if (ch->clipAsset() && ch->clipAsset()->name() == clip) return ch;
    return nullptr;
  }
  // Steps in tenths. Rounding can add a tick: ten additions of 0.1 stay just under 1, so run(1)
  // ticks eleven times, while run(0.3) ticks three times.
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 0.1) w.tick(0.1);
  }
};

}  // namespace

TEST(Sound, SingleSoundsNeverDoubleOthersStackOnFreeChannels) {
  SoundWorld sw;
  sw.s->Play("click", false, false, 1);
  sw.s->Play("click", false, false, 1);
  EXPECT_EQ(sw.playing("click"), 2);
  // The third argument asks for a single sound: the call is dropped if the clip sounds on any
  // channel, however that copy was started.
  sw.s->Play("click", false, true, 1);  // already sounding
  EXPECT_EQ(sw.playing("click"), 2);

  sw.s->Play("drag", false, true, 1.5f);
  sw.s->Play("drag", false, true, 0.5f);
  EXPECT_EQ(sw.playing("drag"), 1);
  // The refused call leaves the running copy's pitch alone.
  EXPECT_FLOAT_EQ(sw.channelOf("drag")->pitch, 1.5f);

  sw.s->Play("level0", true, false, 1);
  sw.s->Play("level0", false, true, 1);  // a loop counts as sounding too
  EXPECT_EQ(sw.playing("level0"), 1);
  // Channels are taken in order: the first four are busy now.
  auto ch = sw.s->Channels();
  // Seven calls were made and three refused, leaving two clicks, one drag and one level0 on
  // channels 0 to 3.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ch[static_cast<size_t>(i)]->isPlaying()) << i;
  EXPECT_FALSE(ch[4]->isPlaying());
}

TEST(Sound, AllChannelsBusyDropsTheNewSoundAndCutsNothing) {
  SoundWorld sw;
  // Loops do not run out, so they keep the whole pool occupied for the checks below.
  for (size_t i = 0; i < sw.channels; ++i) sw.s->Play("level0", true, false, 1);
  EXPECT_EQ(sw.playing("level0"), static_cast<int>(sw.channels));
  sw.s->Play("click", false, false, 1);
  EXPECT_EQ(sw.playing("click"), 0);
  EXPECT_EQ(sw.playing("level0"), static_cast<int>(sw.channels));
}

TEST(Sound, MusicFollowsMusicVolumeAmbienceAndEffectsTheSoundVolume) {
  SoundWorld sw;
  EXPECT_TRUE(Sound::IsMusic("bgm2"));
  EXPECT_TRUE(Sound::IsMusic("musicmenu"));
  EXPECT_FALSE(Sound::IsMusic("level0"));
  EXPECT_FALSE(Sound::IsMusic("BGM1"));  // case matters

  // Set before Play, which gives the new channel its volume; only the music clip picks up this
  // zero.
  sw.s->mvolume = 0;
  sw.s->Play("bgm1", true, false, 1);
  sw.s->Play("level0", true, false, 1);
  EXPECT_FLOAT_EQ(sw.channelOf("bgm1")->volume, 0);
  EXPECT_FLOAT_EQ(sw.channelOf("level0")->volume, 1);
}

TEST(Sound, SwitchingMusicOffSilencesItInPlaceAndIsRemembered) {
  SoundWorld sw;
  sw.s->Play("bgm1", true, false, 1);
  sw.s->Play("level0", true, false, 1);
  sw.run(1);
  AudioSource* bgm = sw.channelOf("bgm1");

  sw.s->SetMusicOn(false);
  EXPECT_FLOAT_EQ(bgm->volume, 0);
  EXPECT_TRUE(bgm->isPlaying());
  EXPECT_FLOAT_EQ(sw.channelOf("level0")->volume, 1);
  // The fallback is the opposite of the expected value, so a key that was never written fails the
  // check.
  EXPECT_EQ(eng::prefs().getInt("music", 1), 0);
  // A second Prefs object reads the same file, which shows the value is on disk and not just in
  // memory.
  EXPECT_EQ(eng::Prefs(eng::prefs().filePath()).getInt("music", 1), 0);  // saved at once
  // Taken while muted, so the later comparison proves the track kept advancing in silence.
  double before = bgm->time();
  sw.run(1);

  sw.s->SetMusicOn(true);
  EXPECT_FLOAT_EQ(bgm->volume, 1);
  EXPECT_GT(bgm->time(), before);  // picked up mid-track, not restarted
  EXPECT_EQ(eng::prefs().getInt("music", 0), 1);

  sw.s->SetSoundOn(false);
  EXPECT_FLOAT_EQ(sw.channelOf("level0")->volume, 0);
  EXPECT_FLOAT_EQ(bgm->volume, 1);
  EXPECT_EQ(eng::prefs().getInt("sound", 1), 0);
}

TEST(Sound, VolumesStartFromThePreferences) {
  eng::prefs().deleteAll();
  eng::prefs().setInt("sound", 0);
  // Keeps the stored sound=0. The music key is absent after the wipe, so that volume starts at 1.
  SoundWorld sw(false);
  EXPECT_FLOAT_EQ(sw.s->svolume, 0);
  EXPECT_FLOAT_EQ(sw.s->mvolume, 1);
  sw.s->Play("click", false, false, 1);
  EXPECT_FLOAT_EQ(sw.channelOf("click")->volume, 0);
}

TEST(Sound, StoppingLoopsLetsOneShotsFinish) {
  SoundWorld sw;
  sw.s->Play("bgm1", true, false, 1);
  sw.s->Play("level0", true, false, 1);
  sw.s->Play("bgm2", true, false, 1);
  // Now bgm2 sounds twice, once looping and once not, and StopLoop must pick only the looping
  // channel.
  sw.s->Play("bgm2", false, false, 1);
  sw.s->StopLoop("bgm2");
  EXPECT_EQ(sw.playing("bgm2"), 1);  // the one-shot copy
  EXPECT_EQ(sw.playing("bgm1"), 1);

  sw.s->Play("gong", false, false, 1);
  sw.s->StopLoopAll();
  EXPECT_EQ(sw.playing("bgm1") + sw.playing("level0"), 0);
  EXPECT_EQ(sw.playing("gong"), 1);
  EXPECT_EQ(sw.playing("bgm2"), 1);
  sw.run(6);
  EXPECT_EQ(sw.playing("gong"), 0);  // ran out by itself
}

TEST(Sound, ClipsLoadOnceAndMissingOnesLeaveTheChannelIdle) {
  SoundWorld sw;
  auto a = sw.s->Get("click");
  ASSERT_TRUE(a);
  // The same clip object comes back, and the sounds map still holds one entry.
  EXPECT_EQ(sw.s->Get("click"), a);
  EXPECT_EQ(sw.s->sounds.size(), 1u);

  sw.s->Play("nosuchclip", true, false, 1);
  // A failed load is not remembered, so the map does not grow.
  EXPECT_EQ(sw.s->sounds.size(), 1u);
  auto ch = sw.s->Channels();
  EXPECT_FALSE(ch[0]->isPlaying());
  EXPECT_FALSE(ch[0]->clipAsset());
  sw.s->Play("click", false, false, 1);
  EXPECT_TRUE(ch[0]->isPlaying());  // the idle channel serves the next sound
  // Names are not treated as paths: this one would lead back to the existing click clip, yet
  // nothing is returned.
  EXPECT_FALSE(sw.s->Get("../Audio/click"));
}

TEST(Sound, ASecondManagerRemovesItselfAndBothSurviveSceneLoads) {
  SoundWorld sw;
  Node* second = sw.w.adopt(soundTemplate());
  // The duplicate is marked as soon as it is adopted; its removal comes later, so a tick precedes
  // the count below.
  EXPECT_TRUE(second->pendingDestroy());
  Ref<Node> keep = sw.s->node();
  // Reports success without building anything, so whatever is found afterwards survived the change
  // of scene.
  sw.w.sceneLoader = [](World&, const std::string&) { return true; };
  sw.w.loadScene("Other");
  sw.w.tick(0.1);
  EXPECT_TRUE(keep);
  EXPECT_EQ(sw.w.findAll<Sound>(true).size(), 1u);
  EXPECT_EQ(sw.w.findAll<Sound>(true)[0], sw.s);
}

// Music, ambience and several effects at once, and nothing sounds by itself.
TEST(Sound, PackagedTemplateHasASilentChannelPool) {
  SoundWorld sw;
  EXPECT_GE(sw.channels, 6u);
  for (AudioSource* ch : sw.s->Channels()) {
    EXPECT_FALSE(ch->playOnAwake);
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_TRUE(ch->clip.empty());
  }
}

// A cutscene's sound cue plays as its clip begins; a cue after the run was stopped never does.
TEST(SoundTrack, ACuePlaysAsItsClipBeginsAndNotAfterTheRunStops) {
  SoundWorld sw;
  game::Global::Sound = sw.s;
  Node* n = sw.w.adopt(Node::create("cs"));
  auto* player = n->add<TimelinePlayer>();
  // The first cue at 0.45 falls between the two runs of 0.3 seconds. The player stops near 0.6,
  // and five more seconds would have carried it past the second cue at 5.
  player->asset = TimelineAsset::fromJson(Json::parse(R"({"name": "cs", "duration": 6, "tracks": [
      {"type": "SoundTrack", "clips": [{"start": 0.45, "sound": "click", "pitch": 1.5},
                                        {"start": 5, "sound": "drop"}]}]})"));
  player->play();
  sw.run(0.3);
  EXPECT_EQ(sw.channelOf("click"), nullptr);
  sw.run(0.3);
  ASSERT_NE(sw.channelOf("click"), nullptr);
  EXPECT_FLOAT_EQ(sw.channelOf("click")->pitch, 1.5f);
  player->stop();
  sw.run(5);
  EXPECT_EQ(sw.channelOf("drop"), nullptr);
  // The manager dies with this test's world, so the global pointer must not be left aimed at it.
  game::Global::Sound = nullptr;
}

TEST(SoundTrack, AClipNeedsASoundsNameAndAPitchAboveZero) {
  // A missing name, an empty one, a number in its place and a zero pitch are each rejected while
  // the asset is built, before anything plays.
  for (const char* clip : {R"({"start": 0})", R"({"start": 0, "sound": ""})", R"({"start": 0, "sound": 4})",
                           R"({"start": 0, "sound": "click", "pitch": 0})"}) {
    std::string j = std::string(R"({"name": "cs", "tracks": [{"type": "SoundTrack", "clips": [)") + clip + "]}]}";
    EXPECT_THROW(TimelineAsset::fromJson(Json::parse(j)), FieldError) << clip;
  }
}
