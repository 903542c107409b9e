/*
 * Moves a float or a 2D vector towards a goal like a damped spring. The velocity, which the caller
 * holds and passes back in on each call, is the only state carried between steps.
 */
#include "camera/smooth_damp.hpp"

#include <algorithm>

namespace game {

namespace {
struct Step {
  float omega, k;
};
// k approximates exp(-x): smoothTime 0.5 and dt 0.1 give omega 4, x 0.4 and k about 0.67.
Step stepFor(float smoothTime, float dt) {
  float omega = 2.f / std::max(0.0001f, smoothTime);
  float x = omega * dt;
  return {omega, 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x)};
}
}  // namespace

float SmoothDamp(float current, float goal, float& velocity, float smoothTime, float dt) {
  Step s = stepFor(smoothTime, dt);
  float d = current - goal;
  float tmp = (velocity + s.omega * d) * dt;
  velocity = (velocity - s.omega * tmp) * s.k;
  float out = goal + (d + tmp) * s.k;
  // Going from 0 to 10, an out of 10.2 makes both sides true and is cut back to 10.
  if ((goal - current > 0.f) == (out > goal)) {
    out = goal;
    velocity = 0.f;
  }
  return out;
}

eng::Vec2 SmoothDamp(eng::Vec2 current, eng::Vec2 goal, eng::Vec2& velocity, float smoothTime,
                     float dt) {
  Step s = stepFor(smoothTime, dt);
  eng::Vec2 d = current - goal;
  eng::Vec2 tmp = (velocity + s.omega * d) * dt;
  velocity = (velocity - s.omega * tmp) * s.k;
  eng::Vec2 out = goal + (d + tmp) * s.k;
  // Passed the goal along the direction it was approached from.
  if (glm::dot(goal - current, out - goal) > 0.f) {
    out = goal;
    velocity = eng::Vec2(0.f);
  }
  return out;
}

}  // namespace game
