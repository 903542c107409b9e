#pragma once
// Meshes on the GPU: uploaded on first use, uploaded again when Mesh::version changes, freed
// once the mesh itself is gone.
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "engine/mesh.hpp"

namespace eng::gl {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  bool colored = false;  // some vertex colour is not white
  bool flat = false;     // every normal the same: light from afar is the same all over it
  uint64_t version = 0;
  std::weak_ptr<Mesh> source;
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // Up-to-date buffers for the mesh; its VAO has the instance attributes (4..6) enabled and
  // reads them from `instanceBuffer`.
  const GpuMesh& get(const std::shared_ptr<Mesh>& mesh, GLuint instanceBuffer);
  // Frees buffers of meshes that no longer exist.
  void collect();
  size_t size() const { return meshes_.size(); }
  uint64_t uploads() const { return uploads_; }

 private:
  void upload(GpuMesh& g, const Mesh& m, GLuint instanceBuffer);
  static void release(GpuMesh& g);
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  uint64_t uploads_ = 0;
};

// Per-instance data as the mesh shader reads it (locations 4..6).
struct InstanceData {
  float rows[12];  // the model matrix's three affine rows; normals are worked out from them
};
// Points the instance attributes of the bound VAO at `firstInstance` in the bound buffer.
void setInstanceAttributes(size_t firstInstance);

}  // namespace eng::gl
