// Mesh and camera definitions the renderer links against until the engine's own mesh.cpp and
// camera.cpp are in this tree. Every definition is weak: the real ones replace these at link
// time, and this file can then be deleted.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera.hpp"
#include "engine/mesh.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

// The attribute works function by function: a strong definition of one member replaces that member
// alone. The helpers in the unnamed namespaces have internal linkage and do not need it.
#define PAPER_INTERIM __attribute__((weak))

namespace eng {

// This only ever grows the box, so min and max must already describe something real;
// recalculateBounds seeds them with a vertex first.
PAPER_INTERIM void Bounds::encapsulate(const Vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}
PAPER_INTERIM void Bounds::encapsulate(const Bounds& b) {
  encapsulate(b.min);
  encapsulate(b.max);
}
PAPER_INTERIM bool Bounds::contains(const Vec3& p) const {
  return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
         p.z <= max.z;
}
// Boxes overlap when their ranges overlap on all three axes, and touching counts: for x ranges 0
// to 1 and 1 to 2, both 0 <= 2 and 1 >= 1 hold.
PAPER_INTERIM bool Bounds::intersects(const Bounds& b) const {
  return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y &&
         min.z <= b.max.z && max.z >= b.min.z;
}

PAPER_INTERIM void Mesh::recalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds{};
    return;
  }
  // Starting from a vertex rather than from zero keeps the origin out of the box when the mesh
  // lies away from it.
  bounds.min = bounds.max = vertices[0];
  for (const Vec3& v : vertices) bounds.encapsulate(v);
}

// Each vertex sums the normals of the triangles that use it. The cross product is as long as twice
// the triangle's area, so larger triangles weigh more. Vertices at the same position but with
// different indices are not blended, which is how the shapes below keep hard edges.
PAPER_INTERIM void Mesh::recalculateNormals() {
  normals.assign(vertices.size(), Vec3(0.f));
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    float l = glm::length(n);
    // Vertices that no triangle uses, or only triangles without area, have a sum near zero; they
    // get an up normal instead of a division by zero.
    n = l > 1e-12f ? n / l : Vec3(0, 1, 0);
  }
}

// Call this after editing a mesh: MeshCache::get uploads again when it sees a different version.
// Normals are not refreshed here.
PAPER_INTERIM void Mesh::changed() {
  recalculateBounds();
  ++version;
}

namespace {
// Front faces wind clockwise seen from outside: the normal is cross(b - a, c - a).
void addQuad(Mesh& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
  // Indices are offset by the current vertex count, so quads can be added one after another. The
  // first triangle's cross product is 4 * cross(v, u), so callers must choose u and v to make that
  // point along n.
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (Vec3 p : {c - u - v, c - u + v, c + u + v, c + u - v}) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
  }
  m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
// Makes every triangle face away from `inside(p)`.
template <class F>
void orientOutward(Mesh& m, F outward) {
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
         c = m.vertices[m.triangles[t + 2]];
    Vec3 n = glm::cross(b - a, c - a);
    // Swapping two corners reverses the winding. A triangle without area gives 0 and stays as it
    // is.
    if (glm::dot(n, outward((a + b + c) / 3.f)) < 0) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
  }
}
// The last step of every shape, since changed() measures the final vertices. Normals given one per
// vertex are kept, such as the flat ones of addQuad; otherwise they are computed.
std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  if (m->normals.size() != m->vertices.size()) m->recalculateNormals();
  m->changed();
  return m;
}
}  // namespace

PAPER_INTERIM std::shared_ptr<Mesh> Mesh::box(Vec3 size) {
  auto m = std::make_shared<Mesh>();
  // For size 2 on each axis h is 1, and the first face gets (-1,-1,-1), (-1,1,-1), (1,1,-1),
  // (1,-1,-1). The faces share no vertices, 24 in all.
  Vec3 h = size * 0.5f;
  Vec3 X(h.x, 0, 0), Y(0, h.y, 0), Z(0, 0, h.z);
  // For each face: u, v with cross(v, u) along the outward normal.
  addQuad(*m, -Z, X, Y, Vec3(0, 0, -1));
  addQuad(*m, Z, Y, X, Vec3(0, 0, 1));
  addQuad(*m, X, Z, Y, Vec3(1, 0, 0));
  addQuad(*m, -X, Y, Z, Vec3(-1, 0, 0));
  addQuad(*m, Y, X, Z, Vec3(0, 1, 0));
  addQuad(*m, -Y, Z, X, Vec3(0, -1, 0));
  return finish(m, "Box");
}

