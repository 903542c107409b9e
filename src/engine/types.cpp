/*
 * Checks JSON numbers and vectors for the field codecs, and keeps the registry that maps type
 * names to their fields, methods and bases. Registrars fill the registry through add; later
 * lookups start from a name or from a live component, whose type typeOf works out. Each TypeInfo
 * holds just what was registered on it, so searches and reference remapping also follow the base
 * names.
 */
#include "engine/types.hpp"

#include <cmath>
#include <limits>

namespace eng {

std::string jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number";
    // Signed and unsigned integers are separate JSON types, and both land here.
    default: return "an integer";
  }
}

bool fitsFloat(const Json& j) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Compared as a double, before any narrowing: 1e39 is finite here but above the float limit, so
  // it is refused.
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

float readFloat(const Json& j) {
  if (!j.is_number()) throw FieldError("expected a number, got " + jsonTypeName(j));
  if (!fitsFloat(j)) throw FieldError("expected a number a float can hold (up to 3.4e38), got " + j.dump());
  return j.get<float>();
}

Vec3 readVec3(const Json& j) {
  if (!j.is_array() || j.size() != 3)
    throw FieldError("expected an array of 3 numbers, got " + j.dump());
  return Vec3(readFloat(j[0]), readFloat(j[1]), readFloat(j[2]));
}

// Own fields come first, then each base depth-first, so a derived type's field hides a base field
// of the same name. Base names that are not registered are skipped.
const FieldInfo* TypeInfo::field(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  for (auto& b : bases)
    if (auto* t = TypeRegistry::instance().find(b))
      if (auto* f = t->field(n)) return f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(const std::string& n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  for (auto& b : bases)
    if (auto* t = TypeRegistry::instance().find(b))
      if (auto* m = t->method(n)) return m;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  // Created on first use, so registrars in different source files can run in any order during
  // static initialisation.
  static TypeRegistry r;
  return r;
}

// A repeated name returns the existing entry. The reference stays valid as more types are added,
// because map nodes do not move; TypeBuilder relies on that.
TypeInfo& TypeRegistry::add(const std::string& name) {
  TypeInfo& t = types_[name];
  t.name = name;
  return t;
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::typeOf(const Component& c) const {
  // Most derived: the matching type that no other matching type lists as a base.
  const TypeInfo* best = nullptr;
  // Goes through the types in name order. If Base is met first, Derived replaces it by reaching
  // its name through bases; if Derived is met first, Base cannot reach it and Derived stays. Of
  // two unrelated matches, the first by name stays.
  for (auto& [n, t] : types_) {
    if (!t.isInstance || !t.isInstance(c)) continue;
    if (!best) {
      best = &t;
      continue;
    }
    // t derives from best when t answers to best's name through its bases.
    std::vector<const TypeInfo*> stack{&t};
    bool derives = false;
    while (!stack.empty() && !derives) {
      const TypeInfo* cur = stack.back();
      stack.pop_back();
      for (auto& b : cur->bases) {
        if (b == best->name) derives = true;
        if (auto* bt = find(b)) stack.push_back(bt);
      }
    }
    if (derives) best = &t;
  }
  return best;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> v;
  for (auto& [n, t] : types_) v.push_back(n);
  return v;
}

void TypeRegistry::remapRefs(Component& c, const RefRemap& f) const {
  const TypeInfo* t = typeOf(c);
  std::vector<const TypeInfo*> stack;
  if (t) stack.push_back(t);
  while (!stack.empty()) {
    const TypeInfo* cur = stack.back();
    stack.pop_back();
    for (auto& fi : cur->fields) fi.remap(c, f);
    for (auto& b : cur->bases)
      if (auto* bt = find(b)) stack.push_back(bt);
  }
}

// A FieldError from reading the argument passes through to the caller, as Button::invokeClick
// expects.
bool TypeRegistry::call(Component& c, const std::string& method, const Json& arg) const {
  const TypeInfo* t = typeOf(c);
  if (!t) return false;
  const MethodInfo* m = t->method(method);
  if (!m) return false;
  m->call(c, arg);
  return true;
}

}  // namespace eng
