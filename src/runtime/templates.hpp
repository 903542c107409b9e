#pragma once
// Object templates from the packaged resources, by resource path ("Prefabs/CameraUI").
// The application installs the loader once content loading is set up; tests install fakes.
#include <functional>
#include <memory>
#include <string>

#include "engine/node.hpp"

namespace game {

class Templates {
 public:
  // Returns a fresh detached copy of the template at `path`, or null when there is none.
  using Loader = std::function<std::unique_ptr<eng::Node>(const std::string& path)>;
  static void SetLoader(Loader l) { loader_ = std::move(l); }
  // Null when no loader is installed, the resource does not exist, or it cannot be read
  // (logged).
  static std::unique_ptr<eng::Node> Load(const std::string& path);

 private:
  static Loader loader_;
};

}  // namespace game
