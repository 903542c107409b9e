#pragma once
// PNG files out.
#include <string>
#include <vector>

namespace eng {

// Writes RGBA pixels as PNG. `bottomUp`: the first row in `rgba` is the bottom of the picture
// (as GL reads them). False with a message naming the file when it cannot.
bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba,
              bool bottomUp, std::string& error);

}  // namespace eng
