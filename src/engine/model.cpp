#include "engine/model.hpp"

#include "engine/node.hpp"
#include "engine/physics.hpp"

namespace eng {
namespace {

void addRenderer(Node& n, const ModelPart& part) {
  n.add<MeshFilter>()->mesh = part.mesh;
  n.add<MeshRenderer>()->sharedMaterial = part.material;
}

void buildNode(const Model& model, int index, Node& parent) {
  const ModelNode& m = model.nodes[static_cast<size_t>(index)];
  Node* n = parent.createChild(m.name);
  n->setLocalPosition(m.position);
  n->setLocalRotation(m.rotation);
  n->setLocalScale(m.scale);
  for (size_t k = 0; k < m.parts.size(); ++k) {
    if (k == 0) {
      addRenderer(*n, m.parts[k]);
    } else {
      // A mesh of several materials: one node for each further part, in the same place.
      addRenderer(*n->createChild(m.name + "." + std::to_string(k)), m.parts[k]);
    }
  }
  for (int c : m.children) buildNode(model, c, *n);
}

}  // namespace

std::unique_ptr<Node> buildModelTree(const Model& model, const std::string& rootName) {
  auto root = Node::create(rootName);
  for (int r : model.roots) buildNode(model, r, *root);
  if (model.collision) root->add<MeshCollider>()->mesh = model.collision;
  return root;
}

}  // namespace eng
