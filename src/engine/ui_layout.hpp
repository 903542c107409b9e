#pragma once
// UI layout: canvases, rects, panel groups, clipping masks and a row layout.
//
// A canvas is a node with a Canvas and a UIRect; every UI node below it carries a UIRect (nodes
// without one, such as 3D items shown in an inventory slot, are not UI and end the walk). Canvas
// space is the canvas node's own local frame, origin at the canvas pivot: reference units for a
// screen-space canvas, local units on the canvas plane for a world-space one. Screen pixels have
// their origin bottom-left, as the pointer's.
//
// Layout writes each UI node's local position (x, y; z is kept) so that anything parented under
// a UI node follows it. A screen-space canvas also gets its world pose set: centred on the screen,
// scaled by its scale factor, so world units below it are screen pixels. Rotations below a canvas
// are ignored by layout and ray casts; scales are honoured. A Canvas below another canvas is laid
// out as an ordinary rect of the outer one.
#include <array>
#include <vector>

#include "engine/camera.hpp"
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/types.hpp"

namespace eng {

class Button;
class CanvasGroup;
class Graphic;
class HorizontalLayout;
class ScaleToFit;
class UIRect;

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

// Base of the UI components the layout walk reads, so it sorts a node's components with one
// cast each.
class UIPart : public Component {
 public:
  enum class Kind { Rect, Group, Mask, Row, Fit, Image, Text, Button };
  const Kind uiKind;

 protected:
  explicit UIPart(Kind k) : uiKind(k) {}
};

// One UI node of a laid-out canvas, in draw order (pre-order, parents before children).
struct UIElement {
  Node* node = nullptr;
  UIRect* rect = nullptr;
  Graphic* graphic = nullptr;  // the node's enabled Image or Text, if any
  Button* button = nullptr;    // the node's enabled Button, if any
  float alpha = 1.f;           // product of the panel groups above and on the node
  bool blocksRaycasts = true;  // every group above allows ray casts
  bool interactable = true;    // every group above is interactable
  bool clipped = false;        // a RectMask above limits it to `clip` (canvas units)
  Rect clip;
};

class Canvas : public ComponentT<Canvas> {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;  // higher is drawn later and hit first
  // Screen space: the layout is authored for this size and scaled to the screen, matching its
  // width (0), its height (1) or a logarithmic blend in between.
  Vec2 referenceResolution{1280.f, 720.f};
  float matchWidthOrHeight = 0.5f;
  // Screen space: > 0 gives its plain and pictured images a paper grain this strong (a shade
  // factor of 1 +- it), fibres about a canvas unit across. Texts keep their own colour.
  float paperGrain = 0.f;
  // World space: the camera whose pointer rays hit this canvas; empty for the main camera.
  Ref<Camera> worldCamera;

  bool screenSpace() const { return renderMode == CanvasRenderMode::ScreenSpaceOverlay; }
  // Reference units to pixels on a screen of this size (1 for world space).
  float scaleFactorFor(Vec2 screen) const;

  // Lays out every rect below the canvas for the world's screen size and appends its UI nodes
  // in draw order to `out` when given. Nothing is laid out again while nothing the layout reads
  // has changed: the tree below the canvas, active and enabled flags, the rects, panel groups
  // and rows, the nodes' poses, the screen size and the canvas' own settings.
  void layout(std::vector<UIElement>* out = nullptr);
  // The UI nodes in draw order, as layout() leaves them.
  const std::vector<UIElement>& elements();

  // As of the last layout.
  float scaleFactor() const { return scale_; }
  Vec2 size() const { return size_; }  // canvas units
  Vec2 screenSize() const { return screen_; }
  // Screen space: canvas point to pixels and back.
  Vec2 canvasToScreen(Vec2 c) const { return screen_ * 0.5f + c * scale_; }
  Vec2 screenToCanvas(Vec2 px) const { return (px - screen_ * 0.5f) / scale_; }
  // World space: a point on the canvas plane; screen space: pixels with z 0.
  Vec3 canvasToWorld(Vec2 c) const;

  // False for a canvas nested in another canvas.
  bool isRoot() const;

  void attached() override;
  void detached() override;

