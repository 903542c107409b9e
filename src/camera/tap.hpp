#pragma once
// Taps on points of view and floors. Each of them asks every frame; the ray is cast once per
// frame and shared.
#include <optional>

#include "engine/physics.hpp"
#include "engine/world.hpp"

namespace game {

// Called by each point of view and floor in its late update, after every interactive object
// has handled this frame's press. On a press it records whether an object was already held
// (such a press never becomes a tap). On the release of a tap it returns the first hit of the
// camera ray through the pointer, while its collider lives; otherwise nothing.
std::optional<eng::RaycastHit> TapThisFrame(eng::World& w);

}  // namespace game
