#include "fuzz_target.hpp"

#include <unistd.h>

#include <filesystem>

namespace fuzz {

const std::string& scratchDir() {
  static const std::string dir = [] {
    // Targets write a file or more per input: in memory when the system offers a folder there,
    // so the disk's syncs do not set the pace.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) &&
                                               ::access("/dev/shm", W_OK) == 0
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    auto p = base / ("papershards-fuzz-" + std::to_string(::getpid()));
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
