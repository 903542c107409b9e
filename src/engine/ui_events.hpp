#pragma once
// The UI event service: pointer ray casts against canvases, button clicks, scroll drags and the
// "pointer over UI" test.
//
// One per world (ensureService<UIEvents>(); every Canvas creates it when it enters a world). It
// keeps a driver behaviour on a node kept across scene loads, "UIEvents". Each frame the first
// of these does the frame's UI work, once: the driver's update, or any earlier query
// (isPointerOverUI, hovered, selected) from another behaviour's start or update. So whatever
// order behaviours run in, they see this frame's answer. Clicks are dispatched from the driver's
// update, never from inside another behaviour's query; the app creates the service right after
// the world so that the driver updates first and clicks land before the game's updates.
//
// Hit order: screen-space canvases first, the highest sorting order, then the last drawn;
// world-space canvases next, the nearest along the camera ray, then sorting and draw order.
// A ray cast target is an enabled Image or Text with `raycastTarget`, on an active node, inside
// its rect and any RectMask above, under panel groups that block ray casts at alpha > 0.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/camera.hpp"
#include "engine/ui_layout.hpp"

namespace eng {

class Button;
class ScrollRect;
class World;

struct UIHit {
  Graphic* graphic = nullptr;
  Node* node = nullptr;
  Canvas* canvas = nullptr;
  Vec2 canvasPoint{0.f};
  float distance = 0;  // along the camera ray; 0 on screen-space canvases
  explicit operator bool() const { return graphic != nullptr; }
};

class UIEvents {
 public:
  explicit UIEvents(World& w);
  ~UIEvents();
  UIEvents(const UIEvents&) = delete;
  UIEvents& operator=(const UIEvents&) = delete;

  // World ray through a screen pixel for world-space canvases: the camera's own conversion
  // unless a test replaces it.
  std::function<Ray(const Camera&, Vec2 px)> cameraRay = [](const Camera& c, Vec2 px) {
    return c.screenPointToRay(px);
  };
  // Pixels the pointer must travel from its press before a press on a scroll view becomes a
  // drag (and stops being a click).
  float dragThreshold = 10.f;

  // This frame's UI work: layout, hover, press, drag and release. Later calls in the same frame
  // do nothing.
  void process();
  // Runs the clicks found by process().
  void dispatchClicks();

  bool isPointerOverUI();
  UIHit hovered();
  // The button last pressed while interactable; null after a press on anything else.
  Node* selected();
  void setSelected(Node* n) { selected_ = n; }
  Button* pressedButton() const { return pressed_.get(); }
  ScrollRect* draggingScroll() const { return dragging_ ? scroll_.get() : nullptr; }

  // Every ray cast target under a screen point, top-most first, on a fresh layout.
  std::vector<UIHit> raycastAll(Vec2 px);
  UIHit raycast(Vec2 px);
  // A screen point in a canvas' space; false when a world-space canvas is not hit by the ray.
  bool screenToCanvas(const Canvas& c, Vec2 px, Vec2& out, float* distance = nullptr) const;

  // Lays out every root canvas now.
  void layoutAll();
  // Root canvases on active nodes, in draw order: world space first, then screen space; each by
  // sorting order, ties in the order they entered the world.
  std::vector<Canvas*> canvases() const;

  // Canvas bookkeeping (Canvas::attached / detached).
  void addCanvas(Canvas* c);
  void removeCanvas(Canvas* c);

 private:
  struct CanvasElements {
    Canvas* canvas = nullptr;
    std::vector<UIElement> elements;
  };
  std::vector<UIHit> castLaidOut(Vec2 px) const;
  void press(const UIHit& hit, Vec2 px);
  void release(const UIHit& hit);
  const Camera* eventCamera(const Canvas& c) const;

  World& world_;
  Ref<Node> driverNode_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<CanvasElements> laidOut_;
  bool processedOnce_ = false;
  uint64_t processedFrame_ = 0;
  mutable bool warnedNoRay_ = false;
  UIHit hover_;
  Ref<Graphic> hoverGraphic_;
  Ref<Node> selected_;
  Ref<Button> pressed_;
  Ref<ScrollRect> scroll_;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  Vec2 pressPos_{0.f};
  std::vector<Ref<Button>> clicks_;
};

// The enabled button or scroll view that takes a hit on n: on n or its nearest UI ancestor.
Button* buttonAbove(Node* n);
ScrollRect* scrollAbove(Node* n);

}  // namespace eng
