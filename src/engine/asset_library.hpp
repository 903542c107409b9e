#pragma once
// Named assets loaded from content files (animation clips, timelines), shared by name. Content
// that refers to one by name takes it from here, so files that define them load first.
#include <memory>
#include <string>
#include <vector>

namespace eng {

template <class T>
class AssetLibrary {
 public:
  static AssetLibrary& instance() {
    static AssetLibrary lib;
    return lib;
  }
  // A later asset of the same name replaces the earlier one.
  void add(std::shared_ptr<const T> a) {
    if (!a) return;
    for (auto& e : items_)
      if (e->name == a->name) {
        e = std::move(a);
        return;
      }
    items_.push_back(std::move(a));
  }
  std::shared_ptr<const T> find(const std::string& name) const {
    for (auto& e : items_)
      if (e->name == name) return e;
    return nullptr;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : items_) out.push_back(e->name);
    return out;
  }
  void clear() { items_.clear(); }

 private:
  std::vector<std::shared_ptr<const T>> items_;
};

}  // namespace eng
