#pragma once
// The click sound of a UI button: every click of the button on the same node plays "set".
#include "engine/component.hpp"

namespace game {

class Knopka : public eng::BehaviourT<Knopka> {
 public:
  Knopka() = default;
  // A copy listens to its own button once enabled.
  Knopka(const Knopka& o) : eng::BehaviourT<Knopka>(o) {}

  void onEnable() override;
  void onDisable() override;

 private:
  int listener_ = 0;
};

}  // namespace game
