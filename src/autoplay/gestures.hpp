#pragma once
// Pointer gestures the autoplayer performs: taps, drags, and closed-loop turns and slides that
// read the object each frame and steer the pointer until it is where it should be. They only
// queue pointer events; the game sees them as it sees a player's.
#include <functional>
#include <optional>
#include <string>

#include "engine/camera.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace eng {
class World;
}

namespace autoplay {

// How a gesture went; `why` says what stopped it.
struct Outcome {
  bool failed = false;
  std::string why;
  void fail(std::string message) {
    if (!failed) failed = true, why = std::move(message);
  }
};

// Press in the next frame, release in the one after, at the same point.
eng::Routine tap(eng::World& w, eng::Vec2 px);

// Press at `from`, move to `from + travel` in steps of at most `stepPx`, keep still for
// `holdFrames` (so nothing glides on after the release), release there.
eng::Routine drag(eng::World& w, eng::Vec2 from, eng::Vec2 travel, float stepPx,
                  int holdFrames = 0);

// A turnable as the gesture sees it: read afresh every frame.
struct TurnControl {
  std::string name;                  // for messages
  std::function<float()> angle;      // degrees about the axis, not wrapped
  std::function<eng::Vec3()> pivot;  // world
  std::function<eng::Vec3()> axis;   // world, unit
  std::function<bool()> held;        // the object took the press
  float minAngle = 0, maxAngle = 0;  // equal: full circle
};

// The signed turn left from `current` to `target`, staying inside the arc from minAngle up to
// maxAngle when they differ.
float turnRemaining(float current, float target, float minAngle, float maxAngle);

// The angle a turnable follows: 4 times the pointer's angle about its pivot between two pointer
// points, measured on the points at the grab distance along their rays.
float pointerTurn(const eng::Camera& cam, eng::Vec3 pivot, eng::Vec3 axis, float grabDistance,
                  eng::Vec2 from, eng::Vec2 to);

// Presses at `grip` (a point on the object `grabDistance` from the camera), then moves the
// pointer around the pivot until the angle is within `tolerance` of `target`, and releases.
// Fails when the object does not follow or the frame `lastFrame` passes.
eng::Routine turnTo(eng::World& w, eng::Ref<eng::Camera> cam, eng::Vec2 grip, float grabDistance,
                    TurnControl t, float target, float tolerance, uint64_t lastFrame,
                    Outcome& out);

// Where a fold's drag crosses: the piece's hinge line on screen.
struct HingeLine {
  eng::Vec2 point{0.f}, along{1, 0};  // a point on it and its unit direction
};
HingeLine hingeOnScreen(const eng::Camera& cam, eng::Vec3 pivot, eng::Vec3 axis);
// How far a screen point lies from the hinge line.
float hingeDistance(const HingeLine& h, eng::Vec2 px);

// Presses at `grip` on an origami piece and drags straight across its hinge line, as a finger
// turns a flap over, reading the piece every frame: stops when the piece lets go of the pointer
// (its fold was refused), once it has turned half a turn, or at the edge of the screen, and
// releases. `refusedAt` gets the angle at which it let go, if it did.
eng::Routine foldOver(eng::World& w, eng::Ref<eng::Camera> cam, eng::Vec2 grip, TurnControl t,
                      uint64_t lastFrame, Outcome& out, std::optional<float>& refusedAt);

struct SlideControl {
  std::string name;
  std::function<eng::Vec3()> position;  // world
  std::function<bool()> held;
  // The part of a world displacement the object can follow (its track); all of it when empty.
  std::function<eng::Vec3(eng::Vec3)> follow;
};

// Presses at `grip`, steers the object's world position to `target` within `tolerance` (world
// units), and releases.
eng::Routine slideTo(eng::World& w, eng::Ref<eng::Camera> cam, eng::Vec2 grip,
                     float grabDistance, SlideControl s, eng::Vec3 target, float tolerance,
                     uint64_t lastFrame, Outcome& out);

}  // namespace autoplay
