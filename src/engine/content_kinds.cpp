// Animation clips and timelines as content kinds: content/Clips/*.jsonc and
// content/Timelines/*.jsonc load into their libraries (clips first, since timelines name them)
// before any scene, so fields can name them.
#include "engine/animation_clip.hpp"
#include "engine/content.hpp"
#include "engine/timeline.hpp"

namespace eng {
namespace {

template <class T>
void registerLibraryKind(const char* folder, int order) {
  registerAssetKind<T>(
      folder,
      [](const Json& j, AssetContext&) -> std::shared_ptr<const T> {
        return AssetLibrary<T>::instance().load(j);
      },
      order);
}

const bool g_registered = [] {
  registerLibraryKind<AnimationClip>("Clips", 0);
  registerLibraryKind<TimelineAsset>("Timelines", 1);
  return true;
}();

}  // namespace
}  // namespace eng