PAPER_INTERIM std::shared_ptr<Mesh> Mesh::plane(Vec2 size, int cells) {
  auto m = std::make_shared<Mesh>();
  cells = std::max(1, cells);
  Vec2 cs = size / static_cast<float>(cells);
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      // For size 10 and 2 cells, cs is 5 and the centres fall at -2.5 and 2.5. Each cell has its
      // own four vertices, and its uvs run from 0 to 1 again.
      Vec3 c(-size.x * 0.5f + cs.x * (i + 0.5f), 0, -size.y * 0.5f + cs.y * (j + 0.5f));
      addQuad(*m, c, Vec3(cs.x * 0.5f, 0, 0), Vec3(0, 0, cs.y * 0.5f), Vec3(0, 1, 0));
    }
  return finish(m, "Plane");
}

PAPER_INTERIM std::shared_ptr<Mesh> Mesh::quad(Vec2 size) {
  auto m = std::make_shared<Mesh>();
  addQuad(*m, Vec3(0), Vec3(size.x * 0.5f, 0, 0), Vec3(0, size.y * 0.5f, 0), Vec3(0, 0, -1));
  return finish(m, "Quad");
}

namespace {
// Rings of `sides` vertices at the given heights and radii, closed with caps where radius > 0.
std::shared_ptr<Mesh> lathe(const std::vector<std::pair<float, float>>& rings, int sides, bool caps) {
  auto m = std::make_shared<Mesh>();
  sides = std::max(3, sides);
  // A ring holds sides + 1 vertices: the last repeats the first one's position so that u can reach
  // 1 at the seam.
  auto ringStart = [&](size_t r) { return static_cast<uint32_t>(r * (sides + 1)); };
  for (auto [y, rad] : rings)
    for (int s = 0; s <= sides; ++s) {
      float a = 2.f * 3.14159265f * s / sides;
      m->vertices.emplace_back(std::cos(a) * rad, y, std::sin(a) * rad);
      m->uvs.emplace_back(static_cast<float>(s) / sides, 0.f);
    }
  for (size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < sides; ++s) {
      // a and b lie on ring r, c and d on the next. With 4 sides, r = 0 and s = 3 they are 3, 4, 8
      // and 9.
      uint32_t a = ringStart(r) + s, b = a + 1, c = ringStart(r + 1) + s, d = c + 1;
      m->triangles.insert(m->triangles.end(), {a, c, d, a, d, b});
    }
  // This runs before the caps are added: their normals point along y, and a horizontal direction
  // cannot tell up from down.
  orientOutward(*m, [](Vec3 p) { return Vec3(p.x, 0, p.z); });
  if (caps) {
    for (size_t r : {size_t(0), rings.size() - 1}) {
      auto [y, rad] = rings[r];
      if (rad <= 0) continue;
      auto centre = static_cast<uint32_t>(m->vertices.size());
      m->vertices.emplace_back(0, y, 0);
      m->uvs.emplace_back(0.5f, 0.5f);
      for (int s = 0; s <= sides; ++s) {
        // The rim is copied so that the cap gets a flat normal of its own instead of blending with
        // the side's.
        m->vertices.push_back(m->vertices[ringStart(r) + s]);
        m->uvs.emplace_back(0.f, 0.f);
      }
      size_t first = m->triangles.size();
      for (int s = 0; s < sides; ++s)
        m->triangles.insert(m->triangles.end(), {centre, centre + 1 + s, centre + 2 + s});
      // Ring 0 is taken as the bottom, so callers must list the rings from low to high.
      float up = r == 0 ? -1.f : 1.f;
      for (size_t t = first; t < m->triangles.size(); t += 3) {
        Vec3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]],
             c = m->vertices[m->triangles[t + 2]];
        if (glm::cross(b - a, c - a).y * up < 0) std::swap(m->triangles[t + 1], m->triangles[t + 2]);
      }
    }
  }
  return m;
}
}  // namespace

PAPER_INTERIM std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int sides) {
  auto m = lathe({{-height * 0.5f, radius}, {height * 0.5f, radius}}, sides, true);
  return finish(m, "Cylinder");
}

PAPER_INTERIM std::shared_ptr<Mesh> Mesh::cone(float radius, float height, int sides) {
  // The base sits at y = 0 and the tip at y = height, unlike the cylinder, which is centred on the
  // origin.
  auto m = lathe({{0.f, radius}, {height, 0.f}}, sides, true);
  return finish(m, "Cone");
}

