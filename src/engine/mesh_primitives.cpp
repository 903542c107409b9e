// Primitive meshes. Every triangle (a, b, c) is wound so that cross(b - a, c - a) points out of
// the solid (clockwise seen from outside in this left-handed world).
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/mesh.hpp"

namespace eng {
namespace {

constexpr float kTau = 6.28318530717958647692f;

uint32_t idx(const Mesh& m) { return static_cast<uint32_t>(m.vertices.size()); }

void vertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
}

void tri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

// A flat rectangle centred on c with half axes u and v; n = cross(u, v) direction, given so
// that a flat box still gets its normals.
void face(Mesh& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
  uint32_t b = idx(m);
  vertex(m, c - u - v, n, {0, 0});
  vertex(m, c + u - v, n, {1, 0});
  vertex(m, c + u + v, n, {1, 1});
  vertex(m, c - u + v, n, {0, 1});
  tri(m, b, b + 1, b + 2);
  tri(m, b, b + 2, b + 3);
}

std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  m->changed();
  return m;
}

Vec3 around(float angle, float r, float y) { return {r * std::cos(angle), y, r * std::sin(angle)}; }

// A disc of `sides` segments at height y facing +y (up) or -y.
void disc(Mesh& m, float r, float y, int sides, bool up) {
  Vec3 n(0, up ? 1.f : -1.f, 0);
  uint32_t c = idx(m);
  vertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  for (int i = 0; i <= sides; ++i) {
    float a = kTau * static_cast<float>(i) / static_cast<float>(sides);
    vertex(m, around(a, r, y), n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (uint32_t i = 0; i < static_cast<uint32_t>(sides); ++i) {
    if (up)
      tri(m, c, c + 2 + i, c + 1 + i);
    else
      tri(m, c, c + 1 + i, c + 2 + i);
  }
}

// Stand-ins with about four fifths of the segments of the one before, down to `least`.
// make(segments) builds one; error(segments) is how far it strays from the true shape.
template <class Make, class Error>
void addLods(Mesh& m, int segments, int least, Make make, Error error) {
  for (int s = segments; s > least;) {
    s = std::max(least, s * 4 / 5);
    m.lods.push_back(Mesh::Lod{make(s), error(s)});
  }
}

constexpr int kLeastSides = 4;

std::shared_ptr<Mesh> cylinderMesh(float radius, float height, int s) {
  auto m = std::make_shared<Mesh>();
  float h = height * 0.5f;
  uint32_t b = idx(*m);
  for (int i = 0; i <= s; ++i) {
    float f = static_cast<float>(i) / static_cast<float>(s);
    float a = kTau * f;
    Vec3 n = around(a, 1.f, 0.f);
    vertex(*m, around(a, radius, -h), n, {f, 0});
    vertex(*m, around(a, radius, h), n, {f, 1});
  }
  for (uint32_t i = 0; i < static_cast<uint32_t>(s); ++i) {
    uint32_t b0 = b + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    tri(*m, b0, t0, t1);
    tri(*m, b0, t1, b1);
  }
  disc(*m, radius, h, s, true);
  disc(*m, radius, -h, s, false);
  return finish(m, "Cylinder");
}

std::shared_ptr<Mesh> coneMesh(float radius, float height, int s) {
  auto m = std::make_shared<Mesh>();
  float h = height * 0.5f;
  float slope = std::atan2(radius, height);  // tilt of the side normal towards +y
  auto sideNormal = [&](float a) {
    return Vec3(std::cos(a) * std::cos(slope), std::sin(slope), std::sin(a) * std::cos(slope));
  };
  uint32_t b = idx(*m);
  for (int i = 0; i <= s; ++i) {
    float f = static_cast<float>(i) / static_cast<float>(s);
    float a = kTau * f;
    vertex(*m, around(a, radius, -h), sideNormal(a), {f, 0});
    // One apex per segment so each keeps its own normal.
    float mid = kTau * (static_cast<float>(i) + 0.5f) / static_cast<float>(s);
    vertex(*m, {0, h, 0}, sideNormal(mid), {f, 1});
  }
  for (uint32_t i = 0; i < static_cast<uint32_t>(s); ++i) tri(*m, b + 2 * i, b + 2 * i + 1, b + 2 * i + 2);
  disc(*m, radius, -h, s, false);
  return finish(m, "Cone");
}

std::shared_ptr<Mesh> sphereMesh(float radius, int nr, int ns) {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i <= nr; ++i) {
    float v = static_cast<float>(i) / static_cast<float>(nr);
    float phi = v * kTau * 0.5f;  // 0 at the top
    for (int j = 0; j <= ns; ++j) {
      float u = static_cast<float>(j) / static_cast<float>(ns);
      Vec3 n = around(u * kTau, std::sin(phi), std::cos(phi));
      vertex(*m, n * radius, n, {u, 1.f - v});
    }
  }
  auto at = [ns](int i, int j) { return static_cast<uint32_t>(i * (ns + 1) + j); };
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < ns; ++j) {
      uint32_t lo0 = at(i + 1, j), up0 = at(i, j), up1 = at(i, j + 1), lo1 = at(i + 1, j + 1);
      if (i > 0) tri(*m, lo0, up0, up1);        // the top ring's upper edge is the pole
      if (i + 1 < nr) tri(*m, lo0, up1, lo1);   // the bottom ring's lower edge likewise
    }
  return finish(m, "Sphere");
}

