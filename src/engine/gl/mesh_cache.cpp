#include "engine/gl/mesh_cache.hpp"

#include <algorithm>
#include <bit>
#include <vector>

namespace eng::gl {

namespace {
struct Vertex {
  float pos[3];
  float normal[3];
  float color[4];
  float uv[2];
  float copy;  // which copy of the mesh, so which entry of the instance block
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

const GpuMesh& MeshCache::get(const std::shared_ptr<Mesh>& mesh, int instances) {
  GpuMesh& g = meshes_[mesh.get()];
  // The same address can come back for a new mesh after the old one died.
  bool stale = g.source.lock() != mesh;
  size_t per = std::max<size_t>(mesh->vertices.size(), 1);
  int most = static_cast<int>(std::clamp<size_t>(kCopyVertices / per, 1, kMaxCopies));
  int want = std::min(most, static_cast<int>(std::bit_ceil(
                                static_cast<unsigned>(std::max(instances, 1)))));
  if (!g.vao || stale || g.version != mesh->version) {
    g.source = mesh;
    upload(g, *mesh, std::max(want, stale || !g.vao ? 1 : std::min(g.copies, most)));
  } else if (g.copies < want) {
    upload(g, *mesh, want);
  }
  return g;
}

void MeshCache::upload(GpuMesh& g, const Mesh& m, int copies) {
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
    attr(4, 1, offsetof(Vertex, copy));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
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
  size_t nv = m.vertices.size();
  std::vector<Vertex> v(nv * static_cast<size_t>(copies));
  g.colored = false;
  for (size_t i = 0; i < nv; ++i) {
    const Vec3& p = m.vertices[i];
    const Vec3& n = (*normals)[i];
    Color c = i < m.colors.size() ? m.colors[i] : Color(1.f);
    if (c != Color(1.f)) g.colored = true;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.f);
    v[i] = Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}, {uv.x, uv.y}, 0.f};
  }
  // Indices past the vertex list would read outside the buffer: drop such triangles. The
  // gentle ones (corner normals within 15 degrees: their light blended from the corners is
  // within about 1 % of light worked out per pixel) go first, so that a build lighting them
  // at the vertices can draw them; the rest are lit per pixel.
  constexpr float kGentle = 0.966f;
  std::vector<uint32_t> gentle, sharp;
  g.faceted = true;
  auto same = [&](uint32_t i, uint32_t j) {
    return glm::length((*normals)[i] - (*normals)[j]) <= 1e-5f;
  };
  auto near = [&](uint32_t i, uint32_t j) {
    const Vec3 &a = (*normals)[i], &b = (*normals)[j];
    return glm::dot(a, b) >= kGentle * glm::length(a) * glm::length(b);
  };
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
    if (a >= nv || b >= nv || c >= nv) continue;
    if (!same(a, b) || !same(a, c)) g.faceted = false;
    std::vector<uint32_t>& to = near(a, b) && near(b, c) && near(a, c) ? gentle : sharp;
    to.insert(to.end(), {a, b, c});
  }
  size_t ng = gentle.size(), ns = sharp.size();
  // Each part holds its copies in order, the gentle part first: n copies draw the first n of
  // each.
  std::vector<uint32_t> idx;
  idx.reserve((ng + ns) * static_cast<size_t>(copies));
  for (const std::vector<uint32_t>* from : {&gentle, &sharp})
    for (int k = 0; k < copies; ++k) {
      auto base = static_cast<uint32_t>(nv * static_cast<size_t>(k));
      for (uint32_t i : *from) idx.push_back(i + base);
    }
  for (int k = 1; k < copies; ++k) {
    size_t base = nv * static_cast<size_t>(k);
    for (size_t i = 0; i < nv; ++i) {
      v[base + i] = v[i];
      v[base + i].copy = static_cast<float>(k);
    }
  }
  size_t ni = ng + ns;
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
               idx.data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(ni);
  g.gentleCount = static_cast<GLsizei>(ng);
  g.copies = copies;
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

}  // namespace eng::gl
