#pragma once
// Window points (origin top-left, what SDL reports) to drawable pixels (origin bottom-left,
// what the renderer, the pointer and the cameras use). On a high-density display one point
// covers several pixels.
#include "engine/math.hpp"

namespace eng {

// A mouse position in whole points; lands on the centre of the pixels the point covers.
Vec2 windowPointToPixels(Vec2 point, Vec2 windowPoints, Vec2 drawablePixels);
// A touch position normalised to the window (0..1, origin top-left).
Vec2 normalisedTouchToPixels(Vec2 touch, Vec2 drawablePixels);

}  // namespace eng
