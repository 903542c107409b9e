#pragma once
// Everything the autoplayer reads from the game, in one place: whether the level is idle or has
// ended, where objects are and how they turn, snap slots, inventory slots, tasks and triggers.
// It reads only; every action goes through the pointer.
#include <optional>
#include <string>
#include <vector>

#include "autoplay/gestures.hpp"
#include "engine/camera.hpp"
#include "engine/physics.hpp"

namespace eng {
class Node;
class World;
}  // namespace eng

namespace autoplay::reads {

// What keeps the level busy now (the start-up, a tracked routine, the frozen level UI, the
// camera, a snapping or held object, a held pointer); empty when it is idle.
std::string busyReason(eng::World& w);
// The level's script has run EndLevel (it marks the way back to the menu's level list); the
// menu may clear the mark once it is up.
bool levelEnding();
// A cutscene runs now.
bool cutscenePlaying();
// The menu scene is the one loaded.
bool menuLoaded(const eng::World& w);

eng::Camera* mainCamera(eng::World& w);
// A scene object or point of view by name: under the level root, then the points, then anywhere.
eng::Node* sceneNode(eng::World& w, const std::string& name);
// A UI element by name: under the level UI first.
eng::Node* uiNode(eng::World& w, const std::string& name);
// How far a press reaches for this node: interactive objects take presses nearer than 9 units,
// points of view and floors at any distance.
float pressReach(const eng::Node& n);
// The layers the game's own cast for this node's presses hits: every layer for interactive
// objects, the camera's for taps on points of view and floors.
uint32_t pressLayers(const eng::Node& n, const eng::Camera& cam);
// Whether a press that lands here would grab or press an object (camera drags avoid these).
bool pressGrabs(const eng::RaycastHit& hit);

// A turnable object's angle, pivot, axis and arc; nullopt with `why` when it is not one.
std::optional<TurnControl> turnable(eng::Node& n, std::string& why);
// An origami piece, read as a turnable; nullopt with `why` when the node is not a piece.
std::optional<TurnControl> origamiPiece(eng::Node& n, std::string& why);
// The snap angle at an index; nullopt with `why` when there is none.
std::optional<float> snapAngle(eng::Node& n, int index, std::string& why);
// Degrees between neighbouring snap angles (0 without snapping).
float snapAngleSpacing(eng::Node& n);
// The snap index the level script reads for the object's angle, -1 when between slots.
int angleSnapIndex(eng::Node& n);

std::optional<SlideControl> slidable(eng::Node& n, std::string& why);
// World position of a slider at a snap index or a fraction of its track.
std::optional<eng::Vec3> slideGoal(eng::Node& n, int index, std::optional<float> fraction,
                                   std::string& why);
// Where in its slide box the slider comes nearest the node `over` (a place marked on a board).
eng::Vec3 slideGoalOver(eng::Node& n, const eng::Node& over);
// Distance (world units) between neighbouring snap positions, or the track length without any.
float slideSpacing(eng::Node& n);
// The snap index the level script reads for the slider's position, -1 when between slots.
int slideSnapIndex(eng::Node& n);

// An item in an inventory slot, by name; null when no slot holds it.
eng::Node* inventoryItem(eng::World& w, const std::string& name);
// The slot (UI element) that holds an item.
eng::Node* inventorySlotOf(eng::Node& item);
bool itemSelected(eng::Node& item);

// nullopt when the level has no task of that name.
std::optional<bool> taskComplete(const std::string& name);
// The level's task names, for messages.
std::vector<std::string> taskNames();
bool triggerSet(const std::string& name);
// The first task not complete (the one a hint replays); empty when all are, or without a level.
std::string currentTask();
size_t tasksDone();
// A hint replay runs.
bool replaying();

// The object is neither held nor snapping.
bool objectSettled(eng::Node& n);
// The camera stands at a close-up point and cannot be turned.
bool cameraLocked();
// Names of the level's objects and points, for "did you mean" hints.
std::vector<std::string> sceneNames(eng::World& w);

}  // namespace autoplay::reads
