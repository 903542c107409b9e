#pragma once
// What the renderer draws of the UI, computed fresh: every visible Image and Text in order.
#include <array>
#include <vector>

#include "engine/ui_widgets.hpp"

namespace eng {

class UIEvents;

struct UIDraw {
  const Canvas* canvas = nullptr;
  const Node* node = nullptr;
  const Image* image = nullptr;  // one of image and text is set: sprite name, or
  const Text* text = nullptr;    // text, font, alignment, wrap
  bool worldSpace = false;
  // Screen space: pixels, origin bottom-left. World space: canvas units on the canvas plane.
  Rect rect;
  // Bottom-left, bottom-right, top-right, top-left: world points, or pixels with z 0.
  std::array<Vec3, 4> corners;
  // Graphic colour times the button tint; alpha times the panel groups above.
  Color color{1.f};
  bool clipped = false;  // draw only inside `clip`, in the same space as `rect`
  Rect clip;
  float fontSize = 0;  // text: pixels on screen-space canvases, canvas units otherwise
};

// World-space canvases first, then screen-space ones, each by sorting order, and within a
// canvas parents before children, siblings in order. Fully transparent items are left out.
std::vector<UIDraw> buildUIDrawList(UIEvents& ui);

}  // namespace eng
