#pragma once
// What the renderer draws: mesh renderers with materials, lights and the scene's render settings
// (fog, ambient light, sky). Data only; the GL backend reads it.
#include <map>
#include <memory>
#include <string>

#include "engine/component.hpp"
#include "engine/mesh.hpp"

namespace eng {

struct Material {
  std::string name = "Default";
  Color color{1.f};
  Color emission{0.f, 0.f, 0.f, 1.f};  // added after lighting: lamps, glowing windows
  bool transparent = false;   // blended after opaque geometry, no depth write
  bool unlit = false;         // ignores lights (beams, overlays, sky)
  bool doubleSided = false;
  std::string texture;        // resource path of a sprite, or empty
  std::map<std::string, float> floats;  // shader parameters by name, e.g. "_Rotation"
  float getFloat(const std::string& n, float def = 0.f) const;
  void setFloat(const std::string& n, float v) { floats[n] = v; }
};

class MeshFilter : public ComponentT<MeshFilter> {
 public:
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public ComponentT<MeshRenderer> {
 public:
  MeshRenderer() = default;
  // A copy shares the material until it writes to it, like any other renderer.
  MeshRenderer(const MeshRenderer& o);
  // Shared until written: material() gives this renderer its own copy first (again after
  // sharedMaterial is replaced).
  std::shared_ptr<Material> sharedMaterial = std::make_shared<Material>();
  Material& material();
  bool visible = true;  // false: culled this frame (set by the renderer)
  bool castShadows = true;  // into the sun's shadow (transparent and unlit materials never do)
  // The MeshFilter mesh's bounds in world space; a point at the node without a mesh.
  Bounds worldBounds() const;
 private:
  const Material* ownMaterial_ = nullptr;  // the copy material() made, while still in use
};

class Light : public ComponentT<Light> {
 public:
  enum class Kind { Directional, Point };
  Kind kind = Kind::Directional;
  Color color{1.f};
  float intensity = 1.f;
  float range = 10.f;
};

// The player's choice of the sun's shadows, 0 off, 1 low, 2 high (a service): the settings
// menu writes it, the platform hands it to the renderer when `changes` moves. Kept in the
// preferences as "shadows".
struct ShadowPreference {
  explicit ShadowPreference(class World&) {}
  static constexpr const char* kPrefKey = "shadows";
  int quality = 2;
  int changes = 0;
};

// One per world (a service): fog, ambient light and the sky.
struct RenderSettings {
  explicit RenderSettings(class World&) {}
  bool fog = false;
  Color fogColor{0.6f, 0.7f, 0.8f, 1.f};
  float fogStart = 10.f, fogEnd = 60.f;
  Color ambient{0.35f, 0.35f, 0.4f, 1.f};
  // Procedural sky; its "_Rotation" float turns it around y (degrees).
  std::shared_ptr<Material> skybox;
  Color clearColor{0.2f, 0.25f, 0.3f, 1.f};
};

}  // namespace eng
