// Cost of a frame of the animation and timeline players at a busy level's scale.
#include <benchmark/benchmark.h>

#include "engine/animation.hpp"
#include "engine/timeline_player.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

// A clip turning and moving "Part<i>/Hinge" through five keys.
Json partClip(int i, bool loop) {
  Json pos = Json::array(), rot = Json::array();
  // Keys fall at 0, 0.5, 1, 1.5 and 2 seconds. At k = 3 the position is (3, 0, i) and the rotation
  // (0, 240, 0).
  for (int k = 0; k < 5; ++k) {
    pos.push_back({{"time", k * 0.5}, {"value", {k, 0, i}}});
    rot.push_back({{"time", k * 0.5}, {"value", {0, k * 80, 0}}});
  }
  // Has to match the names buildLevel gives the nodes under Level, or the curves have nothing to
  // move.
  std::string path = "Part" + std::to_string(i) + "/Hinge";
  return {{"name", "clip" + std::to_string(i)},
          {"loop", loop},
          {"curves", {{{"path", path}, {"property", "position"}, {"keys", pos}},
                      {{"path", path}, {"property", "rotation"}, {"keys", rot}}}}};
}

Node* buildLevel(World& w, int parts) {
  auto level = Node::create("Level");
  for (int i = 0; i < parts; ++i) level->createChild("Part" + std::to_string(i))->createChild("Hinge");
  return w.adopt(std::move(level));
}

void BM_AnimationFrame(benchmark::State& st) {
  const int clips = static_cast<int>(st.range(0));
  World w;
  Node* level = buildLevel(w, clips);
  auto* anim = level->add<Animation>();
  for (int i = 0; i < clips; ++i) {
    anim->addClip(AnimationClip::fromJson(partClip(i, true)));
    anim->play("clip" + std::to_string(i), i);
  }
  for (auto _ : st) w.tick(1.0 / 60);
  // An item is one clip in one frame: 100 ticks with 64 clips count as 6400 items, so the two
  // sizes compare per clip.
  st.SetItemsProcessed(st.iterations() * clips);
}
BENCHMARK(BM_AnimationFrame)->Arg(8)->Arg(64);

void BM_TimelineFrame(benchmark::State& st) {
  const int tracks = static_cast<int>(st.range(0));
  World w;
  buildLevel(w, tracks);
  Json ts = Json::array();
  for (int i = 0; i < tracks; ++i) {
    Json clipsOnTrack = Json::array();
    // Starts run from 0 to 18 in steps of 2 and a clip's last key is at 2, so each clip begins
    // where the one before ends and the track is keyed up to 20 seconds.
    for (int k = 0; k < 10; ++k) clipsOnTrack.push_back({{"start", k * 2.0}, {"clip", partClip(i, false)}});
    ts.push_back({{"type", "Animation"}, {"binding", "Level"}, {"clips", clipsOnTrack}});
  }
  auto n = Node::create("cs");
  // Taken before n is moved into the world, since n is empty after that and play() still needs the
  // player.
  auto* player = n->add<TimelinePlayer>();
  player->asset = TimelineAsset::fromJson({{"name", "cs"}, {"loop", true}, {"tracks", ts}});
  w.adopt(std::move(n));
  player->play();
  for (auto _ : st) w.tick(1.0 / 60);
  st.SetItemsProcessed(st.iterations() * tracks);
}
BENCHMARK(BM_TimelineFrame)->Arg(8)->Arg(32);

}  // namespace
