#include "frontend/level_ui.hpp"

#include <exception>

#include "camera/camera_controller.hpp"
#include "engine/animation.hpp"
#include "engine/back_key.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/prefs.hpp"
#include "engine/types.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/guide.hpp"
#include "frontend/shadow_choice.hpp"
#include "frontend/sound.hpp"
#include "objects/small_behaviours.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

// 5.7:1 against the buttons' yellow: readable (86, 174, 116 gave 2.5:1).
const eng::Color kLabelColour{40 / 255.f, 110 / 255.f, 66 / 255.f, 1.f};
const eng::Color kButtonColour{1.f, 249 / 255.f, 176 / 255.f, 1.f};

// Characters, not bytes: a symbol label such as "≡" is one.
size_t utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

float alphaOf(const eng::CanvasGroup* g) { return g ? g->alpha : 0.f; }

}  // namespace

// --- the busy flag ---

bool LevelUI::quiet() const {
  if (const eng::Animation* anim = Global::Animator.get(); anim && anim->isPlaying())
    for (const eng::AnimationState& s : anim->states())
      if (s.playing && !s.loop()) return false;  // looping clips never make the level busy
  if (Global::Recorder && Global::Recorder->play) return false;
  return CP::CheckCoroutines();
}

bool LevelUI::showing() const {
  return (Global::CC && Global::CC->inshow) || Cutscene::CheckCuts();
}

bool LevelUI::Busy() const { return !quiet() || showing(); }

void LevelUI::update() {
  if (!inited) return;
  freeze = false;
  const bool q = quiet();
  if (cgUI) cgUI->blocksRaycasts = q;  // the on-screen buttons take taps only when quiet
  if (!q) freeze = true;
  const bool hide = showing();
  if (hide) freeze = true;
  if (ui_) ui_->setActive(!hide);
  cutsceneSkip();

  // A finished task is kept at once, so a crash or a flat battery loses at most the next one.
  if (!freeze && !ended_ && doneTasks() > tasksSaved_) {
    tasksSaved_ = doneTasks();
    saveLevel();
  }
  if (quitting_ && !Busy()) {
    saveLevel();
    releaseQuit();
  }

  // The back key, counted so that a press between two frames is not lost.
  if (const eng::BackKey* key = world()->service<eng::BackKey>(); key && key->presses != backPresses_) {
    backPresses_ = key->presses;
    ButtonEscape();
  }
}

// --- set-up ---

eng::Node* LevelUI::need(eng::Node* under, const std::string& name) {
  eng::Node* n = Utils::FindChild(under, name);
  if (!n) missing_ += (missing_.empty() ? "" : ", ") + name;
  return n;
}

eng::CanvasGroup* LevelUI::panel(eng::Node* under, const std::string& name) {
  eng::Node* n = need(under, name);
  auto* g = n ? n->get<eng::CanvasGroup>() : nullptr;
  if (n && !g) missing_ += (missing_.empty() ? "" : ", ") + name + "'s CanvasGroup";
  return g;
}

void LevelUI::themeButtons(eng::Node* ui) {
  for (eng::Button* b : ui->getAllInChildren<eng::Button>(true)) {
    eng::Node* n = b->node();
    if (!n->get<Knopka>()) n->add<Knopka>();
    if (n->childCount() > 0)
      if (auto* label = n->child(0)->get<eng::Text>()) {
        // Words get the theme colour; a symbol keeps its own and is centred on its ink.
        if (utf8Length(label->text) >= 2)
          label->color = kLabelColour;
        else
          label->alignByGeometry = true;
      }
    if (n->name.find("slot") == std::string::npos)
      if (auto* img = n->get<eng::Image>()) img->color = kButtonColour;
  }
}

