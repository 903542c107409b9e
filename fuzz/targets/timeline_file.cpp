// A timeline file (cutscenes), naming the packaged clips.
#include "content_harness.hpp"
#include "engine/timeline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::content();
  auto doc = fuzz::document(data, size);
  if (!doc) return 0;
  try {
    (void)eng::TimelineAsset::fromJson(doc->root);
  } catch (const eng::FieldError&) {
  }
  return 0;
}
