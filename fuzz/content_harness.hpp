#pragma once
// The packaged content, loaded once per fuzz process, with one file replaced by the input.
#include <memory>
#include <string>

#include "app/content_setup.hpp"
#include "engine/content.hpp"
#include "engine/content_document.hpp"
#include "engine/resources.hpp"
#include "fuzz_target.hpp"

namespace fuzz {

inline eng::ContentLibrary& content() {
  static std::shared_ptr<eng::ContentLibrary> lib = [] {
    quiet();
    eng::setResourcesDir(app::contentRoot().string());
    auto l = std::make_shared<eng::ContentLibrary>(app::contentRoot(), "content");
    eng::ContentErrors errors;
    l->loadAssets(errors);  // the clips and timelines other files name
    return l;
  }();
  return *lib;
}

// The input as a content file's document, as the loader parses it; null when it refuses it.
inline std::shared_ptr<eng::Document> document(const uint8_t* data, size_t size) {
  eng::ContentErrors errors;
  auto doc = eng::parseDocument("content/Fuzz.jsonc", text(data, size), errors);
  if (!doc && errors.empty()) fail("a refused document without a message");
  return doc;
}

}  // namespace fuzz
