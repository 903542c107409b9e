#pragma once
// Scene walks and copies shared by the snapshot and the solution recorder.
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace eng {
class World;
}

namespace game {

class POV;

namespace scene_nodes {

// `root` and everything under it, inactive nodes included, parents before children.
void appendSubtree(eng::Node* root, std::vector<eng::Node*>& out);
// The level root's subtree, then the subtree of every item (a node with a draggable) found
// under the inventory.
std::vector<eng::Node*> levelAndInventoryItems();
// Every point of view under root, inactive included, in hierarchy order.
std::vector<POV*> povsUnder(eng::Node* root);

// Whether a name read from a saved file may be used as a template or resource name: a plain
// relative name that cannot climb out of the packaged resources.
bool safeTemplateName(const std::string& name);
// The registry's template named `base`, else `fallback`; null when neither exists or `base` is
// not a safe name.
const eng::Node* templateSource(const std::string& base, const eng::Node* fallback);
// A copy, at the scene root and named `name`, of the registry's template named `base`, else of
// `fallback`; null when neither exists or `base` is not a safe name.
eng::Node* copyFromTemplate(eng::World& w, const std::string& name, const std::string& base,
                            const eng::Node* fallback);
// A copy of source next to it (same parent), kept inactive so none of its behaviours wake.
eng::Node* inactiveCopy(eng::World& w, const eng::Node& source, const std::string& name);

}  // namespace scene_nodes
}  // namespace game
