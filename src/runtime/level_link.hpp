#pragma once
// The narrow calls between the level and the parts that read the pointer: whether the level
// takes input now, and the reports of an interaction, a drag and a move between points of view.
// Objects, the camera and the UI use these instead of the level script's whole interface.
//
// Whether a hint replays and whether the level is busy are known above the runtime (the
// recorder, the level UI); the start-up's wiring connects those answers once (`Connect`), so the
// runtime depends on neither. Unconnected, nothing replays and nothing is busy.
#include <string>

#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/routine.hpp"

namespace game {
class CameraController;
}

namespace game::level {

// A hint replay runs: the level on show is the replay's copy, and nothing of the player's
// reaches the level.
bool Replaying();
// The level takes the player's taps and drags now: no hint replays and the level is not busy
// in this frame (the level UI's `freeze`).
bool TakesInput();
// The level is busy at this moment, tested live rather than taken once a frame: a tracked
// routine, a once-animation, a replay, a camera show or a cutscene. False until the level UI
// has started.
bool Busy();

// An interaction for the level script: t1 used on t2, or an object reporting itself (t1 = t2).
// Runs after the end of this frame, on `reporter`; nothing when there is no level script or the
// reporter cannot run routines.
void ReportInteraction(eng::Behaviour& reporter, eng::Node* t1, eng::Node* t2);
// The player moved `t` in this frame (a drag or turn step already applied).
void ReportDrag(eng::Node* t);
// The level's allowed moves name the point `to` but none joins it with `from`: the move is
// refused. A point no move names is unrestricted.
bool MoveRestricted(const std::string& from, const std::string& to);

// The level start-up, which the main camera's controller runs when it starts; a routine that
// does nothing when none is connected.
eng::Routine StartUp(CameraController& host);

// Where the answers come from.
struct Sources {
  bool (*replaying)() = nullptr;
  bool (*frozen)() = nullptr;
  bool (*busy)() = nullptr;
  eng::Routine (*startup)(CameraController& host) = nullptr;
};
void Connect(const Sources& sources);

}  // namespace game::level
