#pragma once
// The player's choice of the sun's shadows, kept in the preferences: the title's settings and
// the pause menu step it the same way, and the renderer takes it at the next frame.
namespace eng {
class World;
}

namespace game {

// Steps high, low, off and round to high again; saves it and tells the renderer's side.
// Returns the new quality (0 off, 1 low, 2 high).
int StepShadowChoice(eng::World& w);
// The text key naming the choice as it stands: "shadows_high", "shadows_low" or "shadows_off".
const char* ShadowChoiceKey();

}  // namespace game
