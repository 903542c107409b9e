#pragma once
// Level 4: behind a gate and a cave, a hall with three corridors, two rooms and a passage of
// stone faces. Five number locks read off patterned drums, seven peg boards whose lit
// connectors open gates, three vessels of water to measure out, three stone faces to set
// right, two keyed chests, a revolving wall and one origami figure.
#include <array>
#include <string>
#include <vector>

#include "engine/node.hpp"
#include "engine/routine.hpp"
#include "levels/level_rules.hpp"
#include "levels/level_script.hpp"

namespace game {

class Level4 : public eng::ComponentT<Level4, LevelScript> {
 public:
  static constexpr int vags = 5;
  static constexpr std::array<int, vags> kDrumLength{3, 5, 8, 13, 12};
  static constexpr std::array<int, 3> wlim{12, 8, 5};
  // Lit links that open gate n ("cgate" n), 0 for a board without a gate.
  static constexpr std::array<int, 8> kGateLit{0, 12, 11, 0, 17, 17, 16, 18};

  std::vector<std::vector<bool>> vag;  // the drum patterns; the player may flip a cell
  std::array<int, vags> vpos{};        // the cell in each drum's middle window
  std::array<int, vags> verr{};        // wrong answers given on each number lock
  std::vector<eng::Ref<eng::Node>> buttons;     // the pegs
  std::vector<eng::Ref<eng::Node>> connectors;  // what lights between two pressed pegs
  std::array<int, 3> wpos{};  // vessel contents, refreshed from "wpos1" ... before a pour
  int wsel1 = 0, wsel2 = 0;   // the vessels selected first and second, 0 for none
  bool wat = false;           // the current pour's view and sound have started
  bool fin = false;           // the water is measured out
  bool rightBoardSolved = false;  // the peg press being handled solved a right-room board

  void Init() override;
  void First() override;
  void ProcessTrigger(const std::string& name, float speed) override;
  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override;

  // --- drums and number locks ---
  void UpdateVag(int n, int dir);
  void VagNum(int n, int m);
  int GetVagNum(int n) const;

  // --- peg boards ---
  std::vector<eng::Node*> RayCol(eng::Node* c) const;
  void Connect();
  int Count(const std::string& gate) const;
  // A board's missing peg set into its socket: a peg like the others from then on.
  void PlacePeg(eng::Node* peg, eng::Node* socket);
  // The pegs other than t within 0.9 of it, which a press on t flips.
  std::vector<eng::Node*> Neighbours(eng::Node* t) const;

  // --- water ---
  void PourWat(int p1, int p2);
  eng::Routine SetWat(int n, int l, bool quick);

  // --- stone faces ---
  void HideLine(eng::Node* t);
  void CheckLine();
  bool CheckFin();
  void SetOther1(int n);
  void SetOther2(int n);

  // --- camera and points of view ---
  // A node under the level, else a point of view.
  eng::Node* Place(const std::string& name) const;
  void ShowPoint(const std::string& name, bool on = true);
  eng::Routine Fly(const std::string& to);
  // Show from `from` toward `to`; tracked, and waited for only when the routine is awaited.
  eng::RoutineHandle ShowFrom(eng::Node* from, const std::string& to, float sec, float pan,
                              bool back);
  // A gate or door sinks into the floor, watched from beside it.
  eng::Routine OpenGate(const std::string& g, bool door);

 private:
  static const Rules<Level4> kRules;
};

}  // namespace game
