#include "frontend/sound.hpp"

#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "engine/prefs.hpp"

namespace game {

void Sound::awake() {
  eng::World* w = world();
  w->keepAcrossLoads(node());
  // The older manager stays; a second copy removes itself.
  if (w->findAll<Sound>(true).size() > 1) {
    w->destroy(node());
    return;
  }
  svolume = static_cast<float>(eng::prefs().getInt("sound", 1));
  mvolume = static_cast<float>(eng::prefs().getInt("music", 1));
}

// Channels come with the audio backend; until then nothing is heard.
void Sound::Play(const std::string& name, bool loop, bool single, float pitch) {
  (void)name, (void)loop, (void)single, (void)pitch;
}
void Sound::StopLoopAll() {}

PAPER_REGISTER(Sound) {}

}  // namespace game
