/*
 * Turns a MeshVariant into shader source settings, compiles the mesh shader with them and keeps
 * the result under that variant. A draw asks with the variant it needs: a known one is a map
 * lookup, a new one is built on the spot with its instance block and uniform locations set up.
 * Failed builds are kept too, as null entries.
 */
#include "engine/gl/mesh_programs.hpp"

#include "engine/gl/mesh_cache.hpp"
#include "engine/gl/shaders.hpp"

namespace eng::gl {

// The returned pointer stays good for the life of this object, since entries are never erased and
// the map holds the programs by pointer.
MeshProgram* MeshPrograms::get(const MeshVariant& v, std::string& error) {
  auto it = built_.find(v);
  // A variant that failed before is found here as null, and `error` is left untouched, so the
  // caller logs nothing again.
  if (it != built_.end()) return it->second.get();
  auto p = std::make_unique<MeshProgram>();
  // Every switch is defined, as 0 or 1, and the light counts as numbers: two directional lights
  // give "#define DIR_LIGHTS 2". MAX_COPIES comes from the same constant that sizes the renderer's
  // block ranges.
  std::string defines = "#define TEXTURED " + std::to_string(v.textured ? 1 : 0) +
                        "\n#define LIT " + std::to_string(v.lit ? 1 : 0) +
                        "\n#define FOG " + std::to_string(v.fog ? 1 : 0) +
                        "\n#define TWO_SIDED " + std::to_string(v.twoSided ? 1 : 0) +
                        "\n#define VERTEX_COLORS " + std::to_string(v.vertexColors ? 1 : 0) +
                        "\n#define VERTEX_LIGHT " + std::to_string(v.vertexLight ? 1 : 0) +
                        "\n#define SMOOTH_LIGHT " + std::to_string(v.smoothLight ? 1 : 0) +
                        "\n#define FOGGED " + std::to_string(v.fogged ? 1 : 0) +
                        "\n#define EMISSIVE " + std::to_string(v.emissive ? 1 : 0) +
                        "\n#define SHADOW " + std::to_string(v.shadow) +
                        "\n#define WAVES " + std::to_string(v.waves ? 1 : 0) +
                        "\n#define GRAIN " + std::to_string(v.grain ? 1 : 0) +
                        "\n#define DIR_LIGHTS " + std::to_string(v.dirLights) +
                        "\n#define POINT_LIGHTS " + std::to_string(v.pointLights) +
                        "\n#define MAX_COPIES " + std::to_string(kMaxCopies) + "\n";
  if (!p->program.build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error,
                        defines + shaders::kPaperGrain + shaders::kMeshCommon)) {
    error += " (with " + defines + ")";
    built_.emplace(v, nullptr);
    return nullptr;
  }
  p->vertexLight = v.vertexLight;
  Program& g = p->program;
  GLuint block = glGetUniformBlockIndex(g.id(), "Instances");
  // The binding point is set from here because neither GLSL 3.30 core nor ES 3.00 can state it in
  // the shader.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(g.id(), block, kInstanceBlockBinding);
  // Names a build does not use come back as -1, which glUniform* ignores.
  p->u = {g.loc("u_viewProj"),      g.loc("u_color"),         g.loc("u_tex"),
          g.loc("u_fogColor"),      g.loc("u_fogRange"),      g.loc("u_fogPlane"),
          g.loc("u_ambient"),       g.loc("u_dirDir"),        g.loc("u_dirColor"),
          g.loc("u_pointPosRange"), g.loc("u_pointColor"),  g.loc("u_emission"),
          g.loc("u_shadowMatrix"),  g.loc("u_shadowMap"),   g.loc("u_shadowTexel"),
          g.loc("u_waves"),         g.loc("u_wavePhase"),    g.loc("u_grain")};
  return built_.emplace(v, std::move(p)).first->second.get();
}

}  // namespace eng::gl
