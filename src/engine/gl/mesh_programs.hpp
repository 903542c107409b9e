#pragma once
// The mesh shader built once per combination of what a draw uses: texture, lighting, fog, two
// sides and the number of each kind of light. Builds are made on first use and kept.
#include <map>
#include <memory>
#include <string>

#include "engine/gl/program.hpp"

namespace eng::gl {

// Where the mesh builds read their instance block from.
constexpr GLuint kInstanceBlockBinding = 0;
// The texture unit of the shadow map (unit 0 is the material's picture).
constexpr GLint kShadowUnit = 1;

struct MeshVariant {
  bool textured = false;
  bool lit = true;
  bool fog = false;
  bool twoSided = false;
  bool vertexColors = false;
  bool vertexLight = false;  // lit at the vertices, each triangle's light unblended
  bool smoothLight = false;  // lit at the vertices, the light blended across the triangle
  bool fogged = false;       // wholly past the fog's end: the fog colour alone
  bool emissive = false;     // adds the material's own light
  int shadow = 0;            // the sun's shadow: 0 none, 1 one filtered read, 2 four
  bool waves = false;        // a sea: the surface rises and falls with game time
  bool grain = false;        // paper grain
  int dirLights = 0;
  int pointLights = 0;
  auto operator<=>(const MeshVariant&) const = default;
};

struct MeshProgram {
  Program program;
  struct {
    GLint viewProj, color, tex, fogColor, fogRange, fogPlane, ambient, dirDir, dirColor,
        pointPosRange, pointColor, emission, shadowMatrix, shadowMap, shadowTexel, waves, wavePhase, grain;
  } u{};
  // Which camera pass last set this build's per-camera uniforms.
  unsigned cameraPass = 0;
  bool vertexLight = false;
};

class MeshPrograms {
 public:
  // The build for `v`, made now if it is new; null with the driver's message when it cannot be
  // built (the message is given once per variant; later calls return null quietly).
  MeshProgram* get(const MeshVariant& v, std::string& error);

 private:
  std::map<MeshVariant, std::unique_ptr<MeshProgram>> built_;
};

}  // namespace eng::gl
