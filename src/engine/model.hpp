#pragma once
// Models: node trees of meshes and materials read from glTF 2.0 files (.glb, .gltf), placed by
// scenes like any prefab. A model is read once and shared; each placement builds its own nodes
// over the shared meshes and materials.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render.hpp"

namespace eng {

class Node;

struct ModelPart {
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
};

struct ModelNode {
  std::string name;
  Vec3 position{0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 scale{1.f};
  std::vector<ModelPart> parts;  // the first on the node itself, the others on children
  std::vector<int> children;
};

struct Model {
  std::vector<ModelNode> nodes;
  std::vector<int> roots;
  // Every part in the frame of the model's root, for one mesh collider on it; null when the
  // model has no triangles.
  std::shared_ptr<Mesh> collision;
  int triangles = 0;
};

// Reads the other files a .gltf names (buffers, pictures), by path relative to the model's
// folder; nothing when the file is missing or the path leaves the content folder.
using ModelFileReader = std::function<std::optional<std::string>(const std::string& relPath)>;

// Parses a glTF file's bytes. `relPath` is the model's resource path ("Models/Chest.glb"): it
// tells binary from text by its extension, places the files it names, and names its embedded
// pictures ("Models/Chest.glb#image0", registered as resource images). Null with `error` set when
// the file cannot be used; never throws.
std::shared_ptr<const Model> readModel(const std::string& bytes, const std::string& relPath,
                                       const ModelFileReader& readOther, std::string& error);

// A detached tree for one placement: a root of that name holding the model's root nodes, each
// mesh node with a MeshFilter and a MeshRenderer (sharing the model's mesh and material), and on
// the root a MeshCollider over the whole model.
std::unique_ptr<Node> buildModelTree(const Model& model, const std::string& rootName);

// The node of that name, or -1.
int findModelNode(const Model& model, const std::string& name);

// One node's meshes alone ("Models/Chest#Body"), as the look of a piece that keeps its own
// colliders: no collider and none of the node's children, in the node's own frame (the placement
// gives the pose). A mesh of several materials puts its further parts on children "{name}.1",
// ..., so they are named after the placement and stay unique when it is placed many times.
std::unique_ptr<Node> buildModelPart(const Model& model, int node, const std::string& rootName);

}  // namespace eng
