#pragma once
// --autoplay: plays the loaded scene's walkthrough through the pointer until the level ends or
// a step fails.
#include <memory>

#include "app/options.hpp"

namespace eng {
class World;
}

namespace app {

class Platform;

// The scene is loaded already. Logs each step and, last, "autoplay: level ended" or
// "autoplay: failed ..."; returns 0 only when the level ended. `keep` is held until the run is
// over, for callers whose world and platform must outlive this call (the browser's frame loop).
int runAutoplay(const Options& o, eng::World& world, Platform& platform,
                std::shared_ptr<const void> keep = nullptr);

}  // namespace app
