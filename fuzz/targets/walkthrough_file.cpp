// A walkthrough file, read as the autoplayer and the content check read it.
#include "autoplay/walkthrough.hpp"
#include "content_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::ContentLibrary& lib = fuzz::content();
  lib.setFile("Walkthroughs/Fuzz.jsonc", fuzz::text(data, size));
  eng::ContentErrors errors;
  if (!autoplay::loadWalkthrough(lib, "Fuzz", errors) && errors.empty())
    fuzz::fail("a walkthrough refused without a message");
  return 0;
}
