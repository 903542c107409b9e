// Coarser stand-ins for detailed meshes (models), by merging the vertices that share a cell of
// a grid over the mesh. Cheap, deterministic and never opens a gap: the triangles that keep
// three distinct corners are kept as they are, joined to the merged corners, and the rest are
// dropped. Meant for meshes seen small, where a software rasteriser pays per vertex and per
// tiny triangle far more than the pixels they cover are worth.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "engine/mesh_simplify.hpp"

namespace eng {
namespace {

constexpr uint32_t kMostCells = 255;

// Which of the six axis directions a normal faces most: faces turned apart (a box's sides, a
// bevel's flats) keep their own corners, so hard edges stay hard.
uint32_t facing(const Vec3& n) {
  Vec3 a = glm::abs(n);
  if (a.x >= a.y && a.x >= a.z) return n.x < 0 ? 0u : 1u;
  if (a.y >= a.z) return n.y < 0 ? 2u : 3u;
  return n.z < 0 ? 4u : 5u;
}

uint32_t step8(float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 7.999f); }

}  // namespace

std::shared_ptr<Mesh> clusterVertices(const Mesh& m, int cellsAlong, float& error) {
  error = 0.f;
  Vec3 size = m.bounds.size();
  float longest = std::max({size.x, size.y, size.z});
  if (m.vertices.empty() || m.triangles.empty() || !(longest > 0.f) || cellsAlong < 1) return nullptr;
  uint32_t cells = std::min<uint32_t>(static_cast<uint32_t>(cellsAlong), kMostCells);
  float cell = longest / static_cast<float>(cells);
  const bool hasNormals = m.normals.size() == m.vertices.size();
  const bool hasColors = m.colors.size() == m.vertices.size();
  const bool hasUvs = m.uvs.size() == m.vertices.size();

  // The key: the cell, the facing and, where they differ enough to show, colour and uv.
  std::unordered_map<uint64_t, uint32_t> clusterOf;
  clusterOf.reserve(m.vertices.size());
  std::vector<uint32_t> remap(m.vertices.size());
  std::vector<uint32_t> members;
  std::vector<Vec3> sumPos, sumNormal;
  std::vector<Vec4> sumColor;
  std::vector<Vec2> sumUv;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    Vec3 g = (m.vertices[i] - m.bounds.min) / cell;
    auto at = [&](float v) { return std::min(static_cast<uint32_t>(std::max(v, 0.f)), cells - 1); };
    uint64_t key = at(g.x) | (uint64_t{at(g.y)} << 8) | (uint64_t{at(g.z)} << 16);
    if (hasNormals) key |= uint64_t{facing(m.normals[i])} << 24;
    if (hasColors) {
      const Color& c = m.colors[i];
      key |= uint64_t{step8(c.r) | step8(c.g) << 3 | step8(c.b) << 6 | step8(c.a) << 9} << 27;
    }
    if (hasUvs) {
      // Uvs in eighths, wrapped: a seam where they jump keeps its two sides apart.
      auto q = [](float v) { return static_cast<uint32_t>(static_cast<int64_t>(std::floor(v * 8.f)) & 0xff); };
      key |= uint64_t{q(m.uvs[i].x) | q(m.uvs[i].y) << 8} << 39;
    }
    auto [it, fresh] = clusterOf.try_emplace(key, static_cast<uint32_t>(members.size()));
    if (fresh) {
      members.push_back(0);
      sumPos.emplace_back(0.f);
      sumNormal.emplace_back(0.f);
      sumColor.emplace_back(0.f);
      sumUv.emplace_back(0.f);
    }
    uint32_t c = it->second;
    remap[i] = c;
    ++members[c];
    sumPos[c] += m.vertices[i];
    if (hasNormals) sumNormal[c] += m.normals[i];
    if (hasColors) sumColor[c] += Vec4(m.colors[i].r, m.colors[i].g, m.colors[i].b, m.colors[i].a);
    if (hasUvs) sumUv[c] += m.uvs[i];
  }

  // Triangles left with three distinct corners, each once (a shell folded flat by the merge
  // would otherwise draw the same triangle twice).
  std::vector<uint32_t> tris;
  std::unordered_set<uint64_t> seen;
  seen.reserve(m.triangles.size() / 3);
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    uint32_t a = remap[m.triangles[t]], b = remap[m.triangles[t + 1]], c = remap[m.triangles[t + 2]];
    if (a == b || b == c || a == c) continue;
    // The same triangle whichever corner it starts from, wound the same way.
    while (a > b || a > c) {
      uint32_t k = a;
      a = b;
      b = c;
      c = k;
    }
    uint64_t key = uint64_t{a} << 42 | uint64_t{b} << 21 | c;
    if (members.size() >= (1u << 21) || seen.insert(key).second) tris.insert(tris.end(), {a, b, c});
  }
  if (tris.empty()) return nullptr;

  // Only the corners still used, in the order first used.
  std::vector<uint32_t> newIndex(members.size(), UINT32_MAX);
  auto out = std::make_shared<Mesh>();
  out->name = m.name;
  for (uint32_t& v : tris) {
    if (newIndex[v] == UINT32_MAX) {
      newIndex[v] = static_cast<uint32_t>(out->vertices.size());
      float k = 1.f / static_cast<float>(members[v]);
      out->vertices.push_back(sumPos[v] * k);
      if (hasNormals) {
        float len = glm::length(sumNormal[v]);
        out->normals.push_back(len > 1e-8f ? sumNormal[v] / len : Vec3(0, 1, 0));
      }
      if (hasColors) {
        Vec4 c = sumColor[v] * k;
        out->colors.emplace_back(c.x, c.y, c.z, c.w);
      }
      if (hasUvs) out->uvs.push_back(sumUv[v] * k);
    }
    v = newIndex[v];
  }
  out->triangles = std::move(tris);
  // How far any vertex of the mesh moved to its merged corner.
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    uint32_t n = newIndex[remap[i]];
    if (n != UINT32_MAX) error = std::max(error, glm::length(m.vertices[i] - out->vertices[n]));
  }
  // Corners whose triangles all went moved no vertex of a drawn triangle, but their surface
  // is gone: at most a cell's diagonal away from what is drawn.
  for (uint32_t c = 0; c < members.size(); ++c)
    if (newIndex[c] == UINT32_MAX) error = std::max(error, cell * 1.7320508f);
  if (!hasNormals) out->recalculateNormals();
  out->recalculateBounds();
  return out;
}

std::vector<Mesh::Lod> clusteredLods(const Mesh& m, size_t fewestTriangles) {
  std::vector<Mesh::Lod> lods;
  size_t before = m.triangles.size() / 3;
  if (before < fewestTriangles) return lods;
  float lastError = 0.f;
  for (int cells : {32, 20, 12, 7, 4}) {
    float error = 0.f;
    auto lod = clusterVertices(m, cells, error);
    if (!lod) break;
    size_t now = lod->triangles.size() / 3;
    // Each stand-in must be worth its extra draw: clearly fewer triangles than the one before.
    if (now * 4 > before * 3) continue;
    error = std::max(error, lastError);
    lods.push_back(Mesh::Lod{std::move(lod), error});
    lastError = error;
    before = now;
    if (now < fewestTriangles / 4) break;
  }
  return lods;
}

}  // namespace eng
