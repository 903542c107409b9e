#pragma once
// Cameras: perspective or orthographic projection, clip planes, a viewport in 0..1 of the
// screen, layers it draws, and conversions between screen pixels and rays.
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace eng {

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};  // unit length
  Vec3 at(float d) const { return origin + direction * d; }
};

struct Rect {
  float x = 0, y = 0, w = 1, h = 1;
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
};

class Camera : public ComponentT<Camera, Behaviour> {
 public:
  bool orthographic = false;
  float fieldOfView = 60.f;      // vertical, degrees
  float orthographicSize = 5.f;  // half the vertical extent
  float nearClip = 0.3f, farClip = 1000.f;
  Rect viewport;                 // normalised, origin bottom-left
  float depth = 0;               // drawn in increasing depth order
  uint32_t cullingMask = 0xffffffffu;  // layers drawn and hit by its rays
  bool clearDepthOnly = false;   // overlay camera: keeps the colour of those drawn before
  bool fog = true;               // false: this camera draws without fog
  bool antiAliasing = false;
  // <= 0: from the viewport in pixels; set a positive value to force an aspect.
  float aspectOverride = -1.f;

  float aspect() const;
  Rect pixelRect() const;  // viewport in screen pixels
  Mat4 projection() const;
  Mat4 view() const;
  // Screen pixels (origin bottom-left) to a world ray from the near plane.
  Ray screenPointToRay(Vec2 px) const;
  Ray viewportPointToRay(Vec2 v) const;
  // World point to screen pixels; z is the distance along the camera's forward.
  Vec3 worldToScreenPoint(const Vec3& p) const;
  Vec3 worldToViewportPoint(const Vec3& p) const;
  Vec2 screenToViewport(Vec2 px) const;

  // The first active, enabled camera on a node tagged "MainCamera", else null.
  static Camera* main(const World& w);

  void attached() override;
  void detached() override;
};

// A world service: the world's cameras in the order they joined it.
struct CameraIndex {
  explicit CameraIndex(World&) {}
  std::vector<Camera*> cameras;
};

}  // namespace eng
