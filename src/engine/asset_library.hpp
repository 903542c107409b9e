#pragma once
// Named assets loaded from content files (animation clips, timelines), shared by name. Content
// that refers to one by name takes it from here, so files that define them load first.
//
// T provides `name`, `static std::shared_ptr<const T> fromJson(const Json&)` (throws FieldError)
// and `Json toJson() const`.
#include <memory>
#include <string>
#include <vector>

#include "engine/types.hpp"

namespace eng {

template <class T>
class AssetLibrary {
 public:
  using Ptr = std::shared_ptr<const T>;
  static AssetLibrary& instance() {
    static AssetLibrary lib;
    return lib;
  }
  // Parses one content file's JSON and keeps the asset under its name.
  Ptr load(const Json& j) {
    Ptr a = T::fromJson(j);
    add(a);
    return a;
  }
  // A later asset of the same name replaces the earlier one.
  void add(Ptr a) {
    if (!a) return;
    for (auto& e : items_)
      if (e->name == a->name) {
        e = std::move(a);
        return;
      }
    items_.push_back(std::move(a));
  }
  Ptr find(const std::string& name) const {
    for (auto& e : items_)
      if (e->name == name) return e;
    return nullptr;
  }
  // A reference in content: a library asset's name, or the asset written in place.
  Ptr read(const Json& j, const char* what) const {
    if (!j.is_string()) return T::fromJson(j);
    Ptr a = find(j.get<std::string>());
    if (!a) throw FieldError(std::string("no ") + what + " named '" + j.get<std::string>() + "'");
    return a;
  }
  // A library asset is written by its name, any other in full.
  Json write(const Ptr& a) const {
    if (!a) return Json();
    return find(a->name) == a ? Json(a->name) : a->toJson();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : items_) out.push_back(e->name);
    return out;
  }
  void clear() { items_.clear(); }

 private:
  std::vector<Ptr> items_;
};

// Field codec for an asset reference (see AssetLibrary::read).
template <class T, const char* What>
struct AssetCodec {
  using Ptr = std::shared_ptr<const T>;
  static void read(Ptr& out, const Json& j, Node*, RefResolver*) {
    out = AssetLibrary<T>::instance().read(j, What);
  }
  static Json write(const Ptr& a) { return AssetLibrary<T>::instance().write(a); }
  static void remap(Ptr&, const RefRemap&) {}
};

}  // namespace eng
