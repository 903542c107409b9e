#pragma once
// The OpenGL renderer. Each frame it draws every enabled camera in depth order into the bound
// framebuffer: clear (colour and depth, or depth only), sky, opaque meshes sorted by material
// and mesh and drawn instanced, then transparent meshes back to front, then the camera's
// anti-aliasing pass (FXAA over its viewport). After all cameras comes the UI pass.
//
// Needs a current OpenGL 3.3 core (or OpenGL ES 3.0) context, and uses nothing beyond the
// subset the two share.
#include <epoxy/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/mesh_cache.hpp"
#include "engine/gl/program.hpp"
#include "engine/gl/texture_cache.hpp"
#include "engine/render.hpp"

namespace eng {
class World;
class Camera;
struct RenderSettings;
}  // namespace eng

namespace eng::gl {

struct RenderStats {
  int cameras = 0;
  int drawn = 0;    // renderer draws summed over cameras
  int culled = 0;   // outside a camera's frustum (or layer mask)
  int batches = 0;  // instanced draw calls
  uint64_t meshUploads = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds the shaders; false with the driver's message when it cannot.
  bool init(std::string& error);
  // Draws the world into the bound framebuffer, sized world.screenSize pixels.
  void render(World& w);

  // The UI seam: drawn after every 3D camera, over the whole screen in pixels (origin
  // bottom-left), with depth test off and alpha blending on.
  std::function<void(World&)> uiPass;

  const RenderStats& stats() const { return stats_; }

 private:
  struct Item {
    MeshRenderer* renderer;
    const std::shared_ptr<Mesh>* mesh;
    const Material* material;
    Mat4 model;
    Bounds bounds;
    int layer;
  };
  struct Lights {
    int dirCount = 0, pointCount = 0;
    float dirDir[12], dirColor[12], pointPosRange[16], pointColor[12];
    Vec3 sunDir{0.3f, 0.45f, 0.84f};
    Vec3 sunColor{1.f, 0.95f, 0.85f};
  };
  void collect(World& w);
  void drawCamera(World& w, Camera& cam, const RenderSettings& rs, int screenW, int screenH);
  void drawItems(const std::vector<const Item*>& list, bool transparent);
  void drawSky(const Camera& cam, const Material& sky, int w, int h);
  void applyFxaa(int x, int y, int w, int h, int screenW, int screenH);

  Program mesh_, sky_, fxaa_;
  struct {
    GLint viewProj, color, useTex, tex, unlit, fog, fogColor, fogRange, cameraPos, ambient, dirCount, dirDir,
        dirColor, pointCount, pointPosRange, pointColor;
  } u_{};
  MeshCache meshes_;
  TextureCache textures_;
  GLuint instanceBuffer_ = 0, emptyVao_ = 0;
  GLuint fxaaTex_ = 0;
  int fxaaW_ = 0, fxaaH_ = 0;
  GLint target_ = 0;  // framebuffer bound when render() began
  bool ready_ = false;

  std::vector<Item> items_;
  std::vector<Ref<MeshRenderer>> shown_;  // marked visible last frame
  std::vector<Camera*> cameras_;
  Lights lights_;
  std::vector<InstanceData> instances_;
  RenderStats stats_;
};

// RGBA rows of the bound read framebuffer, bottom row first.
std::vector<unsigned char> readPixels(int x, int y, int w, int h);

}  // namespace eng::gl
