#pragma once
// Where to put the pointer: screen points whose press really lands on a scene object or a UI
// element, found by casting the same rays the game casts.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera.hpp"
#include "engine/physics.hpp"

namespace eng {
class Node;
class World;
}  // namespace eng

namespace autoplay {

struct AimPoint {
  eng::Vec2 pixel{0.f};
  float distance = 0;     // along the ray to the hit (scene objects)
  bool interior = false;  // its grid neighbours are good points too: safe from the edges
};

struct Aim {
  std::vector<AimPoint> points;  // every good point found
  std::string why;               // when there is none: what is in the way
  // What a ray hit first where the target lay behind it, with how many of the samples
  // (scene objects; the nodes are valid this frame).
  std::vector<std::pair<eng::Node*, int>> inFront;
  int inFrontSamples() const {
    int n = 0;
    for (auto& f : inFront) n += f.second;
    return n;
  }
  bool found() const { return !points.empty(); }
  // The interior point nearest the middle of the good ones (any point when none is interior).
  AimPoint best() const;
  // The interior point farthest from a screen point (a grip for a turn about it).
  AimPoint farthestFrom(eng::Vec2 px) const;
};

// Points whose ray from `cam` hits a collider of `target` itself first, nearer than `reach`, with
// no UI element over them, casting against the layers in `mask`. Samples the collider's
// projected bounds, finer when the coarse grid finds nothing.
Aim aimAtNode(eng::World& w, const eng::Camera& cam, eng::Node& target, float reach,
              uint32_t mask = eng::kAllLayers);

// Whether a press at `px` lands on `target` itself: the first hit of the ray from `cam` is one of
// its colliders, nearer than `reach`, with no UI element over the point.
bool landsOn(eng::World& w, const eng::Camera& cam, eng::Node& target, eng::Vec2 px, float reach,
             uint32_t mask = eng::kAllLayers);

// Where a fingertip fits: the good point of `aim` whose disc of `across` pixels lands on the
// target everywhere (centre, rim and half-way), nearest the middle of the good points.
struct FingerAim {
  bool found = false;
  AimPoint point;
  float widest = 0;  // across, in pixels, of the widest disc that lands on the target
};
FingerAim fingerAim(eng::World& w, const eng::Camera& cam, eng::Node& target, const Aim& aim,
                    float across, float reach, uint32_t mask = eng::kAllLayers);

// Points inside a UI node's rect where the UI ray cast lands on that node or one below it.
Aim aimAtUI(eng::World& w, eng::Node& uiNode);

// The point nearest the middle of the camera's view where a press hits no UI and no collider
// that `avoid` accepts (for camera drags that must not grab an object).
Aim aimAtEmpty(eng::World& w, const eng::Camera& cam,
               const std::function<bool(const eng::RaycastHit&)>& avoid);

}  // namespace autoplay
