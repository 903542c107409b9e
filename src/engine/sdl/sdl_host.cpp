// The desktop's answers to the engine's system questions, through SDL.
#include <SDL.h>

#include "engine/host.hpp"

namespace eng::host {

namespace {
// Takes over a string that SDL allocated: it is copied, then released with SDL_free, so callers
// never hold SDL's buffer. Null gives an empty string.
std::string takeSdlString(char* s) {
  if (!s) return "";
  std::string out = s;
  SDL_free(s);
  return out;
}
}  // namespace

std::string executableFolder() {
  std::string dir = takeSdlString(SDL_GetBasePath());
  // Lets callers append a file name directly. An empty result stays empty, since adding the slash
  // would turn it into the filesystem root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string userDataFolder(std::string& error) {
  std::string dir = takeSdlString(SDL_GetPrefPath("PaperShards", "PaperShards"));
  if (dir.empty()) error = SDL_GetError();
  return dir;
}

bool openUrl(const std::string& url, std::string& error) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

std::vector<std::string> preferredLanguageTags() {
  std::vector<std::string> out;
  SDL_Locale* list = SDL_GetPreferredLocales();
  if (!list) return out;
  // The array ends with an entry whose language is null. Only the language is copied, not the
  // country, and that must happen before the single SDL_free that releases the list.
  for (SDL_Locale* l = list; l->language; ++l) out.emplace_back(l->language);
  SDL_free(list);
  return out;
}

namespace {

class SdlAudioDevice : public AudioDevice {
 public:
  explicit SdlAudioDevice(Mixer& m) : mixer_(m) {}
  ~SdlAudioDevice() override {
    // Closing the device first ends the callbacks, which use this object and the mixer. The two
    // members record how far open() got, so a half-opened device is undone correctly too.
    if (id_) SDL_CloseAudioDevice(id_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* name() const override { return "sdl"; }
  bool drivesMixer() const override { return true; }
  void sync(Mixer&, double) override {}
  void setPaused(bool on) override {
    if (id_) SDL_PauseAudioDevice(id_, on ? 1 : 0);
  }

  bool open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("audio: cannot start SDL audio: ") + SDL_GetError();
      return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = mixer_.deviceRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    // The callback gets this raw pointer, so the object must stay at one address while the device
    // is open.
    want.userdata = this;
    // SDL converts channel layouts and formats for us; only the rate is taken as offered.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!id_) {
      error = std::string("audio: cannot open an output device: ") + SDL_GetError();
      return false;
    }
    // The device may run at another rate than asked for, so the mixer learns the real one before
    // the first callback. SDL opens devices paused, and the call below starts them.
    mixer_.setDeviceRate(have.freq);
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

 private:
  static void callback(void* self, Uint8* stream, int len) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    // SDL gives the length in bytes and a stereo float frame takes 8, so 8192 bytes ask for 1024
    // frames.
    d->mixer_.mix(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
  }
  Mixer& mixer_;
  SDL_AudioDeviceID id_ = 0;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> openAudioOutput(Mixer& mixer, std::string& error) {
  auto d = std::make_unique<SdlAudioDevice>(mixer);
  if (!d->open(error)) return nullptr;
  return d;
}

}  // namespace eng::host
