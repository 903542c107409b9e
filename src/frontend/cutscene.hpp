#pragma once
// A level's authored sequence: the behaviour on a "cs..." object next to its timeline player.
// While one runs, `isPlaying` is set: the level UI hides and freezes, the recorder's clock
// stands still. When it ends the camera is put back where it was. Sequences started as old
// films show the half-transparent "oldfilm" overlay under "Subs" until they end.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/timeline_player.hpp"
#include "engine/ui_layout.hpp"

namespace eng {
class World;
}

namespace game {

class Cutscene : public eng::BehaviourT<Cutscene> {
 public:
  static bool isPlaying;  // a sequence runs (one at a time)

  eng::Ref<eng::TimelinePlayer> director;
  eng::Ref<eng::CanvasGroup> old;  // the old-film overlay

  Cutscene() = default;
  // A copy listens to its own player.
  Cutscene(const Cutscene& o) : eng::BehaviourT<Cutscene>(o), director(o.director), old(o.old) {}

  // Plays the sequence object `name` of the current level, as an old film when `old`. A name
  // that matches no active sequence is a content error: it is logged and nothing plays.
  static void Play(const std::string& name, bool old);
  static void Play(eng::World& w, const std::string& name, bool old);
  static bool CheckCuts() { return isPlaying; }
  // Ends the running sequence as if it had been watched to its end; its own sound stops.
  static void Skip();
  // Holds the running sequence where it is (the level's fade-in) or lets it go on.
  static void Hold(bool on);
  // Seconds the running sequence has been playing (real time), 0 when none plays.
  static float Running();

  void Playthis();
  void Film();
  // Takes the timeline player again (bindable).
  void onStart();

  void onEnable() override;
  // A sequence whose object goes away mid-run ends there, so the level does not stay frozen.
  void onDisable() override;
  void start() override;

 private:
  eng::Routine CutsceneEnd();
  eng::Routine Film2();
  void listen();
  void findOverlay();
  static eng::Ref<Cutscene> current_;
  double startedAt_ = 0;
  eng::Ref<eng::TimelinePlayer> listened_;
  int listener_ = -1;
};

}  // namespace game
