#pragma once
// Registration of component types by name, so content files can attach components and set
// their fields, buttons can call operations by name, and copies can remap references.
//
//   PAPER_REGISTER(Spinner) { t.field("speed", &Spinner::speed).method("Stop", &Spinner::stop); }
//
// Field values in content are JSON: numbers, strings, booleans, arrays for vectors
// ([x, y, z]; rotations as Euler degrees), node references as paths ("Level/Door" from the scene
// root, "./Child" from the component's node, "" for none), enums by name.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.hpp"
#include "engine/json.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/object.hpp"

namespace eng {

using RefRemap = std::function<Object*(Object*)>;

// A content error with the place it happened; the loader adds file and node.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Resolves references once the whole tree exists.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // `set` is called later with the node the path names; an unknown path is a content error.
  virtual void node(const Json& path, Node* from, std::function<void(Node*)> set) = 0;
};

// Names of an enum's values, for content files: specialise with PAPER_ENUM.
template <class E>
struct EnumNames {
  static constexpr bool defined = false;
  static const std::vector<std::string>& names() {
    static std::vector<std::string> v;
    return v;
  }
};
#define PAPER_ENUM(E, ...)                                                  \
  template <>                                                              \
  struct eng::EnumNames<E> {                                               \
    static constexpr bool defined = true;                                  \
    static const std::vector<std::string>& names() {                       \
      static std::vector<std::string> v{__VA_ARGS__};                      \
      return v;                                                            \
    }                                                                      \
  }

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Elem = T;
};

std::string jsonTypeName(const Json& j);
// A number a float holds: finite and within the float's range (a larger one would become an
// infinity, and its conversion is undefined).
bool fitsFloat(const Json& j);
// FieldError unless the value fitsFloat.
float readFloat(const Json& j);
Vec3 readVec3(const Json& j);

