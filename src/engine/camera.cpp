#include "engine/camera.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera_codec.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

namespace eng {
namespace {

// Screen size when the camera is not in a world (tools, tests on detached trees).
const Vec2 kDetachedScreen{1280.f, 720.f};

// Half extents of the view at distance 1 (perspective) or of the view box (orthographic).
Vec2 halfExtents(const Camera& c) {
  float a = c.aspect();
  if (c.orthographic) return {c.orthographicSize * a, c.orthographicSize};
  float t = std::tan(c.fieldOfView * 0.5f * kDeg2Rad);
  return {t * a, t};
}

}  // namespace

Rect Camera::pixelRect() const {
  Vec2 s = world() ? world()->screenSize : kDetachedScreen;
  // The part of the viewport that lies on the screen.
  float x0 = clampf(viewport.x, 0.f, 1.f), y0 = clampf(viewport.y, 0.f, 1.f);
  float x1 = clampf(viewport.x + viewport.w, 0.f, 1.f), y1 = clampf(viewport.y + viewport.h, 0.f, 1.f);
  return Rect{x0 * s.x, y0 * s.y, std::max(x1 - x0, 0.f) * s.x, std::max(y1 - y0, 0.f) * s.y};
}

float Camera::aspect() const {
  if (aspectOverride > 0.f) return aspectOverride;
  Rect r = pixelRect();
  return r.w > 0.f && r.h > 0.f ? r.w / r.h : 1.f;
}

Mat4 Camera::projection() const {
  float a = aspect();
  // View space looks down +z; these map it to OpenGL clip space (depth -1..1, w = z).
  if (orthographic) {
    float h = orthographicSize;
    return glm::orthoLH_NO(-h * a, h * a, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, a, nearClip, farClip);
}

Mat4 Camera::view() const {
  if (!node_) return Mat4(1.f);
  // Position and rotation only: a scaled camera node does not warp the picture.
  Mat4 m = glm::mat4_cast(node_->rotation());
  m[3] = Vec4(node_->position(), 1.f);
  return glm::inverse(m);
}

Vec2 Camera::screenToViewport(Vec2 px) const {
  Rect r = pixelRect();
  return {r.w > 0.f ? (px.x - r.x) / r.w : 0.f, r.h > 0.f ? (px.y - r.y) / r.h : 0.f};
}

Ray Camera::viewportPointToRay(Vec2 v) const {
  Vec3 pos = node_ ? node_->position() : Vec3(0.f);
  Quat rot = node_ ? node_->rotation() : identityQuat();
  Vec2 e = halfExtents(*this);
  Vec2 ndc = v * 2.f - 1.f;
  Ray ray;
  if (orthographic) {
    ray.origin = pos + rot * Vec3(ndc.x * e.x, ndc.y * e.y, nearClip);
    ray.direction = rot * Vec3(0, 0, 1);
  } else {
    Vec3 d(ndc.x * e.x, ndc.y * e.y, 1.f);
    ray.origin = pos + rot * (d * nearClip);
    ray.direction = glm::normalize(rot * d);
  }
  return ray;
}

Ray Camera::screenPointToRay(Vec2 px) const { return viewportPointToRay(screenToViewport(px)); }

Vec3 Camera::worldToViewportPoint(const Vec3& p) const {
  Vec3 pos = node_ ? node_->position() : Vec3(0.f);
  Quat rot = node_ ? node_->rotation() : identityQuat();
  Vec3 q = glm::inverse(rot) * (p - pos);
  Vec2 e = halfExtents(*this);
  if (!orthographic) {
    // A point in the camera's plane has no projection; keep it finite and far out.
    float z = std::abs(q.z) < 1e-6f ? (q.z < 0.f ? -1e-6f : 1e-6f) : q.z;
    e *= z;
  }
  // A zero-sized view (size or field of view 0) puts everything on its centre line.
  Vec2 ndc(e.x != 0.f ? q.x / e.x : 0.f, e.y != 0.f ? q.y / e.y : 0.f);
  return {(ndc.x + 1.f) * 0.5f, (ndc.y + 1.f) * 0.5f, q.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& p) const {
  Vec3 v = worldToViewportPoint(p);
  Rect r = pixelRect();
  return {r.x + v.x * r.w, r.y + v.y * r.h, v.z};
}

void Camera::attached() { world()->ensureService<CameraIndex>().cameras.push_back(this); }

void Camera::detached() {
  if (auto* idx = world() ? world()->service<CameraIndex>() : nullptr)
    std::erase(idx->cameras, this);
}

Camera* Camera::main(const World& w) {
  if (auto* idx = w.service<CameraIndex>())
    for (Camera* c : idx->cameras)
      if (c->node()->tag == "MainCamera" && c->isActiveAndEnabled()) return c;
  return nullptr;
}

}  // namespace eng

PAPER_REGISTER_AS(eng::Camera, "Camera") {
  using eng::Camera;
  t.field("orthographic", &Camera::orthographic)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("viewport", &Camera::viewport)
      .field("depth", &Camera::depth)
      .field("cullingMask", &Camera::cullingMask)
      .field("clearDepthOnly", &Camera::clearDepthOnly)
      .field("fog", &Camera::fog)
      .field("antiAliasing", &Camera::antiAliasing)
      .field("aspectOverride", &Camera::aspectOverride);
}