void LevelUI::Init() {
  eng::Node* root = node();
  missing_.clear();
  eng::Node* ui = need(root, "UI");
  ui_ = ui;
  if (ui) {
    themeButtons(ui);
    cgUI = ui->get<eng::CanvasGroup>();
    if (!cgUI) missing_ += (missing_.empty() ? "" : ", ") + std::string("UI's CanvasGroup");
    snd = need(ui, "TextSound");
    mus = need(ui, "TextMusic");
    if (snd) snd->setActive(eng::prefs().getInt("sound", 1) > 0);
    if (mus) mus->setActive(eng::prefs().getInt("music", 1) > 0);
    if (eng::Node* t = need(ui, "TextShadows")) {
      shadows = t->get<eng::Text>();
      if (shadows) shadows->text = ShadowChoiceKey();
    }
    cgDone = panel(ui, "HelpDone");
    cgPause = panel(ui, "PauseMenu");
    cgConfex = panel(ui, "ConfirmExitMenu");
    cgConfres = panel(ui, "ConfirmRestart");
  }
  cgBreak = need(root, "BreakButton");
  skip_ = Utils::FindChild(root, "SkipButton");
  cgOldfilm = need(root, "Oldfilm");
  eng::Node* fade = need(root, "Fade");
  // Each of these is required content; name them all so the template can be fixed.
  if (!missing_.empty()) eng::logError("content: the level UI '" + root->name + "' lacks " + missing_);

  // The template keeps its panels shown; each hides through its own guard.
  ButtonPauseHide(true);
  ButtonHelpDoneOk(true);
  ButtonConfirmExitMenuHide();
  ButtonConfirmRestartHide();

  if (fade) {
    if (auto* img = fade->get<eng::Image>()) img->raycastTarget = false;
    // Untracked: the fade-in does not make the level busy.
    fadeIn_ = startRoutine(FadeIn(fade));
  }
  tasksSaved_ = doneTasks();  // what the restored snapshot already holds
  // Presses from before the level was ready are not replayed.
  if (const eng::BackKey* key = world()->service<eng::BackKey>()) backPresses_ = key->presses;
  inited = true;
}

// --- panels ---

eng::Routine LevelUI::FadeIn(eng::Ref<eng::Node> fade) {
  // An opening sequence waits on its first picture until the screen is clear, so its
  // subtitles are never spoken into the dark.
  const bool opening = Cutscene::isPlaying;
  if (opening) Cutscene::Hold(true);
  co_await Utils::FadeColor(fade.get(), eng::Color(0, 0, 0, 1), eng::Color(0, 0, 0, 0), 2.f);
  if (opening) Cutscene::Hold(false);
}

void LevelUI::cutsceneSkip() {
  // A sequence can be skipped with its button, shown after a second, or by holding a finger
  // down anywhere for a second.
  eng::World& w = *world();
  const bool playing = Cutscene::isPlaying && !(Global::Recorder && Global::Recorder->play);
  const float running = playing ? Cutscene::Running() : 0.f;
  if (skip_) skip_->setActive(playing && running >= kSkipAfter);
  const eng::Pointer& p = w.pointer();
  if (!playing || !p.held() || p.down()) {
    heldSince_ = playing && p.down() ? w.unscaledTime() : -1;
    return;
  }
  if (heldSince_ >= 0 && w.unscaledTime() - heldSince_ >= kSkipAfter) {
    heldSince_ = -1;
    ButtonSkip();
  }
}

void LevelUI::ButtonSkip() {
  if (!Cutscene::isPlaying) return;
  Cutscene::Skip();
  if (skip_) skip_->setActive(false);
}

void LevelUI::FastHide(eng::CanvasGroup* what) {
  if (!what) return;
  what->alpha = 0;
  what->node()->setActive(false);
}

void LevelUI::SlowHide(eng::CanvasGroup* what) {
  if (!what) return;
  CP::StartCoroutine2(this, [](eng::Ref<eng::CanvasGroup> g) -> eng::Routine {
    co_await eng::waitSeconds(0.5);
    FastHide(g.get());
  }(what));
}

