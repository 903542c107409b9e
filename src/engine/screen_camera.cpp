#include "engine/screen_camera.hpp"

#include "engine/camera.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

namespace eng {

void ScreenCamera::fit() {
  World* w = world();
  Camera* c = node()->get<Camera>();
  if (!w || !c) return;
  // Screen-space canvases sit at the screen's centre, one world unit a pixel, facing -z.
  Vec2 s = w->screenSize;
  node()->setPositionAndRotation(Vec3(s.x * 0.5f, s.y * 0.5f, -distance), identityQuat());
  c->orthographic = true;
  c->orthographicSize = s.y * 0.5f;
  c->nearClip = 0.1f;
  c->farClip = distance * 2.f;
}

PAPER_REGISTER(ScreenCamera) { t.field("distance", &ScreenCamera::distance); }

}  // namespace eng
