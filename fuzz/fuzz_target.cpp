#include "fuzz_target.hpp"

#include <unistd.h>

#include <filesystem>

namespace fuzz {

const std::string& scratchDir() {
  static const std::string dir = [] {
    auto p = std::filesystem::temp_directory_path() /
             ("papershards-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    static const std::filesystem::path removed = p;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    return p.string();
  }();
  return dir;
}

}  // namespace fuzz