// Reads, writes and remaps one field value of type T.
template <class T>
struct Codec {
  static void read(T& out, const Json& j, Node* self, RefResolver* r) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) throw FieldError("expected true or false, got " + jsonTypeName(j));
      out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
      if (j.is_number_integer()) {
        out = static_cast<T>(j.get<int>());
        return;
      }
      const auto& names = EnumNames<T>::names();
      if (j.is_string())
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == j.get<std::string>()) {
            out = static_cast<T>(i);
            return;
          }
      std::string all;
      for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
      throw FieldError("expected one of " + all + ", got " + j.dump());
    } else if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) throw FieldError("expected an integer, got " + jsonTypeName(j));
      out = j.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!j.is_number()) throw FieldError("expected a number, got " + jsonTypeName(j));
      out = j.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) throw FieldError("expected a string, got " + jsonTypeName(j));
      out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                         std::is_same_v<T, Vec4>) {
      constexpr int n = T::length();
      if (!j.is_array() || static_cast<int>(j.size()) != n)
        throw FieldError("expected an array of " + std::to_string(n) + " numbers, got " + j.dump());
      for (int i = 0; i < n; ++i) out[i] = readFloat(j[static_cast<size_t>(i)]);
    } else if constexpr (std::is_same_v<T, Quat>) {
      out = eulerToQuat(readVec3(j));
    } else if constexpr (IsRef<T>::value) {
      using Target = typename IsRef<T>::Target;
      if (!r) throw FieldError("references cannot be set here");
      T* slot = &out;
      r->node(j, self, [slot](Node* n) {
        if constexpr (std::is_same_v<Target, Node>) {
          *slot = n;
        } else {
          Target* t = n ? n->get<Target>() : nullptr;
          if (n && !t) throw FieldError("node '" + n->name + "' has no component of the needed type");
          *slot = t;
        }
      });
    } else if constexpr (IsVector<T>::value) {
      if (!j.is_array()) throw FieldError("expected an array, got " + jsonTypeName(j));
      out.clear();
      out.resize(j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        try {
          Codec<typename IsVector<T>::Elem>::read(out[i], j[i], self, r);
        } catch (const FieldError& e) {
          throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
      }
    } else {
      static_assert(sizeof(T) == 0, "no codec for this field type");
    }
  }

  static Json write(const T& v) {
    if constexpr (std::is_enum_v<T>) {
      const auto& names = EnumNames<T>::names();
      size_t i = static_cast<size_t>(v);
      return i < names.size() ? Json(names[i]) : Json(static_cast<int>(v));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
      return Json(v);
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                         std::is_same_v<T, Vec4>) {
      Json a = Json::array();
      for (int i = 0; i < T::length(); ++i) a.push_back(v[i]);
      return a;
    } else if constexpr (std::is_same_v<T, Quat>) {
      Vec3 e = quatToEuler(v);
      return Json::array({e.x, e.y, e.z});
    } else if constexpr (IsRef<T>::value) {
      auto* p = v.get();
      if (!p) return Json("");
      if constexpr (std::is_same_v<typename IsRef<T>::Target, Node>)
        return Json(p->name);
      else
        return Json(p->node() ? p->node()->name : "");
    } else if constexpr (IsVector<T>::value) {
      Json a = Json::array();
      for (auto& e : v) a.push_back(Codec<typename IsVector<T>::Elem>::write(e));
      return a;
    } else {
      return Json();
    }
  }

  static void remap(T& v, const RefRemap& f) {
    if constexpr (IsRef<T>::value) {
      if (auto* p = v.get()) v = T(static_cast<typename IsRef<T>::Target*>(f(p)));
    } else if constexpr (IsVector<T>::value) {
      for (auto& e : v) Codec<typename IsVector<T>::Elem>::remap(e, f);
    }
  }
};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, RefResolver*)> read;
  std::function<Json(const Component&)> write;
  std::function<void(Component&, const RefRemap&)> remap;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&, const Json& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::function<bool(const Component&)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::vector<std::string> bases;  // registered names this type also answers to
  const FieldInfo* field(const std::string& n) const;
  const MethodInfo* method(const std::string& n) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  TypeInfo& add(const std::string& name);
  const TypeInfo* find(const std::string& name) const;
  // The most derived registered type of a component.
  const TypeInfo* typeOf(const Component& c) const;
  std::vector<std::string> names() const;
  // Every registered reference field of c (and of its registered bases) through f.
  void remapRefs(Component& c, const RefRemap& f) const;
  // Calls a registered operation by name on a component; false when it has none by that name.
  bool call(Component& c, const std::string& method, const Json& arg = Json()) const;

 private:
  std::map<std::string, TypeInfo> types_;
  std::map<std::string, std::vector<std::string>> chains_;
};

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {
    if constexpr (std::is_abstract_v<C>)
      // A base registered for its fields and for references to it.
      info_.create = []() -> std::unique_ptr<Component> {
        throw FieldError("this type is abstract; add one of its kinds instead");
      };
    else
      info_.create = [] { return std::make_unique<C>(); };
    info_.isInstance = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
  }
  template <class M, class Owner>
  TypeBuilder& field(const std::string& name, M Owner::*member) {
    info_.fields.push_back(FieldInfo{
        name,
        [member](Component& c, const Json& j, RefResolver* r) {
          Codec<M>::read(static_cast<C&>(c).*member, j, c.node(), r);
        },
        [member](const Component& c) { return Codec<M>::write(static_cast<const C&>(c).*member); },
        [member](Component& c, const RefRemap& f) { Codec<M>::remap(static_cast<C&>(c).*member, f); }});
    return *this;
  }
  template <class Owner>
  TypeBuilder& method(const std::string& name, void (Owner::*fn)()) {
    info_.methods.push_back({name, [fn](Component& c, const Json&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  template <class Owner, class A>
  TypeBuilder& method(const std::string& name, void (Owner::*fn)(A)) {
    using V = std::decay_t<A>;
    info_.methods.push_back({name, [fn](Component& c, const Json& j) {
                               V v{};
                               Codec<V>::read(v, j, c.node(), nullptr);
                               (static_cast<C&>(c).*fn)(v);
                             }});
    return *this;
  }
  // Inherit the fields and methods of a registered base type.
  TypeBuilder& base(const std::string& name) {
    info_.bases.push_back(name);
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
template <class C>
struct Registrar {
  Registrar(const char* name, void (*body)(TypeBuilder<C>&)) {
    TypeBuilder<C> b(TypeRegistry::instance().add(name));
    body(b);
  }
};
}  // namespace detail

#define PAPER_CAT2(a, b) a##b
#define PAPER_CAT(a, b) PAPER_CAT2(a, b)
// Registers C under its own name; the body receives `t`, a TypeBuilder<C>.
#define PAPER_REGISTER_AS(C, NAME)                                                        \
  static void PAPER_CAT(paperRegister_, __LINE__)(::eng::TypeBuilder<C> & t);            \
  static ::eng::detail::Registrar<C> PAPER_CAT(paperRegistrar_, __COUNTER__)(             \
      NAME, &PAPER_CAT(paperRegister_, __LINE__));                                       \
  static void PAPER_CAT(paperRegister_, __LINE__)([[maybe_unused]] ::eng::TypeBuilder<C> & t)
#define PAPER_REGISTER(C) PAPER_REGISTER_AS(C, #C)

}  // namespace eng
