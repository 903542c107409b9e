/*
 * Plays the game's sounds by name on a fixed set of audio sources belonging to one object that
 * stays alive across level loads. SoundInit puts that object into the world, awake settles which
 * copy remains and reads the saved switches, and Play takes the first idle source. The two volumes
 * are shared state: Play reads them as a sound starts, while the switches write them, push them to
 * the sources through UpdateVolume and save them.
 */
#include "frontend/sound.hpp"

#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"

namespace game {

void Sound::SoundInit(eng::World& w) {
  if (Global::Sound) return;
  std::unique_ptr<eng::Node> t = Templates::Load("prefabs/Sound");
  if (!t) {
    eng::logError("content: the template 'prefabs/Sound' is missing; the game runs silent");
    return;
  }
  t->name = "Sound";
  w.adopt(std::move(t));
  // A manager left from elsewhere wins; the new copy has then removed itself.
  for (Sound* s : w.findAll<Sound>(true))
    if (!s->node()->pendingDestroy()) {
      Global::Sound = s;
      return;
    }
  eng::logError("content: the template 'prefabs/Sound' carries no Sound");
}

void Sound::awake() {
  eng::World* w = world();
  w->keepAcrossLoads(node());
  // The older manager stays; a second copy removes itself.
  if (w->findAll<Sound>(true).size() > 1) {
    // The node stays in the world for now, marked as pending, which is why SoundInit tests
    // pendingDestroy; this copy keeps the default volumes of 1.
    w->destroy(node());
    return;
  }
  svolume = static_cast<float>(eng::prefs().getInt("sound", 1));
  mvolume = static_cast<float>(eng::prefs().getInt("music", 1));
}

bool Sound::IsMusic(const std::string& name) {
  // Case counts: "bgm_sea" follows the music volume, "BGM_sea" the effects volume.
  return name.find("bgm") != std::string::npos || name.find("music") != std::string::npos;
}

float Sound::VolumeFor(const std::string& name) const { return IsMusic(name) ? mvolume : svolume; }

std::vector<eng::AudioSource*> Sound::Channels() const {
  // A source the mixer had no channel for can never sound; it is not a channel.
  std::vector<eng::AudioSource*> out;
  eachChannel([&](eng::AudioSource& ch) {
    out.push_back(&ch);
    return true;
  });
  return out;
}

void Sound::applyVolume(eng::AudioSource& ch) const {
  if (auto c = ch.clipAsset()) ch.setVolume(VolumeFor(c->name()));
}

std::shared_ptr<const eng::AudioClip> Sound::Get(const std::string& name) {
  for (const auto& c : sounds)
    if (c->name() == name) return c;
  if (!world()) return nullptr;
  auto c = world()->ensureService<eng::Audio>().clip(name);
  // A failed load is not remembered, so the next call for that name asks for it again.
  if (c) sounds.push_back(c);
  return c;
}

namespace {
bool holds(const eng::AudioSource& ch, const std::string& name) {
  return ch.clipAsset() && ch.clipAsset()->name() == name;
}
}  // namespace

void Sound::Play(const std::string& name, bool loop, bool single, float pitch) {
  if (single) {
    bool sounding = false;
    // Answering false at the match ends the walk; otherwise the next channel would overwrite
    // sounding with false.
    eachChannel([&](eng::AudioSource& ch) { return !(sounding = ch.isPlaying() && holds(ch, name)); });
    if (sounding) return;
  }
  eachChannel([&](eng::AudioSource& ch) {
    if (ch.isPlaying()) return true;
    auto clip = Get(name);
    // A missing clip still takes this step: the idle channel gets null, nothing plays, and the
    // false below ends the walk.
    ch.setClip(clip);
    ch.setPitch(pitch);
    if (clip) {
      ch.setVolume(VolumeFor(name));
      ch.setLoop(loop);
      ch.play();
    }
    return false;
  });
}

void Sound::UpdateVolume() {
  eachChannel([&](eng::AudioSource& ch) {
    applyVolume(ch);
    return true;
  });
}

void Sound::StopLoop(const std::string& name) {
  eachChannel([&](eng::AudioSource& ch) {
    if (ch.loop && holds(ch, name)) ch.stop();
    return true;
  });
}

void Sound::StopLoopAll() {
  eachChannel([&](eng::AudioSource& ch) {
    if (ch.loop && ch.clipAsset()) ch.stop();
    return true;
  });
}

void Sound::SetSoundOn(bool on) {
  svolume = on ? 1.f : 0.f;
  UpdateVolume();
  eng::prefs().setInt("sound", static_cast<int>(svolume));
  eng::prefs().save();
}

// Switching off stops no channel: a loop runs on at volume 0 and is heard again when switched back
// on.
void Sound::SetMusicOn(bool on) {
  mvolume = on ? 1.f : 0.f;
  UpdateVolume();
  eng::prefs().setInt("music", static_cast<int>(mvolume));
  eng::prefs().save();
}

PAPER_REGISTER(Sound) {
  t.field("svolume", &Sound::svolume)
      .field("mvolume", &Sound::mvolume)
      .method("UpdateVolume", &Sound::UpdateVolume)
      .method("StopLoop", &Sound::StopLoop)
      .method("StopLoopAll", &Sound::StopLoopAll)
      .method("SetSoundOn", &Sound::SetSoundOn)
      .method("SetMusicOn", &Sound::SetMusicOn);
}

}  // namespace game
