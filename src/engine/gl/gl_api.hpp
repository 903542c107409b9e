#pragma once
// The OpenGL API the renderer draws with: desktop GL 3.3 core through libepoxy, or WebGL 2
// (OpenGL ES 3.0) in the browser. The renderer keeps to what both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace eng::gl {

// True on a desktop GL context, false on GLES and WebGL.
inline bool desktopGl() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

}  // namespace eng::gl
