#pragma once
// Small behaviours that content attaches to objects: a click sound for UI buttons, two vertex
// animations, and a camera that draws without fog.
#include <memory>
#include <optional>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/mesh.hpp"
#include "engine/render.hpp"

namespace game {

// Plays "set" whenever the button on its node is clicked.
class Knopka : public eng::BehaviourT<Knopka> {
 public:
  Knopka() = default;
  Knopka(const Knopka& o) : eng::BehaviourT<Knopka>(o) {}  // a copy listens to its own button
  void onEnable() override;
  void onDisable() override;

 private:
  int listener_ = -1;
};

// Turns its own mesh copy to face the main camera every frame.
class Billboard : public eng::BehaviourT<Billboard> {
 public:
  std::vector<eng::Vec3> originalVerts;
  std::vector<eng::Vec3> rotatedVerts;
  std::shared_ptr<eng::Mesh> mesh;
  void start() override;
  void update() override;

 private:
  // The turn the vertices were last placed at: a still camera leaves the mesh alone.
  std::optional<eng::Quat> placed_;
};

// Sways a mesh copy (plants, cloth); the sway grows with the height above the mesh origin.
class Deform : public eng::BehaviourT<Deform> {
 public:
  std::vector<eng::Vec3> originalVerts;
  std::vector<eng::Vec3> rotatedVerts;
  std::shared_ptr<eng::Mesh> mesh;
  float mod = 1;
  eng::Ref<eng::MeshRenderer> rend;
  float d = 0;
  void start() override;
  void update() override;
};

// On a camera: that camera draws without fog; the scene's fog setting stays as it was for the
// others. The renderer switches fog off just for this camera's pass and back after it.
class NoFog : public eng::BehaviourT<NoFog> {
 public:
  bool doWeHaveFogInScene = false;
  void start() override;
  void onEnable() override;
  void onDisable() override;
};

}  // namespace game
