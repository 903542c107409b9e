#pragma once
// Coarser stand-ins for detailed meshes, for the renderer to draw when they are small on screen.
#include <memory>
#include <vector>

#include "engine/mesh.hpp"

namespace eng {

// The mesh with the vertices that share a cell of a grid over its bounds (`cellsAlong` cells
// along its longest side) merged into one, by facing, colour and uv; null when nothing is left.
// `error` is set to the furthest any vertex moved, or a cell's diagonal where a part vanished.
std::shared_ptr<Mesh> clusterVertices(const Mesh& m, int cellsAlong, float& error);
// Stand-ins for a detailed mesh, finest first, each with clearly fewer triangles than the one
// before; none for a mesh of fewer than `fewestTriangles`.
std::vector<Mesh::Lod> clusteredLods(const Mesh& m, size_t fewestTriangles = 96);

}  // namespace eng
