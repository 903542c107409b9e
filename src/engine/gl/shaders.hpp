#pragma once
// Shader sources (GLSL 3.30 core / GLSL ES 3.00 subset; the version line is added at build).
namespace eng::gl::shaders {

// Meshes: vertex colour x material colour (x texture), ambient + directional + point lights, linear fog.
// Each instance's model matrix comes in as its three affine rows (attribute locations 4..6).
// kMeshCommon (light and fog) goes before either stage.
extern const char* const kMeshCommon;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Paper grain, `float paperGrain(vec2 p, float strength)`: a shade factor about 1 from value
// noise, fine fibres over a coarser cloud, one fibre cell a unit of p. For the mesh shader's
// GRAIN build and the UI's panels.
extern const char* const kPaperGrain;
// The shadow casters' depth pass: instanced positions only.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// A full-screen triangle, its corners' NDC in v_ndc.
extern const char* const kFullscreenVertex;
// Procedural sky on a full-screen triangle: gradient, soft clouds (baked into a cube map with
// BAKE 1), sun (BAKE 0, drawn from the cube map).
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Fast approximate anti-aliasing over a copy of the camera's viewport.
extern const char* const kFxaaFragment;

inline constexpr int kMaxDirLights = 4;
inline constexpr int kMaxPointLights = 4;

}  // namespace eng::gl::shaders
