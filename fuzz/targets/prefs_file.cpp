// The preferences file: whatever its bytes, the start keeps what it could read, and the next
// start (and a save) find the same entries.
#include <filesystem>

#include "engine/files.hpp"
#include "engine/prefs.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::scratchDir() + "/prefs";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  eng::makeDirs(dir);
  const std::string file = dir + "/prefs.json";
  eng::writeFileAtomic(file, fuzz::text(data, size));

  eng::Prefs first(file);
  eng::Prefs second(file);
  if (second.values() != first.values()) fuzz::fail("a second start reads other entries");
  second.setInt("fuzz", 7);
  if (!second.save()) fuzz::fail("a save after a damaged file fails");
  eng::Prefs third(file);
  auto expected = first.values();
  expected["fuzz"] = 7;
  if (third.values() != expected) fuzz::fail("a save loses entries");
  return 0;
}