void LevelUI::show(eng::CanvasGroup* what) {
  if (!what) return;
  // A new show starts over from alpha 0 rather than racing an older one.
  if (auto it = fades_.find(what); it != fades_.end()) it->second.stop();
  what->alpha = 0;
  fades_[what] = startRoutine(Utils::ShowFade(what, 1.f));
}

void LevelUI::ButtonHelp() {
  Process* p = Global::Process.get();
  bool open = false;
  if (p)
    for (const Process::SS& t : p->Tasks) open = open || !t.value;
  if (open) {
    // Hints come in steps per task: first the next thing to touch pulses, then the replay.
    const std::string task = p->GetCurTask();
    if (task != hintTask_) {
      hintTask_ = task;
      hintAsks_ = 0;
    }
    ++hintAsks_;
    Guide* guide = node()->get<Guide>();
    if (hintAsks_ == 1 && guide && guide->NudgeFor(task)) return;
    if (Global::Recorder) Global::Recorder->Play(task, 0, 0);
  } else {
    show(cgDone);
  }
}

void LevelUI::ButtonHelpDoneOk(bool fast) {
  if (!cgDone || cgDone->alpha < 1) return;
  if (fast)
    FastHide(cgDone);
  else
    SlowHide(cgDone);
}

void LevelUI::ButtonPause() {
  if (!cgPause || cgPause->alpha > 0) return;
  show(cgPause);
}

void LevelUI::ButtonPauseHide(bool fast) {
  if (!cgPause || cgPause->alpha < 1) return;
  if (fast)
    FastHide(cgPause);
  else
    SlowHide(cgPause);
}

void LevelUI::ButtonConfirmRestart() {
  if (!cgConfres || cgConfres->alpha > 0) return;
  show(cgConfres);
}

void LevelUI::ButtonConfirmRestartHide() {
  if (!cgConfres || cgConfres->alpha < 1) return;
  FastHide(cgConfres);
}

void LevelUI::ButtonConfirmExitMenu() {
  if (!cgConfex || cgConfex->alpha > 0) return;
  show(cgConfex);
}

void LevelUI::ButtonConfirmExitMenuHide() {
  if (!cgConfex || cgConfex->alpha < 1) return;
  FastHide(cgConfex);
}

// --- sound and music ---

void LevelUI::toggle(eng::Ref<eng::Node>& mark, bool music) {
  bool on = mark ? !mark->activeSelf() : false;
  if (mark) mark->setActive(on);
  if (Sound* s = Global::Sound.get()) {
    music ? s->SetMusicOn(on) : s->SetSoundOn(on);
    return;
  }
  eng::prefs().setInt(music ? "music" : "sound", on ? 1 : 0);
  eng::prefs().save();
}

void LevelUI::ButtonSound() { toggle(snd, false); }
void LevelUI::ButtonMusic() { toggle(mus, true); }

void LevelUI::ButtonShadows() {
  StepShadowChoice(*world());
  if (shadows) shadows->text = ShadowChoiceKey();
}

// --- leaving ---

int LevelUI::doneTasks() const {
  int n = 0;
  if (const Process* p = Global::Process.get())
    for (const Process::SS& t : p->Tasks) n += t.value ? 1 : 0;
  return n;
}

void LevelUI::saveLevel() {
  if (!Global::LevelSaver || ended_) return;
  // During a hint the shown level is the replay's copy, never the player's.
  if (Global::Recorder && Global::Recorder->play) return;
  const std::string scene = world()->sceneName();
  try {
    Global::LevelSaver->Save(scene);
  } catch (const std::exception& e) {
    eng::logError("save: the state of '" + scene + "' was not written: " + e.what());
  }
}

void LevelUI::ButtonRestart() {
  eng::World* w = world();
  const std::string scene = w->sceneName();
  try {
    Utils::DeleteSaved(scene);  // this level only: other levels, shards and progress stay
  } catch (const std::exception& e) {
    eng::logError("save: the state of '" + scene + "' could not be deleted: " + e.what());
  }
  w->loadScene(scene);
}

