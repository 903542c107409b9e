/*
 * Connects the world to the sound mixer. Audio owns the mixer, the output device and the loaded
 * clips; each AudioSource reserves one mixer channel in awake and gives it back in onDestroy. A
 * source's public fields are the wanted state, and apply() copies them to its channel, loading the
 * clip by name when that has changed. Sources reach the channel through Audio::mixer(), which
 * first syncs the device, so playback positions are current when they are read or changed.
 */
#include "engine/audio.hpp"

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

namespace eng {

namespace {
std::filesystem::path defaultClipFolder() {
  return std::filesystem::path(host::executableFolder()) / "resources" / "Audio";
}
}  // namespace

Audio::Audio(World& w, int channels)
    : clipFolder(defaultClipFolder()),
      world_(w),
      mixer_(channels),
      device_(std::make_unique<NullAudioDevice>(w.unscaledTime())) {}

// The device goes first, while the mixer and the clips still exist. By declaration order alone,
// clips_ would be destroyed before it.
Audio::~Audio() { device_.reset(); }

Mixer& Audio::mixer() {
  device_->sync(mixer_, world_.unscaledTime());
  return mixer_;
}

bool Audio::openDevice(std::string& error) {
  // With a real output already open this succeeds at once and leaves error as it was.
  if (device_->drivesMixer()) return true;
  mixer();  // settle the null device's time first
  auto d = host::openAudioOutput(mixer_, error);
  if (!d) return false;
  device_ = std::move(d);
  logInfo(std::string("audio: output open at ") + std::to_string(mixer_.deviceRate()) + " Hz");
  return true;
}

void Audio::closeDevice() {
  if (!device_->drivesMixer()) return;
  device_ = std::make_unique<NullAudioDevice>(world_.unscaledTime());
}

// Checks each part between slashes: "sfx/door" passes, while "../door", "sfx//door" and "sfx/"
// fail.
bool Audio::validClipName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  for (;;) {
    size_t end = name.find('/', start);
    std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::shared_ptr<const AudioClip> Audio::clip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (!validClipName(name)) {
    // insert reports true only the first time a name is added, so each bad name is logged once.
    if (reported_.insert(name).second) logWarn("audio: clip name '" + name + "' is not a resource name");
    return nullptr;
  }
  std::filesystem::path path = clipFolder / (name + ".wav");
  std::error_code ec;
  // Nothing is stored for an absent file, so every call looks at the disk again and a file added
  // later is found. The error_code overload reports failure without throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;  // absent: not an error
  std::string error;
  auto c = loadWavFile(path, name, error);
  if (!c) {
    if (reported_.insert(name).second) logError("audio: " + error);
    return nullptr;
  }
  clips_.emplace(name, c);
  return c;
}

// --- AudioSource ---

AudioSource::AudioSource(const AudioSource& o)
    : BehaviourT<AudioSource>(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      asset_(o.asset_),
      missing_(o.missing_) {}

// Null before awake, after onDestroy, or when no channel was left. Callers test for it, so a
// source without a channel still keeps its fields but makes no sound.
Mixer* AudioSource::mixer() const {
  if (channel_ < 0 || !world()) return nullptr;
  Audio* a = world()->service<Audio>();
  return a ? &a->mixer() : nullptr;
}

void AudioSource::awake() {
  // The audio service is created here if the world has none yet; the other methods only look it
  // up.
  Mixer& m = world()->ensureService<Audio>().mixer();
  channel_ = m.reserve();
  if (channel_ < 0)
    logWarn("audio: no channel left for the source on '" + (node() ? node()->name : std::string()) + "'");
  apply();
}

void AudioSource::onEnable() {
  if (playOnAwake && (asset_ || !clip.empty())) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
  if (Mixer* m = mixer()) m->release(channel_);
  // From here on mixer() returns null, so a late call cannot touch a channel that may belong to
  // another source.
  channel_ = -1;
}

void AudioSource::lateUpdate() { apply(); }

void AudioSource::apply() {
  Mixer* m = mixer();
  if (!m) return;
  // The name differs from the held clip and is not known to be missing. If "a" is held and clip
  // becomes "b" with no such file, asset_ turns null and missing_ becomes "b", so the next frame
  // skips the lookup.
  bool stale = (asset_ ? asset_->name() != clip : !clip.empty()) && clip != missing_;
  if (stale) {
    asset_ = clip.empty() ? nullptr : world()->service<Audio>()->clip(clip);
    // Remember a name with no clip so it is not looked up again every frame.
    missing_ = asset_ ? std::string() : clip;
  }
  if (m->clip(channel_) != asset_) m->setClip(channel_, asset_);
  m->setVolume(channel_, volume);
  m->setPitch(channel_, pitch);
  m->setLoop(channel_, loop);
}

void AudioSource::play() {
  // Push the fields first, so that a clip or volume changed since the last late update already
  // counts for this start.
  apply();
  if (Mixer* m = mixer()) m->play(channel_);
}
void AudioSource::stop() {
  if (Mixer* m = mixer()) m->stop(channel_);
}
void AudioSource::pause() {
  if (Mixer* m = mixer()) m->pause(channel_);
}
void AudioSource::unpause() {
  if (Mixer* m = mixer()) m->unpause(channel_);
}
bool AudioSource::isPlaying() const {
  Mixer* m = mixer();
  return m && m->isPlaying(channel_);
}
double AudioSource::time() const {
  Mixer* m = mixer();
  return m ? m->time(channel_) : 0.0;
}
void AudioSource::setTime(double seconds) {
  if (Mixer* m = mixer()) m->setTime(channel_, seconds);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
  asset_ = std::move(c);
  // Keep the name in step with the clip given. Otherwise the next apply() would see a different
  // name and replace this clip with one looked up from the folder.
  clip = asset_ ? asset_->name() : std::string();
  missing_.clear();
  if (Mixer* m = mixer()) m->setClip(channel_, asset_);
}
void AudioSource::setVolume(float v) {
  // The field must change too, or the next apply() would push the old volume back. The same holds
  // for pitch and loop below.
  volume = v;
  if (Mixer* m = mixer()) m->setVolume(channel_, v);
}
void AudioSource::setPitch(float p) {
  pitch = p;
  if (Mixer* m = mixer()) m->setPitch(channel_, p);
}
void AudioSource::setLoop(bool on) {
  loop = on;
  if (Mixer* m = mixer()) m->setLoop(channel_, on);
}

PAPER_REGISTER(AudioSource) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .method("Play", &AudioSource::play)
      .method("Stop", &AudioSource::stop)
      .method("Pause", &AudioSource::pause)
      .method("UnPause", &AudioSource::unpause);
}

}  // namespace eng
