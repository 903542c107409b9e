#include "runtime/templates.hpp"

namespace game {

Templates::Loader Templates::loader_;

std::unique_ptr<eng::Node> Templates::Load(const std::string& path) {
  if (!loader_) return nullptr;
  return loader_(path);
}

}  // namespace game
