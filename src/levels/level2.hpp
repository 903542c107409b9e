#pragma once
// Level 2: the village. A shed, a well, a hatch, stairs up to a gate; a ring lock, a spiral
// lock, a rotor, a wall of twenty buttons, three origami figures, two chests, a six-step dial
// lock at the gate and a board of gears. Its rules are in level2.cpp, its mechanisms (the
// coupled rings, the rotor, the button grid) in level2_mechanisms.cpp.
#include <string>

#include "engine/node.hpp"
#include "engine/routine.hpp"
#include "levels/level_rules.hpp"
#include "levels/level_script.hpp"

namespace game {

class Level2 : public eng::ComponentT<Level2, LevelScript> {
 public:
  void Init() override;
  void First() override;
  void ProcessTrigger(const std::string& name, float speed) override;
  void DragUpdate(eng::Node* t) override;
  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override;

  // The rotor is solved when every piece stands at its place, pointing out; nothing is tested
  // while a piece is out in the selector.
  eng::Routine CheckRpuzzle();
  // The piece Rswitch2 turns: the one on the last occupied position before the first empty one,
  // walking the positions round from the first. Null when no position is empty or none is full.
  eng::Node* RotorPieceToTurn();
  // The button grid: twenty buttons in five rows of four, numbered row by row. The neighbour of
  // button `cur` one step along (dx, dy) (dy -1 is up), or -1 off the grid.
  static int Jbuttons(int cur, int dx, int dy);

  // A point of view under "Points", or else a node under "Level".
  eng::Node* Place(const std::string& name) const;
  // The camera shows `to` from `from` for `sec` seconds; not waited for.
  void ShowFrom(const std::string& from, const std::string& to, float sec, float pan, bool back);
  // The camera flies to a point of view; waited for.
  eng::Routine FlyTo(const std::string& point);
  // The piece that sits in the rotor's selector, or null.
  eng::Node* SelectedPiece() const;

 private:
  static const Rules<Level2> kRules;
};

}  // namespace game
