// Per-frame cost of the localised texts of a busy UI (each pass is one comparison unless the
// text changed), and the cost of playing a sound on the manager's fixed channel pool.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/audio.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "frontend/locale.hpp"
#include "frontend/localize.hpp"
#include "frontend/sound.hpp"

using namespace eng;
using game::Locale;
using game::Localize;
using game::Sound;

namespace {

void useTable() {
  Locale::SetLanguage("en");
  Locale::SetSource([](const std::string&) -> std::optional<std::string> {
    return std::string("play \"Play\"\nmenu \"Main menu\"\n");
  });
}

// 300 labels at rest: the steady state of a menu.
void BM_LocalizeQuietFrame(benchmark::State& st) {
  useTable();
  World w;
  auto root = Node::create("UI");
  for (int i = 0; i < 300; ++i) {
    Node* n = root->createChild("Label" + std::to_string(i));
    n->add<Text>()->text = i % 2 ? "play" : "menu";
    n->add<Localize>();
  }
  w.adopt(std::move(root));
  w.tick(1.0 / 60);
  for (auto _ : st) w.tick(1.0 / 60);
  Locale::Reset();
  Locale::SetSource(nullptr);
}
BENCHMARK(BM_LocalizeQuietFrame);

// One label rewritten with a key every frame: lookup, upper case and the pass.
void BM_LocalizeRewrite(benchmark::State& st) {
  useTable();
  World w;
  auto n = Node::create("Label");
  Text* t = n->add<Text>();
  n->add<Localize>();
  w.adopt(std::move(n));
  bool flip = false;
  for (auto _ : st) {
    t->text = (flip = !flip) ? "play" : "menu";
    w.tick(1.0 / 60);
  }
  Locale::Reset();
  Locale::SetSource(nullptr);
}
BENCHMARK(BM_LocalizeRewrite);

// A cached one-shot played and stopped again, so a channel is always free.
void BM_SoundPlayCached(benchmark::State& st) {
  World w;
  // The pool of the packaged template.
  auto n = Node::create("Sound");
  Sound* s = n->add<Sound>();
  for (int i = 0; i < 8; ++i) n->add<AudioSource>()->playOnAwake = false;
  w.adopt(std::move(n));
  s->sounds.push_back(AudioClip::fromFloat("click", 22050, 1, std::vector<float>(2205, 0.1f)));
  for (auto _ : st) {
    s->Play("click", false, false, 1);
    s->Channels().front()->stop();
  }
}
BENCHMARK(BM_SoundPlayCached);

}  // namespace
