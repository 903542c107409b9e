// The browser's answers to the engine's system questions: the packaged files and the saves live
// in the page's file system (the saves in IndexedDB, mounted by the page before the game
// starts), links open in a new tab, languages come from the browser, sound from Web Audio.
#include <emscripten.h>

#include <cstdlib>

#include "engine/host.hpp"

namespace eng::host {

std::string executableFolder() { return "/"; }

std::string userDataFolder(std::string&) { return "/data/"; }

bool openUrl(const std::string& url, std::string& error) {
  // The address is checked by the caller; the new page gets no handle back to this one.
  int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") ? 1 : 0; },
                          url.c_str());
  if (opened) return true;
  error = "the browser blocked the new page";
  return false;
}

std::vector<std::string> preferredLanguageTags() {
  std::vector<std::string> out;
  char* joined = reinterpret_cast<char*>(EM_ASM_INT({
    var l = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                : [navigator.language || ""];
    return allocateUTF8(l.join("\n"));
  }));  // a wasm32 pointer fits the int
  if (!joined) return out;
  std::string all = joined;
  std::free(joined);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

namespace {

// Makes the page's audio context and its script processor; the sample rate, or 0 without Web
// Audio. Browsers keep a new context suspended until the first touch, click or key.
EM_JS(int, paper_web_audio_open, (void* device, int frames, float* buf), {
  var AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return 0;
  var ctx = new AC();
  var node = ctx.createScriptProcessor(frames, 0, 2);
  node.onaudioprocess = function(e) {
    Module._paper_web_mix(device, buf, frames);
    var l = e.outputBuffer.getChannelData(0);
    var r = e.outputBuffer.getChannelData(1);
    var f = HEAPF32.subarray(buf >> 2, (buf >> 2) + 2 * frames);
    for (var i = 0; i < frames; i++) {
      l[i] = f[2 * i];
      r[i] = f[2 * i + 1];
    }
  };
  node.connect(ctx.destination);
  var resume = function() {
    if (ctx.state !== "running") ctx.resume();
  };
  ["touchend", "mousedown", "keydown"].forEach(function(t) {
    window.addEventListener(t, resume, true);
  });
  Module.paperAudio = {ctx : ctx, node : node};
  return ctx.sampleRate | 0;
});

// Web Audio pulls the mix on the page's thread through a script processor.
class WebAudioDevice : public AudioDevice {
 public:
  explicit WebAudioDevice(Mixer& m) : mixer_(m) {}
  ~WebAudioDevice() override {
    EM_ASM({
      if (Module.paperAudio) {
        Module.paperAudio.node.disconnect();
        Module.paperAudio.ctx.close();
        Module.paperAudio = null;
      }
    });
    std::free(buffer_);
  }
  const char* name() const override { return "webaudio"; }
  bool drivesMixer() const override { return true; }
  void sync(Mixer&, double) override {}
  void setPaused(bool on) override {
    EM_ASM({
      var a = Module.paperAudio;
      if (a) $0 ? a.ctx.suspend() : a.ctx.resume();
    }, on);
  }

  bool open(std::string& error) {
    buffer_ = static_cast<float*>(std::malloc(sizeof(float) * 2 * kFrames));
    int rate = paper_web_audio_open(this, kFrames, buffer_);
    if (rate <= 0) {
      error = "audio: this browser has no Web Audio";
      return false;
    }
    mixer_.setDeviceRate(rate);
    return true;
  }

  void mix(float* out, int frames) { mixer_.mix(out, static_cast<size_t>(frames)); }

 private:
  static constexpr int kFrames = 2048;
  Mixer& mixer_;
  float* buffer_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioDevice> openAudioOutput(Mixer& mixer, std::string& error) {
  auto d = std::make_unique<WebAudioDevice>(mixer);
  if (!d->open(error)) return nullptr;
  return d;
}

}  // namespace eng::host

extern "C" EMSCRIPTEN_KEEPALIVE void paper_web_mix(void* device, float* out, int frames) {
  static_cast<eng::host::WebAudioDevice*>(device)->mix(out, frames);
}
