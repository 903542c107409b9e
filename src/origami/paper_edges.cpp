/*
 * Draws a dark border round a sheet by building a second mesh from the sheet's own. Edges used by
 * a single upward triangle are gathered together with the direction that points into the sheet,
 * then each becomes two quads, one lifted above the sheet and one below it. The result hangs under
 * the piece as a child node. The piece stays unchanged when that child exists already, when it has
 * no mesh or when no outline is found.
 */
#include "origami/paper_edges.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/mesh.hpp"
#include "engine/node.hpp"
#include "engine/render.hpp"

namespace game {

namespace {

// Height of the strip above each face: well inside one layer step, so it sits between this
// sheet and the next one and never fights either for depth.
constexpr float kLift = 0.0002f;

struct Edge {
  eng::Vec3 a, b, inward;
};

// Outline edges of the upward faces: edges that belong to a single upward triangle.
std::vector<Edge> outline(const eng::Mesh& m) {
  // Corners match by x and z rounded to 1e-5, so vertices repeated by neighbouring triangles count
  // as one: 0.12345 and 0.123451 both give 12345. Height plays no part.
  auto key = [](eng::Vec3 p) {
    return std::make_tuple(std::lround(p.x * 1e5f), std::lround(p.z * 1e5f));
  };
  std::map<std::pair<std::tuple<long, long>, std::tuple<long, long>>, std::pair<int, Edge>> edges;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    eng::Vec3 v[3] = {m.vertices[m.triangles[t]], m.vertices[m.triangles[t + 1]],
                      m.vertices[m.triangles[t + 2]]};
    if (glm::cross(v[1] - v[0], v[2] - v[0]).y <= 0) continue;  // a downward face
    for (int i = 0; i < 3; ++i) {
      eng::Vec3 a = v[i], b = v[(i + 1) % 3], c = v[(i + 2) % 3];
      auto ka = key(a), kb = key(b);
      // The smaller key goes first, so an edge walked a to b by one triangle and b to a by its
      // neighbour reaches the same entry and counts 2.
      auto k = ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka);
      eng::Vec3 along = b - a;
      // A quarter turn of the edge in the x-z plane, flipped below if it points away from the
      // third corner.
      eng::Vec3 in(-along.z, 0, along.x);
      if (glm::dot(in, c - a) < 0) in = -in;
      float len = glm::length(in);
      // An edge without length in x-z has no inward direction, and dividing by its length would
      // spoil the strip.
      if (len < 1e-9f) continue;
      auto& e = edges[k];
      e.first += 1;
      e.second = {a, b, in / len};
    }
  }
  std::vector<Edge> out;
  for (auto& [k, e] : edges)
    if (e.first == 1) out.push_back(e.second);
  return out;
}

}  // namespace

void AddPaperEdges(eng::Node& piece) {
  const std::string name = piece.name + ".edges";
  for (const auto& c : piece.children())
    if (c->name == name) return;
  auto* mf = piece.get<eng::MeshFilter>();
  if (!mf || !mf->mesh) return;
  std::vector<Edge> edges = outline(*mf->mesh);
  if (edges.empty()) return;
  eng::Vec3 size = mf->mesh->bounds.size();
  // 4% of the longer side, capped at 0.004: a side of 0.05 gives 0.002, and from 0.1 upwards the
  // cap holds.
  float width = std::min(0.004f, 0.04f * std::max(size.x, size.z));

  std::vector<eng::Vec3> verts;
  std::vector<uint32_t> tris;
  for (const Edge& e : edges)
    for (float side : {1.f, -1.f}) {
      eng::Vec3 up(0, side * kLift, 0);
      auto base = static_cast<uint32_t>(verts.size());
      verts.push_back(e.a + up);
      verts.push_back(e.b + up);
      verts.push_back(e.b + e.inward * width + up);
      verts.push_back(e.a + e.inward * width + up);
      // Each strip faces away from its sheet.
      bool facesUp = glm::cross(verts[base + 1] - verts[base], verts[base + 2] - verts[base]).y > 0;
      // The winding follows the edge's direction, so it is measured first; swapping two indices in
      // each triangle turns the quad over when it faces the wrong way.
      if (facesUp == (side > 0))
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      else
        tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
  eng::Node* n = piece.createChild(name);
  n->add<eng::MeshFilter>()->mesh = eng::Mesh::fromLists(std::move(verts), std::move(tris));
  auto* r = n->add<eng::MeshRenderer>();
  r->material().color = eng::Color(0.22f, 0.18f, 0.16f, 1.f);
}

}  // namespace game