 private:
  friend struct CanvasLayout;
  // One UI node's layout inputs as the last layout left them.
  struct Watched {
    const Node* node = nullptr;
    const UIRect* rect = nullptr;
    const CanvasGroup* group = nullptr;
    const HorizontalLayout* row = nullptr;
    const ScaleToFit* fit = nullptr;
    uint64_t pose = 0;
    std::array<Vec2, 5> rectFields{};
    Vec3 groupFields{0.f};  // alpha, interactable, blocks ray casts
    Vec4 rowFields{0.f};    // padding left and right, spacing, fit width
    float fitField = 0.f;   // largest scale
  };
  // The last layout, kept while its inputs stand. A copy of a canvas starts without one.
  struct Cache {
    Cache() = default;
    Cache(const Cache&) {}
    Cache& operator=(const Cache&) {
      settled = false;
      elements.clear();
      watched.clear();
      spare.clear();
      return *this;
    }
    bool settled = false;  // a layout run again on the same inputs changed nothing
    uint64_t tree = 0;
    Vec2 screen{0.f}, reference{0.f};
    float match = 0.f;
    CanvasRenderMode mode = CanvasRenderMode::ScreenSpaceOverlay;
    std::vector<UIElement> elements;
    std::vector<Watched> watched;
    std::vector<Watched> spare;  // the next layout's, kept for its storage
  };
  bool sameSettings(const Cache& c, Vec2 screen) const;
  bool inputsAsLeft() const;  // all but `settled`
  bool cacheCurrent() const;
  void relayout();
  float scale_ = 1.f;
  Vec2 size_{0.f}, screen_{0.f};
  Cache cache_;
};

// The outermost canvas above or on a node, or null.
Canvas* rootCanvasOf(const Node* n);

class UIRect : public ComponentT<UIRect, UIPart> {
 public:
  UIRect() : ComponentT(Kind::Rect) {}
  // Fractions of the parent rect; min == max places by a point, min != max stretches.
  Vec2 anchorMin{0.5f}, anchorMax{0.5f};
  Vec2 pivot{0.5f};                 // fraction of this rect
  Vec2 anchoredPosition{0.f};       // pivot relative to the anchor point, parent units
  Vec2 sizeDelta{100.f};            // size beyond the anchors' span, own units

  void setAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // Results of the last layout of its canvas.
  bool laidOut() const { return static_cast<bool>(canvas_); }
  Canvas* canvas() const { return canvas_.get(); }
  Vec2 size() const { return size_; }              // own units
  Rect canvasRect() const { return canvasRect_; }  // canvas units
  Vec2 canvasUnit() const { return unit_; }        // canvas units per own unit
  Vec2 parentUnit() const { return parentUnit_; }  // canvas units per parent unit
  // Pixels, origin bottom-left; meaningful for screen-space canvases.
  Rect screenRect() const;
  // Bottom-left, bottom-right, top-right, top-left: world points on a world-space canvas,
  // pixels (z 0) on a screen-space one.
  std::array<Vec3, 4> worldCorners() const;
  bool containsCanvasPoint(Vec2 c) const { return canvasRect_.contains(c); }

 private:
  friend class Canvas;
  friend struct CanvasLayout;
  Ref<Canvas> canvas_;
  Vec2 size_{0.f};
  Rect canvasRect_{0, 0, 0, 0};
  Vec2 unit_{1.f}, parentUnit_{1.f};
};

// Panel group: fades and disables a whole subtree. Nested groups multiply alpha and AND the
// flags. A group at alpha 0 or not blocking ray casts lets the pointer through.
class CanvasGroup : public ComponentT<CanvasGroup, UIPart> {
 public:
  CanvasGroup() : ComponentT(Kind::Group) {}
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Children are drawn and hit only inside this rect (scroll viewports).
class RectMask : public ComponentT<RectMask, UIPart> {
 public:
  RectMask() : ComponentT(Kind::Mask) {}
};

// Places the active child rects in a row from the left edge, each at its own width, keeping
// their vertical anchors; optionally sizes this rect's width to the row.
class HorizontalLayout : public ComponentT<HorizontalLayout, UIPart> {
 public:
  HorizontalLayout() : ComponentT(Kind::Row) {}
  float paddingLeft = 0, paddingRight = 0, spacing = 0;
  bool fitWidth = true;
};

// Scales its node down, evenly and never above maxScale, so that its rect fits inside its
// parent's rect: a bar that is wider than a narrow screen leaves it shrinks rather than running
// under its neighbours. Layout writes the node's scale.
class ScaleToFit : public ComponentT<ScaleToFit, UIPart> {
 public:
  ScaleToFit() : ComponentT(Kind::Fit) {}
  float maxScale = 1.f;
};

}  // namespace eng

PAPER_ENUM(eng::CanvasRenderMode, "ScreenSpaceOverlay", "WorldSpace");
