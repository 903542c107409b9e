#include "runtime/templates.hpp"

#include <exception>

#include "engine/log.hpp"

namespace game {

Templates::Loader Templates::loader_;

std::unique_ptr<eng::Node> Templates::Load(const std::string& path) {
  if (!loader_) return nullptr;
  try {
    return loader_(path);
  } catch (const std::exception& e) {
    // A damaged template counts as missing; the level goes on without it.
    eng::logError("content: template '" + path + "': " + e.what());
    return nullptr;
  }
}

}  // namespace game
