#include "engine/gl/mesh_cache.hpp"

#include <vector>

namespace eng::gl {

namespace {
struct Vertex {
  float pos[3];
  float normal[3];
  float color[4];
  float uv[2];
};
}  // namespace

MeshCache::~MeshCache() {
  for (auto& [k, g] : meshes_) release(g);
}

void MeshCache::release(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ibo) glDeleteBuffers(1, &g.ibo);
  g.vao = g.vbo = g.ibo = 0;
}

const GpuMesh& MeshCache::get(const std::shared_ptr<Mesh>& mesh, GLuint instanceBuffer) {
  GpuMesh& g = meshes_[mesh.get()];
  // The same address can come back for a new mesh after the old one died.
  bool stale = g.source.lock() != mesh;
  if (!g.vao || stale || g.version != mesh->version) {
    g.source = mesh;
    upload(g, *mesh, instanceBuffer);
  }
  return g;
}

void MeshCache::upload(GpuMesh& g, const Mesh& m, GLuint instanceBuffer) {
  ++uploads_;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    auto attr = [](GLuint loc, int n, size_t off) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<const void*>(off));
    };
    attr(0, 3, offsetof(Vertex, pos));
    attr(1, 3, offsetof(Vertex, normal));
    attr(2, 4, offsetof(Vertex, color));
    attr(3, 2, offsetof(Vertex, uv));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint l = 4; l <= 6; ++l) {
      glEnableVertexAttribArray(l);
      glVertexAttribDivisor(l, 1);
    }
    setInstanceAttributes(0);
  } else {
    glBindVertexArray(g.vao);
  }

  // Normals are worked out here when the mesh has none, without touching the mesh.
  const std::vector<Vec3>* normals = &m.normals;
  Mesh withNormals;
  if (m.normals.size() != m.vertices.size()) {
    withNormals.vertices = m.vertices;
    withNormals.triangles = m.triangles;
    withNormals.recalculateNormals();
    normals = &withNormals.normals;
  }
  std::vector<Vertex> v(m.vertices.size());
  g.colored = false;
  g.flat = !v.empty();
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec3& p = m.vertices[i];
    const Vec3& n = (*normals)[i];
    Color c = i < m.colors.size() ? m.colors[i] : Color(1.f);
    if (c != Color(1.f)) g.colored = true;
    if (glm::length(n - (*normals)[0]) > 1e-5f) g.flat = false;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.f);
    v[i] = Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}, {uv.x, uv.y}};
  }
  // Indices past the vertex list would read outside the buffer: drop such triangles.
  std::vector<uint32_t> idx;
  idx.reserve(m.triangles.size());
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
    if (a < v.size() && b < v.size() && c < v.size()) idx.insert(idx.end(), {a, b, c});
  }
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
               idx.data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(idx.size());
  g.version = m.version;
  glBindVertexArray(0);
}

void MeshCache::collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void setInstanceAttributes(size_t firstInstance) {
  size_t base = firstInstance * sizeof(InstanceData);
  for (GLuint i = 0; i < 3; ++i)
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, rows) +
                                                        i * 4 * sizeof(float)));
}

}  // namespace eng::gl
