// A record stored as CBOR bytes (authoring resources, name.bytes), read as Utils::LoadBFRes reads
// it into the richest record the game keeps, a level snapshot; what is accepted is stored again
// and reads back the same.
#include "engine/files.hpp"
#include "engine/resources.hpp"
#include "fuzz_target.hpp"
#include "state/level_saver.hpp"
#include "util/utils.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Snapshot = game::LevelSaver::AllData;
  static const std::string root = [] {
    std::string r = fuzz::scratchDir() + "/authoring";
    eng::makeDirs(r);
    eng::setAuthoringDir(r);
    return r;
  }();
  eng::writeFileAtomic(root + "/Fuzz.bytes", fuzz::text(data, size));
  std::optional<Snapshot> once;
  try {
    once = Utils::LoadBFRes<Snapshot>("Fuzz");
  } catch (const eng::RecordError& e) {
    if (std::string(e.what()).rfind("Fuzz.bytes: ", 0) != 0)
      fuzz::fail(std::string("a refusal that does not name the file: ") + e.what());
    return 0;
  }
  if (!once) fuzz::fail("the file was not found");
  Utils::SaveBFRes(*once, "Again");
  std::optional<Snapshot> again;
  try {
    again = Utils::LoadBFRes<Snapshot>("Again");
  } catch (const eng::RecordError& e) {
    fuzz::fail(std::string("its own bytes are refused: ") + e.what());
  }
  if (!again || eng::toJsonText(*again) != eng::toJsonText(*once))
    fuzz::fail("stored bytes read back different");
  return 0;
}
