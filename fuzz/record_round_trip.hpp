#pragma once
// A record the game accepted is written and read again: the second text must equal the first
// (what a save writes is what the next start reads).
#include "engine/json_record.hpp"
#include "fuzz_target.hpp"

namespace fuzz {

template <class T>
void expectRoundTrip(const T& accepted, const char* what) {
  const std::string once = eng::toJsonText(accepted);
  T again;
  try {
    again = eng::parseRecord<T>(once);
  } catch (const std::exception& e) {
    fail(std::string(what) + ": its own text is refused: " + e.what() + "\n" + once);
  }
  const std::string twice = eng::toJsonText(again);
  if (twice != once) fail(std::string(what) + ": reads back different:\n" + once + "\n" + twice);
}

}  // namespace fuzz
