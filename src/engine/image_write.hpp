#pragma once
// PNG files out.
#include <string>
#include <vector>

namespace eng {

// PNG bytes of 3 (RGB) or 4 (RGBA) byte pixels; empty when there is nothing to encode.
// `bottomUp` as below.
std::vector<unsigned char> encodePng(int w, int h, int channels,
                                     const std::vector<unsigned char>& pixels, bool bottomUp);

// Writes RGBA pixels as PNG. `bottomUp`: the first row in `rgba` is the bottom of the picture
// (as GL reads them). False with a message naming the file when it cannot.
bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba,
              bool bottomUp, std::string& error);

}  // namespace eng
