/*
 * Reaches components through the type registry by name, so callers need not know their classes.
 * Checking, reading a field and calling a method all go through one lookup, which takes the first
 * component on the node that passes the type's instance test. Adding works from the registry entry
 * itself and fills the fields before the node receives the component.
 */
#include "origami/registered.hpp"

#include "engine/component.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"

namespace game {

namespace {

eng::Component* firstOf(const eng::Node& n, const std::string& type) {
  const eng::TypeInfo* t = eng::TypeRegistry::instance().find(type);
  // A type registered without an instance test cannot be matched, so it counts as absent from the
  // node.
  if (!t || !t->isInstance) return nullptr;
  for (const auto& c : n.components())
    if (t->isInstance(*c)) return c.get();
  return nullptr;
}

}  // namespace

bool HasRegistered(const eng::Node& n, const std::string& type) { return firstOf(n, type); }

eng::Component* AddRegistered(eng::Node& n, const std::string& type, const eng::Json& fields) {
  const eng::TypeInfo* t = eng::TypeRegistry::instance().find(type);
  if (!t) {
    eng::logError("origami: no component type '" + type + "' is registered");
    return nullptr;
  }
  // Held here until every field has been read, so an unknown field discards the component and
  // leaves the node as it was.
  std::unique_ptr<eng::Component> c = t->create();
  for (auto& [key, value] : fields.items()) {
    const eng::FieldInfo* f = t->field(key);
    if (!f) {
      eng::logError("origami: " + type + " has no field '" + key + "'");
      return nullptr;
    }
    f->read(*c, value, nullptr);
  }
  return n.addComponent(std::move(c));
}

eng::Json RegisteredField(const eng::Node& n, const std::string& type, const std::string& field) {
  eng::Component* c = firstOf(n, type);
  const eng::TypeInfo* t = eng::TypeRegistry::instance().find(type);
  const eng::FieldInfo* f = t ? t->field(field) : nullptr;
  return c && f ? f->write(*c) : eng::Json();
}

bool CallRegistered(eng::Node& n, const std::string& type, const std::string& method) {
  eng::Component* c = firstOf(n, type);
  return c && eng::TypeRegistry::instance().call(*c, method);
}

}  // namespace game
