/*
 * Loads a named picture, turns it upside down for GL and uploads it with mipmaps, then answers
 * later requests for that name from the map. The cache owns the textures, so callers must not
 * delete them, and it must be destroyed while its GL context is current.
 */
#include "engine/gl/texture_cache.hpp"

#include <cstring>
#include <vector>

#include "engine/log.hpp"
#include "engine/resources.hpp"

namespace eng::gl {

TextureCache::~TextureCache() {
  for (auto& [name, id] : textures_)
    if (id) glDeleteTextures(1, &id);
}

GLuint TextureCache::get(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  // The entry is created holding 0 before anything is loaded, so both failure returns below leave
  // that 0 behind and the next call finds it.
  GLuint& id = textures_[name];
  std::shared_ptr<const Bitmap> img;
  try {
    img = loadResourceImage(name);
  } catch (const ResourceError& e) {
    logWarn(std::string("texture not drawn: ") + e.what());
    return 0;
  }
  if (!img || img->width <= 0 || img->height <= 0) {
    logWarn("texture not drawn: no picture resource '" + name + "'");
    return 0;
  }
  // Pictures come top row first; texture coordinates start at the bottom. Sprites are clamped,
  // so their edges do not bleed into each other.
  size_t row = static_cast<size_t>(img->width) * 4;
  std::vector<uint8_t> flipped(row * img->height);
  // In a picture 4 rows high, row 0 of the copy comes from row 3 of the source.
  for (int y = 0; y < img->height; ++y)
    std::memcpy(&flipped[row * y], &img->rgba[row * (img->height - 1 - y)], row);
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

}  // namespace eng::gl
