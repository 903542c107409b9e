/*
 * Runs a timeline: play() makes one playback per track, animate() moves the time on each frame,
 * and evaluate() turns each step into begin, process and end calls. Callbacks may stop or restart
 * the player at any point, so every run has a number in run_, and loops that make callbacks
 * compare it and give up once it changes. Ended playbacks and their assets are parked until the
 * next animate(), because one of their methods may still be executing.
 */
#include "engine/timeline_player.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation_clip.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

namespace eng {

// Copies the settings only. A copy starts idle, with no run and no listeners.
TimelinePlayer::TimelinePlayer(const TimelinePlayer& o)
    : BehaviourT<TimelinePlayer>(o), asset(o.asset), playOnAwake(o.playOnAwake) {}

TimelinePlayer::~TimelinePlayer() = default;

Node* TimelinePlayer::resolveBinding(const std::string& b) const {
  World* w = world();
  if (b.empty()) return nullptr;
  if (b.rfind("./", 0) == 0) return node() ? findByPath(*node(), b.substr(2)) : nullptr;
  if (!w) return nullptr;
  if (b == "MainCamera") {
    auto tagged = w->findWithTag("MainCamera");
    // An active camera is preferred; with none active, the first tagged node is used.
    for (Node* n : tagged)
      if (n->activeInHierarchy()) return n;
    if (!tagged.empty()) return tagged.front();
  }
  size_t slash = b.find('/');
  if (slash == std::string::npos) return w->find(b);
  std::string first = b.substr(0, slash);
  // Several roots may share a name, so the search goes on when the rest of the path is not found
  // below one of them.
  for (Node* r : w->roots())
    if (r->name == first)
      if (Node* n = findByPath(*r, b.substr(slash + 1))) return n;
  return nullptr;
}

void TimelinePlayer::play() {
  if (playing_) endRun();  // starting over: the old run's clips end, the run goes on
  runAsset_ = asset;
  const std::string who = node() ? node()->name : std::string("?");
  if (!runAsset_) logError("timeline player on '" + who + "' has no timeline to play");
  playbacks_.clear();
  active_.clear();
  if (runAsset_) {
    for (const TimelineTrack& t : runAsset_->tracks) {
      const TrackType* type = TrackRegistry::instance().find(t.type);
      std::unique_ptr<TrackPlayback> p;
      // Muted tracks keep a null entry, so playbacks_, active_ and the asset's tracks share the
      // same index.
      if (type && type->create && !t.muted) p = type->create(t, *this);
      if (p && !t.binding.empty()) {
        p->bound_ = resolveBinding(t.binding);
        if (!p->bound_)
          logError("timeline '" + runAsset_->name + "' track '" + t.name + "': binding '" +
                   t.binding + "' names no node");
      }
      playbacks_.push_back(std::move(p));
      active_.emplace_back(t.clips.size(), 0);
    }
  }
  playing_ = true;
  paused_ = false;
  time_ = 0;
  startFrame_ = world() ? world()->frame() : 0;
  const uint64_t run = ++run_;
  for (auto& p : playbacks_) {
    if (p) p->onPlay();
    // onPlay() may have stopped or restarted the player, which replaces playbacks_. Returning here
    // avoids stepping through the old vector.
    if (run_ != run) return;
  }
  // Evaluates time 0 as the initial step, so clips starting at 0 begin now.
  evaluate(0, 0, true, false);
}

void TimelinePlayer::stop() {
  if (!playing_) return;
  endRun();
  notifyStopped();
}

void TimelinePlayer::finish() {
  if (!playing_) return;
  if (!evaluate(time_, duration(), false, true)) return;  // a callback ended or restarted it
  stop();
}

void TimelinePlayer::pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  const uint64_t run = run_;
  for (size_t i = 0; i < playbacks_.size() && run_ == run; ++i)
    if (playbacks_[i]) playbacks_[i]->onPause();
}

void TimelinePlayer::resume() {
  if (!playing_ || !paused_) return;
  paused_ = false;
  const uint64_t run = run_;
  for (size_t i = 0; i < playbacks_.size() && run_ == run; ++i)
    if (playbacks_[i]) playbacks_[i]->onResume();
}

void TimelinePlayer::setTime(double t) {
  if (!playing_) return;
  // Jumping to the very end does not stop the run; the next animate() that advances does that.
  evaluate(time_, std::clamp(t, 0.0, duration()), false, false);
}

int TimelinePlayer::onStopped(Listener f, const Object* owner) {
  listeners_.push_back({++nextListener_, std::move(f), owner ? owner->lifeBlock() : nullptr});
  return nextListener_;
}

void TimelinePlayer::removeListener(int id) {
  std::erase_if(listeners_, [id](const ListenerSlot& s) { return s.id == id; });
}

void TimelinePlayer::endRun() {
  // Changed before any callback, so an evaluate() further up the stack sees that its run is over.
  ++run_;
  playing_ = false;
  paused_ = false;
  // Moved aside first: a callback below may start a new run.
  auto playbacks = std::move(playbacks_);
  auto active = std::move(active_);
  playbacks_.clear();
  active_.clear();
  if (runAsset_) {
    for (size_t i = 0; i < playbacks.size(); ++i) {
      if (!playbacks[i]) continue;
      const auto& clips = runAsset_->tracks[i].clips;
      for (size_t k = 0; k < clips.size(); ++k)
        if (active[i][k]) {
          // Cleared before the call so that each clip ends once.
          active[i][k] = 0;
          playbacks[i]->onEnd(clips[k]);
        }
    }
    for (auto& p : playbacks)
      if (p) p->onStop();
  }
  for (auto& p : playbacks) retired_.push_back(std::move(p));
  // The playbacks refer to tracks inside this asset, so it is kept alive along with them.
  retiredAssets_.push_back(std::move(runAsset_));
  runAsset_.reset();
}

