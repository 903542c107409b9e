/*
 * Gathers nodes of the level and the inventory, and makes copies of templates and of nodes in the
 * scene. The walks append raw pointers in visiting order and own nothing, so a list is good only
 * while its nodes live. Copying from a template goes through a name check and the registry, with
 * the caller's node as fallback.
 */
#include "state/scene_nodes.hpp"

#include "camera/pov.hpp"
#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "runtime/container.hpp"
#include "runtime/global.hpp"

namespace game::scene_nodes {

void appendSubtree(eng::Node* root, std::vector<eng::Node*>& out) {
  if (root) root->visit([&](eng::Node& n) { out.push_back(&n); });
}

namespace {
// Every item below n with what it carries: an item's children belong to it, not to the bar.
void appendItems(eng::Node& n, std::vector<eng::Node*>& out) {
  // The walk stops at an item, because appendSubtree has taken all below it; going on would list
  // nested items twice. Other nodes are passed through but not listed.
  for (const auto& c : n.children()) {
    if (c->get<DragableSimple>())
      appendSubtree(c.get(), out);
    else
      appendItems(*c, out);
  }
}
}  // namespace

std::vector<eng::Node*> levelAndInventoryItems() {
  std::vector<eng::Node*> out;
  appendSubtree(Global::Level.get(), out);
  if (Global::Inventory) appendItems(*Global::Inventory->node(), out);
  return out;
}

std::vector<POV*> povsUnder(eng::Node* root) {
  return root ? root->getAllInChildren<POV>(true) : std::vector<POV*>{};
}

bool safeTemplateName(const std::string& name) {
  // Same refusals as for any path below a base folder, plus the resource loader's own.
  return eng::safeJoin("Prefabs", name).has_value() && name.find(':') == std::string::npos;
}

const eng::Node* templateSource(const std::string& base, const eng::Node* fallback) {
  const eng::Node* source = nullptr;
  // A refused name never reaches the registry; source then stays null and the fallback is used.
  if (safeTemplateName(base) && Global::Container) source = Global::Container->Get(base);
  return source ? source : fallback;
}

eng::Node* copyFromTemplate(eng::World& w, const std::string& name, const std::string& base,
                            const eng::Node* fallback) {
  const eng::Node* source = templateSource(base, fallback);
  if (!source) return nullptr;
  eng::Node* copy = w.instantiate(*source, nullptr);
  copy->name = name;
  return copy;
}

eng::Node* inactiveCopy(eng::World& w, const eng::Node& source, const std::string& name) {
  std::unique_ptr<eng::Node> copy = source.cloneTree();
  copy->name = name;
  // Switched off before adopt puts it into the world, so the copy is not active on arrival.
  copy->setActive(false);
  return w.adopt(std::move(copy), source.parent());
}

}  // namespace game::scene_nodes
