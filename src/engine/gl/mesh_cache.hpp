#pragma once
// Meshes on the GPU: uploaded on first use, uploaded again when Mesh::version changes, freed
// once the mesh itself is gone.
//
// A mesh drawn many times at once is held as several copies of itself in one buffer, each
// vertex tagged with its copy's number (attribute 4), so that one plain draw places many
// instances: the shader reads copy k's model matrix from entry k of its instance block. A
// software driver runs its whole vertex pipeline once per instance of an instanced draw,
// which for small meshes costs far more than their vertices.
#include "engine/gl/gl_api.hpp"

#include <memory>
#include <unordered_map>

#include "engine/mesh.hpp"

namespace eng::gl {

// Instances one draw can place: the size of the mesh shader's instance block.
constexpr int kMaxCopies = 256;
// A mesh is copied only while all its copies stay within this many vertices: past that its
// vertices cost more than a draw does anyway.
constexpr size_t kCopyVertices = 16384;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;  // of one copy
  // Of those, the gentle triangles' (see `part`), which come first.
  GLsizei gentleCount = 0;
  int copies = 0;
  bool colored = false;  // some vertex colour is not white
  // Each triangle's corners share one normal: light from afar is the same all over a face.
  bool faceted = false;
  uint64_t version = 0;
  std::weak_ptr<Mesh> source;

  // The indices of n copies' gentle triangles (part 0: corner normals within a few degrees of
  // each other) or of the others (part 1): first index and count. Each part holds its copies
  // in order, so n copies draw the first n of each.
  struct Range {
    GLsizei first, count;
  };
  Range part(int which, int n) const {
    GLsizei per = which == 0 ? gentleCount : indexCount - gentleCount;
    return Range{which == 0 ? 0 : gentleCount * copies, per * n};
  }
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // Up-to-date buffers for the mesh, with enough copies for `instances` in one draw where
  // the limits above allow (at least one). Copies grow by doubling and never shrink.
  const GpuMesh& get(const std::shared_ptr<Mesh>& mesh, int instances = 1);
  // Frees buffers of meshes that no longer exist.
  void collect();
  size_t size() const { return meshes_.size(); }
  uint64_t uploads() const { return uploads_; }

 private:
  void upload(GpuMesh& g, const Mesh& m, int copies);
  static void release(GpuMesh& g);
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  uint64_t uploads_ = 0;
};

// One entry of the mesh shader's instance block (std140: three vec4).
struct InstanceData {
  float rows[12];  // the model matrix's three affine rows; normals are worked out from them
};

}  // namespace eng::gl