void TimelinePlayer::notifyStopped() {
  std::erase_if(listeners_, [](const ListenerSlot& s) { return s.owner && !s.owner->obj; });
  // Listeners may add or remove others while being called, so a copy is walked. The owner is
  // checked again below because an earlier listener may have destroyed it.
  auto calls = listeners_;
  for (auto& l : calls)
    if (!l.owner || l.owner->obj) l.fn(*this);
}

template <class F>
bool TimelinePlayer::eachClip(F&& f) {
  // f must answer false as soon as a callback ends the run, since playbacks_ and active_ have then
  // been emptied or refilled.
  for (size_t i = 0; i < playbacks_.size(); ++i) {
    TrackPlayback* p = playbacks_[i].get();
    if (!p) continue;
    const auto& clips = runAsset_->tracks[i].clips;
    for (size_t k = 0; k < clips.size(); ++k)
      if (!f(*p, clips[k], active_[i][k])) return false;
  }
  return true;
}

bool TimelinePlayer::evaluate(double from, double to, bool initial, bool finishing) {
  time_ = to;
  if (!runAsset_) return true;
  const uint64_t run = run_;
  auto alive = [&] { return run_ == run; };
  const bool forward = to >= from;
  auto runningAt = [&](const TimelineClip& c) {
    // The end is exclusive: a clip at 1 lasting 2 runs at 1 but not at 3, so a clip starting at 3
    // takes over without overlap. When finishing, nothing counts as running.
    return !finishing && c.start <= to && to < c.end();
  };
  // Limits the last local time to the clip: with that same clip, a step to 3.2 gives 2, not 2.2.
  auto localEnd = [&](const TimelineClip& c) { return std::clamp(to - c.start, 0.0, c.duration); };

  // Clips that ended, and clips begun and ended within this step.
  bool ok = eachClip([&](TrackPlayback& p, const TimelineClip& c, char& active) {
    if (runningAt(c)) return true;
    if (active) {
      // Going backwards past a clip's start ends it without a last process call.
      if (forward) p.process(c, localEnd(c));
      if (!alive()) return false;
      active = 0;
      p.onEnd(c);
      return alive();
    }
    // The step's start counts only in the initial step. Otherwise a clip starting exactly there
    // was already handled by the previous step and would begin twice.
    const bool startedInStep = initial ? (c.start >= from && c.start <= to)
                                       : (c.start > from && c.start <= to);
    // Handles clips too short to be seen running: in a step from 1.0 to 1.1, one at 1.02 lasting
    // 0.05 gets begin, process at 0.05, then end. A backward jump gives skipped clips nothing.
    if (!forward || !startedInStep || (!finishing && c.end() > to)) return true;
    p.onBegin(c);
    if (!alive()) return false;
    p.process(c, localEnd(c));
    if (!alive()) return false;
    p.onEnd(c);
    return alive();
  });
  // Clips that began.
  ok = ok && eachClip([&](TrackPlayback& p, const TimelineClip& c, char& active) {
    if (active || !runningAt(c)) return true;
    active = 1;
    p.onBegin(c);
    return alive();
  });
  // Clips running.
  return ok && eachClip([&](TrackPlayback& p, const TimelineClip& c, char& active) {
    if (active) p.process(c, to - c.start);
    return alive();
  });
}

void TimelinePlayer::start() {
  // Something may already have called play() before this; that run is not restarted.
  if (playOnAwake && !playing_) play();
}

void TimelinePlayer::animate() {
  // Playbacks go before the assets, because they hold references to tracks inside them.
  retired_.clear();
  retiredAssets_.clear();
  World* w = world();
  // play() has already evaluated time 0 in its own frame, so advancing starts with the next one.
  if (!w || !playing_ || paused_ || w->frame() == startFrame_) return;
  const double len = duration();
  double to = time_ + w->deltaTime();
  if (to < len) {
    evaluate(time_, to, false, false);
    return;
  }
  if (!evaluate(time_, len, false, true)) return;
  if (runAsset_ && runAsset_->loop && len > 0) {
    // Carries the overshoot into the next round: with length 4, reaching 4.2 resumes at 0.2. The
    // same playbacks go on, without onStop or listener calls, and whole rounds skipped by a very
    // long frame are not played.
    evaluate(0, std::fmod(to - len, len), true, false);
    return;
  }
  stop();
}

void TimelinePlayer::onDisable() { stop(); }

PAPER_REGISTER(TimelinePlayer) {
  t.field("asset", &TimelinePlayer::asset)
      .field("playOnAwake", &TimelinePlayer::playOnAwake)
      .method("Play", &TimelinePlayer::play)
      .method("Stop", &TimelinePlayer::stop)
      .method("Pause", &TimelinePlayer::pause)
      .method("Resume", &TimelinePlayer::resume);
}

}  // namespace eng
