/*
 * Runs a level's timeline sequences and undoes their side effects when they end. A start sets the
 * shared flag, remembers the running object, saves the camera and plays the timeline, then leaves
 * a routine waiting for the flag to fall. The stop listener on the timeline player clears that
 * flag, so the listener has to be attached before a start; enabling the object does this.
 */
#include "frontend/cutscene.hpp"

#include "camera/camera_controller.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "frontend/sound.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "state/recorder.hpp"

namespace game {

bool Cutscene::isPlaying = false;
eng::Ref<Cutscene> Cutscene::current_;

// The flag is not cleared here: that is left to the stop listener, which in turn lets CutsceneEnd
// finish.
void Cutscene::Skip() {
  Cutscene* c = current_.get();
  if (!isPlaying || !c || !c->director) return;
  if (auto* a = c->node()->get<eng::AudioSource>()) a->stop();
  c->director->finish();
}

void Cutscene::Hold(bool on) {
  Cutscene* c = current_.get();
  if (!isPlaying || !c || !c->director) return;
  on ? c->director->pause() : c->director->resume();
}

float Cutscene::Running() {
  Cutscene* c = current_.get();
  if (!isPlaying || !c || !c->world()) return 0.f;
  // Subtracted as doubles and only then narrowed, so a long-running clock costs no precision.
  return static_cast<float>(c->world()->unscaledTime() - c->startedAt_);
}

namespace {
eng::World* levelWorld() {
  if (Global::Process) return Global::Process->world();
  if (Global::Level) return Global::Level->world();
  return nullptr;
}
}  // namespace

void Cutscene::Play(const std::string& name, bool asFilm) {
  eng::World* w = levelWorld();
  if (!w) {
    eng::logError("content: cutscene '" + name + "' asked for with no level loaded");
    return;
  }
  Play(*w, name, asFilm);
}

void Cutscene::Play(eng::World& w, const std::string& name, bool asFilm) {
  eng::Node* n = w.find(name);
  Cutscene* c = n ? n->get<Cutscene>() : nullptr;
  // Starting a sequence that cannot run would leave the level frozen for good.
  if (!c || !c->isActiveAndEnabled() || !c->director || !c->director->isActiveAndEnabled()) {
    eng::logError("content: scene '" + w.sceneName() + "' has no playable cutscene '" + name + "'" +
                  (!n ? "" : !c ? " (the object has no Cutscene)" : " (inactive or without a timeline player)"));
    return;
  }
  // Playthis sets this again because it is also registered by name and can be called without
  // passing through here.
  if (Global::Recorder) Global::Recorder->cut = true;
  c->Playthis();
  if (asFilm) c->Film();
}

void Cutscene::onEnable() {
  director = node()->get<eng::TimelinePlayer>();
  listen();
}

// Same steps as onEnable; when the player is unchanged, listen() returns at once, so repeated
// calls add no second listener.
void Cutscene::onStart() {
  director = node()->get<eng::TimelinePlayer>();
  listen();
}

// One listener on the current player; the player also reports a stop when it is disabled, so
// the flag never stays set for a sequence that went away.
void Cutscene::listen() {
  if (listened_ == director) return;
  if (listened_) listened_->removeListener(listener_);
  listened_ = director;
  if (director) listener_ = director->onStopped([](eng::TimelinePlayer&) { isPlaying = false; }, this);
}

void Cutscene::start() { findOverlay(); }

void Cutscene::findOverlay() {
  eng::Node* subs = Global::Subs ? Global::Subs.get() : world()->find("Subs");
  eng::Node* film = subs ? subs->findChild("oldfilm") : nullptr;
  // A failed search keeps the overlay already held instead of clearing it.
  if (auto* g = film ? film->get<eng::CanvasGroup>() : nullptr) old = g;
}

// The flag goes up before play(), so a stop reported during that call is not overwritten. The
// camera is saved before the timeline can move it.
void Cutscene::Playthis() {
  isPlaying = true;
  current_ = this;
  startedAt_ = world() ? world()->unscaledTime() : 0;
  if (Global::Recorder) Global::Recorder->cut = true;
  if (Global::CC) Global::CC->SaveCam();
  if (auto* a = node()->get<eng::AudioSource>())
    a->setVolume(Global::Sound ? Global::Sound->svolume : 1.f);
  if (director) director->play();
  CP::StartCoroutine2(this, CutsceneEnd());
}

eng::Routine Cutscene::CutsceneEnd() {
  // Also when the routine is cut short (the sequence object went away): the overlay, the
  // camera and the recorder are never left in the cutscene's state.
  struct Ending {
    // A Ref rather than a plain pointer, because the sequence object may be gone when the
    // destructor runs.
    eng::Ref<Cutscene> c;
    ~Ending() {
      if (c && c->old) c->old->node()->setActive(false);
      if (Global::CC) Global::CC->LoadCam();
      if (Global::Recorder) Global::Recorder->cut = false;
    }
  } ending{this};
  co_await eng::waitUntil([] { return !isPlaying; });
}

void Cutscene::onDisable() {
  // Stopping the player reaches the listener, which clears the flag and so unfreezes the level.
  if (director && director->isPlaying()) director->stop();
}

void Cutscene::Film() { CP::StartCoroutine2(this, Film2()); }

eng::Routine Cutscene::Film2() {
  if (!old) findOverlay();  // played before its first frame
  if (old) {
    old->node()->setActive(true);
    old->alpha = 0.5f;
  }
  // Nothing is left to do after this wait; a function needs a co_await or co_return to be a
  // coroutine at all.
  co_await eng::nextFrame();
}

PAPER_REGISTER(Cutscene) {
  t.field("director", &Cutscene::director)
      .field("old", &Cutscene::old)
      .method("Playthis", &Cutscene::Playthis)
      .method("Film", &Cutscene::Film)
      .method("onStart", &Cutscene::onStart);
}

}  // namespace game