// A polygon of n sides inside a circle of radius r: its edges' midpoints are the furthest in.
float chordGap(float r, int n) { return r * (1.f - std::cos(kTau * 0.5f / static_cast<float>(n))); }

}  // namespace

std::shared_ptr<Mesh> Mesh::box(Vec3 size) {
  auto m = std::make_shared<Mesh>();
  Vec3 h = size * 0.5f;
  Vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
  face(*m, x, y, z, {1, 0, 0});
  face(*m, -x, z, y, {-1, 0, 0});
  face(*m, y, z, x, {0, 1, 0});
  face(*m, -y, x, z, {0, -1, 0});
  face(*m, z, x, y, {0, 0, 1});
  face(*m, -z, y, x, {0, 0, -1});
  return finish(m, "Box");
}

std::shared_ptr<Mesh> Mesh::plane(Vec2 size, int cells) {
  auto m = std::make_shared<Mesh>();
  int n = std::max(cells, 1);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(n);
      float v = static_cast<float>(j) / static_cast<float>(n);
      vertex(*m, {(u - 0.5f) * size.x, 0.f, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v});
    }
  auto at = [n](int i, int j) { return static_cast<uint32_t>(j * (n + 1) + i); };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // cross(+z, +x) = +y
      tri(*m, at(i, j), at(i, j + 1), at(i + 1, j + 1));
      tri(*m, at(i, j), at(i + 1, j + 1), at(i + 1, j));
    }
  return finish(m, "Plane");
}

std::shared_ptr<Mesh> Mesh::quad(Vec2 size) {
  auto m = std::make_shared<Mesh>();
  face(*m, Vec3(0.f), Vec3(0, size.y * 0.5f, 0), Vec3(size.x * 0.5f, 0, 0), {0, 0, -1});
  // Texture upright as seen from the front (-z): u along +x.
  m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  return finish(m, "Quad");
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int sides) {
  int s = std::max(sides, 3);
  auto m = cylinderMesh(radius, height, s);
  addLods(*m, s, kLeastSides, [&](int n) { return cylinderMesh(radius, height, n); },
          [&](int n) { return chordGap(radius, n); });
  return m;
}

std::shared_ptr<Mesh> Mesh::cone(float radius, float height, int sides) {
  int s = std::max(sides, 3);
  auto m = coneMesh(radius, height, s);
  addLods(*m, s, kLeastSides, [&](int n) { return coneMesh(radius, height, n); },
          [&](int n) { return chordGap(radius, n); });
  return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int rings, int sectors) {
  int nr = std::max(rings, 2), ns = std::max(sectors, 3);
  auto ringsFor = [&](int n) { return std::max(2, (nr * n + ns / 2) / ns); };
  auto m = sphereMesh(radius, nr, ns);
  // A cell's centre sits inside the sphere by the gaps of its two edges together, at most.
  addLods(*m, ns, kLeastSides, [&](int n) { return sphereMesh(radius, ringsFor(n), n); },
          [&](int n) {
            float across = 1.f - chordGap(1.f, n), down = 1.f - chordGap(1.f, 2 * ringsFor(n));
            return radius * (1.f - across * down);
          });
  return m;
}

std::shared_ptr<Mesh> Mesh::sheet(const std::vector<Vec2>& outline, Color front, Color back) {
  const size_t n = outline.size();
  if (n < 3) throw std::invalid_argument("a sheet needs at least 3 corners, got " + std::to_string(n));
  // Convex: every turn along the outline goes the same way, none is straight back.
  float turn = 0;
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = outline[i], b = outline[(i + 1) % n], c = outline[(i + 2) % n];
    float t = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::fabs(t) < 1e-12f) continue;
    if (turn != 0 && (t > 0) != (turn > 0))
      throw std::invalid_argument("a sheet's outline must be convex; it turns the other way at corner " +
                                  std::to_string((i + 1) % n));
    turn = t;
  }
  if (turn == 0) throw std::invalid_argument("a sheet's corners lie on one line");
  auto m = std::make_shared<Mesh>();
  m->name = "sheet";
  for (int face = 0; face < 2; ++face)
    for (const Vec2& p : outline) {
      m->vertices.emplace_back(p.x, 0.f, p.y);
      m->colors.push_back(face == 0 ? front : back);
    }
  auto u = static_cast<uint32_t>(n);
  for (uint32_t i = 1; i + 1 < u; ++i) {
    uint32_t a = 0, b = i, c = i + 1;
    Vec3 nrm = glm::cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]);
    if (nrm.y < 0) std::swap(b, c);
    m->triangles.insert(m->triangles.end(), {a, b, c});          // up
    m->triangles.insert(m->triangles.end(), {a + u, c + u, b + u});  // down
  }
  m->changed();
  return m;
}

}  // namespace eng
