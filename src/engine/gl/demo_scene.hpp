#pragma once
// A scene built in code for looking at the renderer and for timing it: ground, a field of boxes,
// cylinders and spheres with vertex colours, a glass pane, an unlit beam, a double-sided sheet,
// sun and sky, fog, and a second camera in a corner viewport.
namespace eng {
class World;
}

namespace eng::gl {

// `objects` shapes are laid out on a grid in front of the main camera.
void buildDemoScene(World& w, int objects);

}  // namespace eng::gl
