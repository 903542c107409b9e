#pragma once
// A scene's look: fog, ambient light, clear colour and sky, copied into the world's
// RenderSettings when the component is enabled. Leaving the scene (destroying it) brings the
// defaults back, so the next scene does not inherit this one's fog.
#include <memory>

#include "engine/component.hpp"
#include "engine/render.hpp"
#include "engine/types.hpp"

namespace eng {

class SceneSettings : public BehaviourT<SceneSettings> {
 public:
  bool fog = false;
  Color fogColor{0.6f, 0.7f, 0.8f, 1.f};
  float fogStart = 10.f, fogEnd = 60.f;
  Color ambient{0.35f, 0.35f, 0.4f, 1.f};
  Color clearColor{0.2f, 0.25f, 0.3f, 1.f};
  // Procedural sky; null keeps the plain clear colour. Its "_Rotation" turns it (degrees).
  std::shared_ptr<Material> skybox;

  // Writes these settings into the world's RenderSettings.
  void apply();

  void onEnable() override { apply(); }
  void onDestroy() override;
};

}  // namespace eng
