#pragma once
// UI widgets: images, texts, buttons and scroll views. Data for the renderer and the UI event
// service; the size and place of each comes from its node's UIRect.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/types.hpp"
#include "engine/ui_layout.hpp"

namespace eng {

// Something drawn in a rect; a ray cast target unless told otherwise.
class Graphic : public UIPart {
 public:
  using UIPart::UIPart;
  Color color{1.f};
  bool raycastTarget = true;
};

class Image : public ComponentT<Image, Graphic> {
 public:
  Image() : ComponentT(Kind::Image) {}
  std::string sprite;  // resource name; empty draws a plain rect in `color`
  float frame = 0;     // > 0: only a border this wide (canvas units) is drawn, not the inside
};

enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// Labels let taps through to what lies under them unless made ray cast targets.
class Text : public ComponentT<Text, Graphic> {
 public:
  Text() : ComponentT(Kind::Text) { raycastTarget = false; }
  std::string text;
  std::string font = "Fonts/DejaVuSans.ttf";
  float fontSize = 24.f;  // canvas units
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;              // break lines at the rect's width
  bool alignByGeometry = false;  // centre on the glyphs' ink rather than the font's metrics
  // > 0: a text that does not fit its rect is drawn smaller, down to this size (canvas units),
  // so long labels (and long translations) stay off their button's edges.
  float minFontSize = 0;
  // Alpha > 0: a soft rounded box in this colour behind the lines (the widest line by the
  // block's height), `backdropPadding` canvas units beyond them, so a line reads over any scene
  // however long it runs. Its alpha follows the panel groups above, as the text's does.
  Color backdrop{0.f, 0.f, 0.f, 0.f};
  Vec2 backdropPadding{18.f, 10.f};
};

// A content-made click reaction: an operation called by name on a component of a node.
struct ClickBinding {
  Ref<Node> target;        // empty: the button's own node
  std::string component;   // registered type name; empty: the first component with `method`
  std::string method;
  Json arg;                // the operation's argument, null for none
};

template <>
struct Codec<ClickBinding> {
  static void read(ClickBinding& out, const Json& j, Node* self, RefResolver* r);
  static Json write(const ClickBinding& b);
  static void remap(ClickBinding& b, const RefRemap& f) { Codec<Ref<Node>>::remap(b.target, f); }
};

// Clicked when pressed and released over it while it and every group above are interactable.
// Tints its graphic: normal, pressed while held, disabled while not interactable.
class Button : public ComponentT<Button, UIPart> {
 public:
  using Listener = std::function<void()>;
  Button() : ComponentT(Kind::Button) {}
  // A copy keeps the content bindings but not the code listeners, which belong to the original.
  Button(const Button& o);

  bool interactable = true;
  Color normalColor{1.f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Ref<Graphic> targetGraphic;  // empty: the Image on this node
  std::vector<ClickBinding> onClick;

  int addListener(Listener f);
  void removeListener(int id);
  void removeAllListeners() { listeners_.clear(); }

  // Own flag, enabled, active, and every panel group above interactable.
  bool isInteractable() const;
  bool pressed() const { return pressed_; }
  Graphic* graphic() const;
  Color tint() const;
  Color tintFor(bool interactableNow) const;
  // Runs the bindings, then the listeners, whatever the state. A binding that names a missing
  // component or operation is logged and skipped.
  void invokeClick();
  // What is wrong with the bindings (for content checks); empty when all resolve.
  std::vector<std::string> bindingProblems() const;

 private:
  friend class UIEvents;
  Component* bindingTarget(const ClickBinding& b, std::string& problem) const;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
  bool pressed_ = false;
};

// Scrolls a content rect inside a viewport by dragging, clamped so the content always covers
// the viewport; an axis whose content fits does not scroll. With inertia the content glides on
// after release, slowing by `decelerationRate` per second.
class ScrollRect : public BehaviourT<ScrollRect> {
 public:
  ScrollRect() = default;
  ScrollRect(const ScrollRect& o);

  Ref<UIRect> content;
  Ref<UIRect> viewport;  // empty: this node's rect
  bool horizontal = true, vertical = false;
  bool inertia = true;
  float decelerationRate = 0.135f;
  Vec2 velocity{0.f};  // canvas units per second

  // 0: content's left (bottom) edge at the viewport's; 1: its right (top) edge at the viewport's.
  Vec2 normalizedPosition();
  void setNormalizedPosition(Vec2 n);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void setHorizontalNormalizedPosition(float n);
  UIRect* viewRect() const;  // the viewport, or this node's rect

  bool dragging() const { return dragging_; }
  // Driven by the UI event service with the pointer in canvas units.
  void beginDrag(Vec2 canvasPoint);
  void drag(Vec2 canvasPoint);
  void endDrag();
  void stopMovement() { velocity = Vec2(0.f); }

  void lateUpdate() override;

 private:
  bool ready();  // laid out content and viewport
  // Moves the content by a canvas-space offset on the scrolling axes, clamped; returns the
  // offset applied.
  Vec2 moveContent(Vec2 delta);
  Vec2 clampOffset() const;
  bool dragging_ = false;
  Vec2 dragStart_{0.f}, contentStart_{0.f};
  double lastDragTime_ = 0;
};

}  // namespace eng

PAPER_ENUM(eng::TextAlign, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
           "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
