#pragma once
// What every fuzz target shares. A target defines LLVMFuzzerTestOneInput (and may define
// LLVMFuzzerInitialize); the same source links with libFuzzer under `make fuzz` and with the
// replay driver (replay_main.cpp) in the test build.
//
// A target returns normally for any input the game refuses with a message; it aborts (fuzz::fail)
// when the game accepts an input and then breaks a promise about it: what it wrote cannot be
// read back, or reads back different.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Log lines are the game's answer to bad input: not shown, thousands a second.
inline void quiet() {
  eng::setLogSink([](eng::LogLevel, const std::string&) {});
}

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
  std::abort();
}

// A folder of this process's own, in memory where the system has one (/dev/shm), else under the
// temporary folder; made once, removed at exit.
const std::string& scratchDir();

}  // namespace fuzz
