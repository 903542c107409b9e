#pragma once
// The figure-file command: lets a loaded level start, plays each origami figure's fold plan
// (<scene>/<root>.plan) through the figure's own fold rules, and writes the folded poses as the
// figure file <scene>/<root>.shape.json into the authoring content folder.
#include <string>

namespace eng {
class World;
}

namespace app {

class Platform;

// Exit code: 0 when every figure of the scene got its file; 1 when the scene has none, a figure
// has no usable plan, or a fold of a plan does not end where it asks (the reason is logged).
int makeShapes(eng::World& w, Platform& platform, const std::string& scene);

}  // namespace app
