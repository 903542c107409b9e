/*
 * Plays named clips on a node by keeping one state per clip that has been used: its time, speed,
 * layer and start order. The control methods only change these states; the pose reaches the nodes
 * in animate(), which advances the playing states, sorts them and samples their clips in that
 * order. sample() is the exception, as it writes a pose at once and touches no state. States are
 * made on first use and stay in the list after a clip stops, so a speed or layer set earlier still
 * holds at the next use.
 */
#include "engine/animation.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

namespace eng {

float AnimationState::normalizedTime() const {
  if (!clip || clip->length <= 0) return 1.f;
  return time / clip->length;
}

// Playback states are not copied, so a copy starts with nothing playing and with default speeds
// and layers.
Animation::Animation(const Animation& o)
    : BehaviourT<Animation>(o),
      clips(o.clips),
      playAutomatically(o.playAutomatically),
      defaultClip(o.defaultClip) {}

void Animation::addClip(ClipPtr c) {
  if (!c) return;
  // A state holds its own pointer to the clip, so it must be switched along with the list below.
  // Its time, speed and layer carry on with the new clip.
  for (auto& s : states_)
    if (s.clip->name == c->name) s.clip = c;
  for (auto& existing : clips)
    if (existing && existing->name == c->name) {
      existing = std::move(c);
      return;
    }
  clips.push_back(std::move(c));
}

ClipPtr Animation::clip(const std::string& name) const {
  for (auto& c : clips)
    if (c && c->name == name) return c;
  return nullptr;
}

std::string Animation::defaultName() const {
  if (!defaultClip.empty()) return defaultClip;
  return clips.empty() || !clips.front() ? std::string() : clips.front()->name;
}

AnimationState* Animation::state(const std::string& name) {
  for (auto& s : states_)
    if (s.clip->name == name) return &s;
  return nullptr;
}

const AnimationState* Animation::state(const std::string& name) const {
  return const_cast<Animation*>(this)->state(name);
}

// The returned pointer goes into states_, and adding another state may move the vector's storage.
// Use it before the next ensureState call and do not keep it.
AnimationState* Animation::ensureState(const std::string& name) {
  if (auto* s = state(name)) return s;
  ClipPtr c = clip(name);
  if (!c) return nullptr;
  AnimationState s;
  s.clip = std::move(c);
  states_.push_back(std::move(s));
  return &states_.back();
}

bool Animation::play(const std::string& name, int layer) {
  AnimationState* s = ensureState(name);
  if (!s) {
    logWarn("animation on '" + (node() ? node()->name : std::string("?")) + "': no clip named '" +
            name + "'");
    return false;
  }
  for (auto& o : states_)
    if (&o != s && o.layer == layer) o.playing = false;
  s->layer = layer;
  // A clip that is already playing keeps its time and its place in the start order.
  if (!s->playing) {
    s->playing = true;
    // Backward play begins at the end: a 2 second clip at speed -1 starts at 2 and runs down to 0.
    s->time = s->speed < 0 ? s->clip->length : 0.f;
    s->order = ++nextOrder_;
    s->startFrame = world() ? world()->frame() : 0;
  }
  return true;
}

bool Animation::rewind(const std::string& name) {
  AnimationState* s = ensureState(name);
  if (!s) return false;
  s->time = s->speed < 0 ? s->clip->length : 0.f;
  return true;
}

void Animation::stop(const std::string& name) {
  if (auto* s = state(name)) s->playing = false;
}

void Animation::stop() {
  for (auto& s : states_) s.playing = false;
}

bool Animation::isPlaying(const std::string& name) const {
  auto* s = state(name);
  return s && s->playing;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s.playing; });
}

bool Animation::isPlayingOnce() const {
  return std::any_of(states_.begin(), states_.end(),
                     [](auto& s) { return s.playing && !s.clip->loop; });
}

void Animation::setLayer(const std::string& name, int layer) {
  if (auto* s = ensureState(name)) s->layer = layer;
}

void Animation::setSpeed(const std::string& name, float speed) {
  if (auto* s = ensureState(name)) s->speed = speed;
}

void Animation::setTime(const std::string& name, float seconds) {
  if (auto* s = ensureState(name)) s->time = seconds;
}

void Animation::setNormalizedTime(const std::string& name, float t) {
  if (auto* s = ensureState(name)) s->time = t * s->clip->length;
}

bool Animation::sample(const std::string& name, float t) {
  ClipPtr c = clip(name);
  if (!c || !node()) return false;
  c->sample(*node(), t);
  return true;
}

void Animation::start() {
  if (playAutomatically && !clips.empty()) play();
}

void Animation::animate() {
  World* w = world();
  Node* self = node();
  if (!w || !self) return;
  const float dt = w->deltaTime();
  std::vector<size_t> order;
  for (size_t i = 0; i < states_.size(); ++i) {
    AnimationState& s = states_[i];
    if (!s.playing) continue;
    // A clip started during this frame shows its first pose before it moves.
    if (s.startFrame != w->frame()) s.time += dt * s.speed;
    const float len = s.clip->length;
    if (s.clip->loop) {
      // The length test keeps an empty looping clip from being wrapped by zero; it stays at time 0
      // and goes on playing.
      s.time = len > 0 ? repeat(s.time, len) : 0.f;
    } else if (s.time >= len && s.speed >= 0) {
      s.time = len;
      s.playing = false;  // sampled once more below, at its very end
    } else if (s.time <= 0 && s.speed < 0) {
      s.time = 0;
      s.playing = false;
    }
    order.push_back(i);
  }
  // Later samples overwrite earlier ones. Two clips can share a layer when setLayer moves a
  // playing one there, and then the one started last wins.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const auto& x = states_[a];
    const auto& y = states_[b];
    return x.layer != y.layer ? x.layer < y.layer : x.order < y.order;
  });
  // Copies: sampling may toggle active flags, and their callbacks may play other clips.
  std::vector<std::pair<ClipPtr, float>> todo;
  for (size_t i : order) todo.emplace_back(states_[i].clip, states_[i].time);
  for (auto& [c, t] : todo) c->sample(*self, t);
}

PAPER_REGISTER(Animation) {
  // stop is overloaded, so the cast picks the version without arguments, which stops every clip.
  t.field("clips", &Animation::clips)
      .field("playAutomatically", &Animation::playAutomatically)
      .field("defaultClip", &Animation::defaultClip)
      .method("Play", &Animation::playNamed)
      .method("Stop", static_cast<void (Animation::*)()>(&Animation::stop));
}

}  // namespace eng
