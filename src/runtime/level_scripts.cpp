#include "runtime/level_scripts.hpp"

#include "engine/types.hpp"

namespace game {

std::unique_ptr<Process> MakeLevelScript(const std::string& scene) {
  // Level scripts register under their class name like every other component type; anything
  // registered under that name that is not a level script does not count.
  const eng::TypeInfo* t = eng::TypeRegistry::instance().find(scene);
  if (!t || !t->create) return nullptr;
  std::unique_ptr<eng::Component> c = t->create();
  if (!dynamic_cast<Process*>(c.get())) return nullptr;
  return std::unique_ptr<Process>(static_cast<Process*>(c.release()));
}

}  // namespace game