void LevelUI::ButtonExitMenu() {
  saveLevel();
  world()->loadScene("Title");
}

void LevelUI::onApplicationPause(bool paused) {
  // Nothing half-finished is stored: not while busy, nor before the saved state was restored.
  if (paused && inited && !freeze && !Busy()) saveLevel();
}

void LevelUI::onApplicationQuit() {
  // Before the start-up has restored the level there is nothing newer than the file.
  if (!inited || ended_ || quitting_) return;
  if (!Busy()) {
    saveLevel();
    return;
  }
  // A half-finished motion or a level rule in the middle of its steps is not stored: the level
  // runs on (unseen) to its next quiet frame, with a hint or a cutscene ended at once.
  quitting_ = true;
  world()->holdQuit();
  if (Global::Recorder && Global::Recorder->play) ButtonBreak();
  Cutscene::Skip();
}

void LevelUI::releaseQuit() {
  if (!quitting_) return;
  quitting_ = false;
  if (eng::World* w = world()) w->releaseQuit();
}

void LevelUI::onDisable() { releaseQuit(); }  // the level ended or was left meanwhile

void LevelUI::LevelEnded() {
  ended_ = true;
  const std::string scene = world()->sceneName();
  try {
    Utils::DeleteSaved(scene);
  } catch (const std::exception& e) {
    eng::logError("save: the state of '" + scene + "' could not be deleted: " + e.what());
  }
}

// --- playback and camera ---

void LevelUI::ButtonBreak() {
  if (Global::Recorder) Global::Recorder->playbreak = true;
}

void LevelUI::ButtonGoBack() {
  if (Global::CC) Global::CC->back = true;
}

void LevelUI::ButtonEscape() {
  if (!inited) return;
  if (Global::Recorder && Global::Recorder->play) {
    ButtonBreak();
    return;
  }
  if (Cutscene::isPlaying) {
    if (skip_ && skip_->activeSelf()) ButtonSkip();
    return;
  }
  if (freeze || Busy()) return;  // as the on-screen buttons take no taps then
  // The top-most open panel closes; one still fading in holds everything.
  if (alphaOf(cgConfres) > 0) return ButtonConfirmRestartHide();
  if (alphaOf(cgConfex) > 0) return ButtonConfirmExitMenuHide();
  if (alphaOf(cgDone) > 0) return ButtonHelpDoneOk(false);
  if (alphaOf(cgPause) > 0) return ButtonPauseHide(false);
  ButtonPause();
}

PAPER_REGISTER(LevelUI) {
  t.method("ButtonHelp", &LevelUI::ButtonHelp)
      .method("ButtonHelpDoneOk", &LevelUI::ButtonHelpDoneOk)
      .method("ButtonPause", &LevelUI::ButtonPause)
      .method("ButtonPauseHide", &LevelUI::ButtonPauseHide)
      .method("ButtonSound", &LevelUI::ButtonSound)
      .method("ButtonMusic", &LevelUI::ButtonMusic)
      .method("ButtonShadows", &LevelUI::ButtonShadows)
      .method("ButtonConfirmRestart", &LevelUI::ButtonConfirmRestart)
      .method("ButtonConfirmRestartHide", &LevelUI::ButtonConfirmRestartHide)
      .method("ButtonRestart", &LevelUI::ButtonRestart)
      .method("ButtonConfirmExitMenu", &LevelUI::ButtonConfirmExitMenu)
      .method("ButtonConfirmExitMenuHide", &LevelUI::ButtonConfirmExitMenuHide)
      .method("ButtonExitMenu", &LevelUI::ButtonExitMenu)
      .method("ButtonBreak", &LevelUI::ButtonBreak)
      .method("ButtonGoBack", &LevelUI::ButtonGoBack)
      .method("ButtonSkip", &LevelUI::ButtonSkip)
      .method("ButtonEscape", &LevelUI::ButtonEscape);
}

}  // namespace game
