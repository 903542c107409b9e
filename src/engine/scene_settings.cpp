/*
 * Copies a scene's look into the world's RenderSettings service and resets it on destruction.
 * Values are copied, so a field changed later has no effect until apply() runs again; the sky
 * alone is shared by pointer.
 */
#include "engine/scene_settings.hpp"

#include "engine/mesh_codec.hpp"
#include "engine/world.hpp"

namespace eng {

void SceneSettings::apply() {
  World* w = world();
  if (!w) return;
  auto& rs = w->ensureService<RenderSettings>();
  rs.fog = fog;
  rs.fogColor = fogColor;
  rs.fogStart = fogStart;
  rs.fogEnd = fogEnd;
  rs.ambient = ambient;
  rs.clearColor = clearColor;
  // The sky is shared, so turning it at run time ("_Rotation") shows at once.
  rs.skybox = skybox;
}

void SceneSettings::onDestroy() {
  World* w = world();
  if (!w) return;
  auto* rs = w->service<RenderSettings>();
  // A different sky means something else has set the service since, and that must stay.
  if (rs && rs->skybox == skybox) *rs = RenderSettings(*w);
}

}  // namespace eng

PAPER_REGISTER_AS(eng::SceneSettings, "SceneSettings") {
  using eng::SceneSettings;
  t.field("fog", &SceneSettings::fog)
      .field("fogColor", &SceneSettings::fogColor)
      .field("fogStart", &SceneSettings::fogStart)
      .field("fogEnd", &SceneSettings::fogEnd)
      .field("ambient", &SceneSettings::ambient)
      .field("clearColor", &SceneSettings::clearColor)
      .field("skybox", &SceneSettings::skybox);
}