PAPER_INTERIM std::shared_ptr<Mesh> Mesh::sphere(float radius, int rings, int sectors) {
  auto m = std::make_shared<Mesh>();
  rings = std::max(2, rings);
  sectors = std::max(3, sectors);
  for (int r = 0; r <= rings; ++r) {
    float phi = 3.14159265f * r / rings;
    for (int s = 0; s <= sectors; ++s) {
      float th = 2.f * 3.14159265f * s / sectors;
      // Rings run from the bottom pole, where phi is 0 and y is -1, to the top. The direction has
      // unit length, so it serves as the normal and, scaled, as the position.
      Vec3 n(std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th));
      m->vertices.push_back(n * radius);
      m->normals.push_back(n);
      m->uvs.emplace_back(static_cast<float>(s) / sectors, static_cast<float>(r) / rings);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sectors; ++s) {
      uint32_t a = r * (sectors + 1) + s, b = a + 1, c = a + sectors + 1, d = c + 1;
      // At a pole one edge of each cell shrinks to a point, so only the triangle with area is kept
      // there: 2 rings and 3 sectors give 3 + 3 = 6 triangles.
      if (r > 0) m->triangles.insert(m->triangles.end(), {a, c, b});
      if (r < rings - 1) m->triangles.insert(m->triangles.end(), {b, c, d});
    }
  orientOutward(*m, [](Vec3 p) { return p; });
  return finish(m, "Sphere");
}

// The lists are checked before they are moved into the mesh, so bad input throws instead of
// leaving indices outside the vertices. Colours may be empty; normals are computed in finish.
PAPER_INTERIM std::shared_ptr<Mesh> Mesh::fromLists(std::vector<Vec3> verts,
                                                    std::vector<uint32_t> tris,
                                                    std::vector<Color> colors) {
  if (tris.size() % 3 != 0)
    throw std::invalid_argument("triangle list has " + std::to_string(tris.size()) +
                                " indices, not a multiple of 3");
  for (size_t i = 0; i < tris.size(); ++i)
    if (tris[i] >= verts.size())
      throw std::invalid_argument("triangle index " + std::to_string(i) + " is " +
                                  std::to_string(tris[i]) + ", but there are only " +
                                  std::to_string(verts.size()) + " vertices");
  if (!colors.empty() && colors.size() != verts.size())
    throw std::invalid_argument("colour list has " + std::to_string(colors.size()) +
                                " entries for " + std::to_string(verts.size()) + " vertices");
  auto m = std::make_shared<Mesh>();
  m->vertices = std::move(verts);
  m->triangles = std::move(tris);
  m->colors = std::move(colors);
  return finish(m, "Mesh");
}

// --- camera ---

PAPER_INTERIM Rect Camera::pixelRect() const {
  // This size stands in while the camera has no node or world. A viewport of x 0.75, y 0.75, w
  // 0.25, h 0.25 then gives 960, 540, 320, 180.
  Vec2 s(1280.f, 720.f);
  if (node() && node()->world()) s = node()->world()->screenSize;
  return Rect{viewport.x * s.x, viewport.y * s.y, viewport.w * s.x, viewport.h * s.y};
}

PAPER_INTERIM float Camera::aspect() const {
  if (aspectOverride > 0) return aspectOverride;
  Rect r = pixelRect();
  return r.h > 0 ? r.w / r.h : 1.f;
}

// Left-handed, with depth from -1 to 1 as OpenGL clips it. orthographicSize is half the view's
// height: size 5 at aspect 2 spans -10 to 10 across and -5 to 5 up.
PAPER_INTERIM Mat4 Camera::projection() const {
  float a = aspect();
  if (orthographic)
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                           orthographicSize, nearClip, farClip);
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, a, nearClip, farClip);
}

PAPER_INTERIM Mat4 Camera::view() const {
  if (!node()) return Mat4(1.f);
  // Built from position and rotation alone, so no scale factor of the node enters the view.
  Mat4 m = glm::translate(Mat4(1.f), node()->position()) * glm::mat4_cast(node()->rotation());
  return glm::inverse(m);
}

// The first active and enabled camera in the order findWithTag gives; callers must expect null.
PAPER_INTERIM Camera* Camera::main(const World& w) {
  for (Node* n : w.findWithTag("MainCamera"))
    if (auto* c = n->get<Camera>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

}  // namespace eng
