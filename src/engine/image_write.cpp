/*
 * Encodes 8-bit pixels to PNG in memory with stb_image_write, then writes those bytes to disk. The
 * file is opened only after encoding has succeeded, so a missing picture or a failed encoding
 * leaves an existing file untouched.
 */
#include "engine/image_write.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace eng {

std::vector<unsigned char> encodePng(int w, int h, int channels,
                                     const std::vector<unsigned char>& pixels, bool bottomUp) {
  std::vector<unsigned char> png;
  if (w <= 0 || h <= 0 || (channels != 3 && channels != 4) ||
      pixels.size() < static_cast<size_t>(w) * h * channels)
    return png;
  // stb takes a plain function pointer, so the lambda captures nothing and gets the output vector
  // through `ctx`.
  auto sink = [](void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(ctx);
    auto* b = static_cast<unsigned char*>(data);
    out->insert(out->end(), b, b + size);
  };
  size_t stride = static_cast<size_t>(w) * channels;
  std::vector<unsigned char> flipped;
  const unsigned char* rows = pixels.data();
  if (bottomUp) {
    flipped.resize(stride * h);
    // With 3 rows, row 0 is filled from row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < h; ++y)
      std::memcpy(&flipped[stride * y], &pixels[stride * (h - 1 - y)], stride);
    rows = flipped.data();
  }
  if (!stbi_write_png_to_func(sink, &png, w, h, channels, rows, static_cast<int>(stride)))
    png.clear();
  return png;
}

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba,
              bool bottomUp, std::string& error) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) {
    error = "cannot write '" + path + "': no picture to write";
    return false;
  }
  std::vector<unsigned char> png = encodePng(w, h, 4, rgba, bottomUp);
  if (png.empty()) {
    error = "cannot write '" + path + "': PNG encoding failed";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose comes first in the condition so the file is closed even after a short write. It also
  // flushes buffered bytes, so its failure counts as a failed write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    std::remove(path.c_str());
  }
  return ok;
}

}  // namespace eng
