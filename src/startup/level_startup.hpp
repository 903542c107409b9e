#pragma once
// The level start-up and the registry it fills: the code that wires a level's parts together,
// above all of them.
#include "engine/routine.hpp"

namespace eng {
class World;
}

namespace game {

class CameraController;

// From a freshly loaded level scene to a playable level; the main camera's controller runs it,
// untracked, when it starts.
eng::Routine StartLevel(CameraController& cc);

// Fills Global's level members from the loaded scene, whose main camera already carries the
// level script, and names in one log line whatever required content is missing.
void InitGlobal(eng::World& w);

}  // namespace game
