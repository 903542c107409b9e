#pragma once
// Pictures from the packaged resources as GL textures, loaded on first use and kept.
#include "engine/gl/gl_api.hpp"

#include <map>
#include <string>

namespace eng::gl {

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture of that resource name, or 0 when it is missing or unreadable (logged once).
  GLuint get(const std::string& name);

 private:
  std::map<std::string, GLuint> textures_;  // 0 remembers a failure
};

}  // namespace eng::gl
