#pragma once
// Level 3: the coastal village. Its script's class, shared by the rule table (level3.cpp) and
// the puzzles' own steps (level3_puzzles.cpp).
#include <string>

#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/routine.hpp"
#include "levels/level_rules.hpp"
#include "levels/level_script.hpp"

namespace game {

class Level3 : public eng::ComponentT<Level3, LevelScript> {
 public:
  void Init() override;
  void First() override;
  void DragUpdate(eng::Node* t) override;
  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override;

  // The chest of key t1 ("Case" + its number) opens when the key stands at 180.
  bool OpenCase(eng::Node* t1);
  // The lid t opens, shown from beside it at distance d.
  void OpenCase2(eng::Node* t, float d);
  void OpenCase2(const std::string& name, float d) { OpenCase2(BN(name), d); }

  // A point of view under Points, or else a node under Level.
  eng::Node* Place(const std::string& name) const;
  // The camera's flight to a point, waited for by whoever awaits it.
  eng::Routine FlyTo(std::string point);
  // A show from `from` toward `to`, not waited for.
  void ShowFrom(const std::string& from, const std::string& to, float sec, float pan, bool back);
  // The waiting form of the same show.
  eng::Routine Show(std::string from, std::string to, float sec, float pan, bool back);
  // Until no show runs.
  eng::Routine NoShow();
  // Starts a tracked motion and hands it back to be awaited or left to run.
  eng::Routine Tracked(eng::Routine r);

  // A quarter ("Other", "Closed", "Inner", "Island"): its points and its close-up points.
  void Reveal(const std::string& quarter, bool on = true);

  // The figure is complete as folded, or taken so under --quick.
  bool FigureDone(eng::Node* piece) const;

  static const Rules<Level3> kRules;
};

// The puzzles' steps (level3_puzzles.cpp).
namespace level3 {
// The twenty-four buttons: a press that breaks its group's rule.
bool BreaksGroup(const Level3& s, int n);
eng::Routine ButtonBoard(Level3& s, Hit h);
eng::Routine Figure(Level3& s, Hit h);
eng::Routine FigurePuzzle(Level3& s, Hit h);
eng::Routine Bell(Level3& s, Hit h);
// The name without its trailing digits: "c5dcp1" is "c5dcp".
std::string Stem(const std::string& name);
}  // namespace level3

}  // namespace game
