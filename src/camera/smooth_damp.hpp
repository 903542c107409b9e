#pragma once
// Critically damped smoothing towards a goal: the camera's drag smoothing and its inertia.
#include "engine/math.hpp"

namespace game {

// One step of `smoothTime`-second smoothing from `current` to `goal` over `dt`, carrying
// `velocity`. Never overshoots: a step that would pass the goal lands on it and stops.
float SmoothDamp(float current, float goal, float& velocity, float smoothTime, float dt);
eng::Vec2 SmoothDamp(eng::Vec2 current, eng::Vec2 goal, eng::Vec2& velocity, float smoothTime,
                     float dt);

}  // namespace game
