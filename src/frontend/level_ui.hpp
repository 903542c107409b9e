#pragma once
// The in-level UI on the root of the "CameraUI" copy: the level's busy flag, the on-screen
// buttons and panels (hint, pause menu with sound and music, restart and exit behind
// confirmations), the fade-in, and the snapshot when the application goes to the background.
//
// Panels are hidden at alpha 0 and inactive, shown active at alpha 1 after a fade. A show is
// ignored while the panel's alpha is above 0 and a hide while it is below 1, so a double tap
// starts one fade only and a panel still fading in cannot be closed.
#include <map>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/ui_layout.hpp"
#include "engine/ui_widgets.hpp"

namespace game {

class LevelUI : public eng::BehaviourT<LevelUI> {
 public:
  LevelUI() = default;
  // A copy finds its own nodes in its own Init.
  LevelUI(const LevelUI& o) : eng::BehaviourT<LevelUI>(o) {}

  bool freeze = false;  // the level is busy; recomputed every frame once inited
  bool inited = false;

  eng::Ref<eng::CanvasGroup> cgUI;       // "UI": every on-screen button and panel
  eng::Ref<eng::CanvasGroup> cgDone;     // "HelpDone": the hint with no task left
  eng::Ref<eng::CanvasGroup> cgPause;    // "PauseMenu"
  eng::Ref<eng::CanvasGroup> cgConfex;   // "ConfirmExitMenu"
  eng::Ref<eng::CanvasGroup> cgConfres;  // "ConfirmRestart"
  eng::Ref<eng::Node> snd;               // "TextSound": active while sound effects are on
  eng::Ref<eng::Node> mus;               // "TextMusic": active while music is on
  eng::Ref<eng::Text> shadows;           // "TextShadows": names the shadows chosen
  eng::Ref<eng::Node> cgOldfilm;         // "Oldfilm": the overlay of a hint playback
  eng::Ref<eng::Node> cgBreak;           // "BreakButton": stops a hint playback

  // Once at level start: themes the buttons, sets the toggles, hides the panels, fades in.
  void Init();
  // Whether the level is busy right now: a non-looping level animation, a hint playback, a
  // tracked routine, a camera show or a cutscene. `freeze` is this, taken once a frame.
  bool Busy() const;

  // --- operations of the template's buttons ---
  void ButtonHelp();
  void ButtonHelpDoneOk(bool fast);
  void ButtonPause();
  void ButtonPauseHide(bool fast);
  void ButtonSound();
  void ButtonMusic();
  // Steps the sun's shadows high, low, off, as the title's settings do.
  void ButtonShadows();
  void ButtonConfirmRestart();
  void ButtonConfirmRestartHide();
  void ButtonRestart();
  void ButtonConfirmExitMenu();
  void ButtonConfirmExitMenuHide();
  void ButtonExitMenu();
  void ButtonBreak();
  void ButtonGoBack();
  // Skips the running cutscene: the level is left as the watched one leaves it.
  void ButtonSkip();
  static constexpr float kSkipAfter = 1.f;  // seconds before a skip is offered
  bool fadingIn() const { return fadeIn_.running(); }
  // The platform's back key (Escape on a desktop, read every frame): stops a hint playback, else closes the open
  // confirmation or the pause menu, else opens the pause menu. Ignored while the level is busy.
  void ButtonEscape();

  // Alpha 0 and inactive at once.
  static void FastHide(eng::CanvasGroup* what);
  // The same after half a second, as a tracked routine: the level is busy meanwhile.
  void SlowHide(eng::CanvasGroup* what);

  // The level has ended: its snapshot goes, so the next visit starts fresh, and nothing saves
  // it again on the way out.
  void LevelEnded();
  bool ended() const { return ended_; }

  void update() override;
  void onApplicationPause(bool paused) override;
  // Saves at once when the level is quiet; otherwise holds the quit, cuts a hint or a
  // cutscene short, and saves in the first quiet frame.
  void onApplicationQuit() override;
  void onDisable() override;

 private:
  eng::Node* need(eng::Node* under, const std::string& name);
  eng::CanvasGroup* panel(eng::Node* under, const std::string& name);
  void themeButtons(eng::Node* ui);
  void show(eng::CanvasGroup* what);
  void toggle(eng::Ref<eng::Node>& mark, bool music);
  void saveLevel();
  bool quiet() const;    // no once-animation, playback or tracked routine
  bool showing() const;  // a camera show or a cutscene hides the buttons
  std::map<const eng::CanvasGroup*, eng::RoutineHandle> fades_;
  eng::Ref<eng::Node> ui_;  // "UI", hidden during camera shows and cutscenes
  std::string missing_;     // required nodes Init did not find
  int backPresses_ = 0;   // back-key presses already handled
  int tasksSaved_ = 0;    // completed tasks when the level was last saved for them
  bool ended_ = false;
  bool quitting_ = false;  // holding the application's quit until a quiet frame
  int doneTasks() const;
  eng::Routine FadeIn(eng::Ref<eng::Node> fade);
  void cutsceneSkip();
  eng::RoutineHandle fadeIn_;
  eng::Ref<eng::Node> skip_;  // "SkipButton": shown a second into a cutscene
  double heldSince_ = -1;     // a finger held down during a cutscene since then
  std::string hintTask_;      // the task the hint was last asked for
  int hintAsks_ = 0;          // and how often
  void releaseQuit();
};

}  // namespace game
