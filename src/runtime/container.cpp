/*
 * Serves templates by name from a list searched in order, loading each on first request.
 */
#include "runtime/container.hpp"

#include "engine/types.hpp"
#include "runtime/templates.hpp"

namespace game {

const eng::Node* Container::Get(const std::string& name) {
  for (auto& [n, t] : templates_)
    if (n == name) return t.get();
  std::unique_ptr<eng::Node> loaded = Templates::Load("Prefabs/" + name);
  if (!loaded) return nullptr;
  // Each template has its own allocation, so pointers returned earlier stay valid when the vector
  // grows.
  templates_.emplace_back(name, std::shared_ptr<eng::Node>(std::move(loaded)));
  return templates_.back().second.get();
}

PAPER_REGISTER(Container) {}

}  // namespace game
