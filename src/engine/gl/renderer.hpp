#pragma once
// The OpenGL renderer. Each frame it draws every enabled camera in depth order into the bound
// framebuffer: clear (colour and depth, or depth only), opaque meshes sorted by material and
// mesh and drawn many to a draw, the sky behind them (depth-tested at the far plane, so it shades
// only the background), then transparent meshes back to front, then the camera's
// anti-aliasing pass (FXAA over its viewport). After all cameras comes the UI pass.
//
// Needs a current OpenGL 3.3 core (or OpenGL ES 3.0) context, and uses nothing beyond the
// subset the two share.
#include "engine/gl/gl_api.hpp"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/gl/mesh_cache.hpp"
#include "engine/gl/mesh_programs.hpp"
#include "engine/gl/program.hpp"
#include "engine/gl/shadow_map.hpp"
#include "engine/gl/sky_cube.hpp"
#include "engine/gl/texture_cache.hpp"
#include "engine/gl/ui_renderer.hpp"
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
  int batches = 0;  // runs of one material and mesh
  int draws = 0;    // draw calls for them: a run takes one per mesh copies it needs
  int lods = 0;     // draws of a coarser stand-in
  int64_t triangles = 0;
  int vertexLit = 0;  // draws lit at their vertices (faceted meshes)
  int fogged = 0;     // draws wholly past the fog's end, in its colour alone
  int flushes = 0;    // mid-frame hand-overs to the driver
  int skyBakes = 0;  // cube maps of the sky baked, all frames
  int skySun = 0;    // skies drawn with the sun in view
  int uiItems = 0;  // UI images and texts drawn, world and screen space
  int shadowCasters = 0;   // casters the shadow map holds
  int shadowMapDraws = 0;  // shadow maps drawn this frame (0 when the last one still held)
  ShadowQuality shadows = ShadowQuality::Off;  // the quality this frame was drawn with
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

  // Renders `cam` alone (with its world-space canvases, without the screen-space UI) into an
  // offscreen w x h colour target with a 24-bit depth buffer and reads it back: RGBA rows,
  // bottom row first. The camera's own anti-aliasing flag is used; the bound framebuffer,
  // viewport and world's screen size are left as they were. False with a message when the
  // driver cannot make the target.
  bool renderCameraToPixels(World& w, Camera& cam, int width, int height,
                            std::vector<unsigned char>& rgba, std::string& error);

  // Drawn after the screen-space UI, over the whole screen in pixels (origin bottom-left), with
  // depth test off and alpha blending on: room for overlays the UI toolkit does not know.
  std::function<void(World&)> uiPass;

  const RenderStats& stats() const { return stats_; }

  // A mesh's coarser stand-in is drawn while it strays from the true shape by at most this
  // many pixels on screen; 0 always draws the full mesh.
  float lodPixelError = 2.f;

  // The sun's shadows: Low is a 1024-texel map read once a pixel, High a 2048-texel map read
  // four times. They reach `shadowDistance` metres from the camera.
  ShadowQuality shadowQuality = ShadowQuality::Off;
  float shadowDistance = 40.f;
  // When frames take longer than `frameBudgetMs` on average over a second's worth of frames,
  // the shadows step down one quality, and again if that is not enough. Off for runs that must
  // show the quality asked for (pictures).
  bool adaptShadows = true;
  float frameBudgetMs = 16.f;

 private:
  struct Item {
    MeshRenderer* renderer;
    const std::shared_ptr<Mesh>* mesh;
    const Material* material;
    Mat4 model;
    Bounds bounds;
    float radius;    // of the bounds' enclosing sphere
    float maxScale;  // the model's largest axis scale
    int layer;
    bool casts;      // into the sun's shadow map
  };
  // An item as one camera draws it: the mesh itself or one of its stand-ins.
  // How the fog falls on a mesh: per pixel, or the same all over it.
  enum class Fog : uint8_t { Pixel, None, Full };
  struct Drawn {
    const Item* item;
    const std::shared_ptr<Mesh>* mesh;
    const Material* material;  // its own, or the shared one of meshes wholly in fog
    float depth;               // of its bounds' centre along the camera's axis
    Fog fog;
    // Where opaque draws go: the middle of the depths the camera sees of it, so that a ground
    // or a sea under everything comes after what stands on it wherever its centre lies.
    float order = 0.f;
  };
  // How one camera sizes things on screen.
  struct View {
    Vec3 position;
    bool perspective;
    float pixelsPerUnit;  // at unit distance for a perspective camera
    float nearClip;
  };
  struct Lights {
    int dirCount = 0, pointCount = 0;
    float dirDir[12], dirColor[12], pointPosRange[16], pointColor[12];
    Vec3 sunDir{0.3f, 0.45f, 0.84f};
    Vec3 sunColor{1.f, 0.95f, 0.85f};
  };
  void collect(World& w);
  // What the scene walk looks for, by a component's type (and its bases).
  enum class Kind { Other, Renderer, Filter, Camera, Light };
  Kind kindOf(const Component& c);
  std::vector<std::pair<const std::type_info*, Kind>> kinds_;
  const RenderSettings& settings(World& w);
  void drawCamera(World& w, Camera& cam, const RenderSettings& rs, int screenW, int screenH);
  void drawItems(const std::vector<Drawn>& list);
  // Batches of the list (by material and mesh) and their instance rows, uploaded.
  void prepareBatches(const std::vector<Drawn>& list);
  // The sun's depth map for this camera's view; false when it has none this frame.
  bool drawShadowMap(const Camera& cam, float aspect);
  // Draws `casters` into the cleared shadow map with shadowFit_.
  void drawCasters(const std::vector<Drawn>& casters);
  // Steps the shadow quality down when frames run over the budget.
  void adaptShadowQuality();
  // One past the run from `first` that shares its material and mesh: one batch.
  static size_t batchEnd(const std::vector<Drawn>& list, size_t first);
  // Reorders a list sorted by material and mesh (nearest first within each) so that whole
  // batches go nearest first too.
  static void sortBatchesNearestFirst(std::vector<Drawn>& list);
  // How `it` is drawn by the camera of `view`: the coarsest stand-in within lodPixelError.
  Drawn place(const Item& it, const View& view) const;
  // The mesh build for a material under this camera pass and the scene's lights.
  // `part` 0 draws the mesh's gentle triangles, 1 the others (GpuMesh::part).
  MeshProgram* program(const Material& mat, bool textured, const GpuMesh& mesh, Fog fog, int part);
  Material fogMaterials_[2];  // for opaque meshes past the fog's end: one- and two-sided
  void setCameraUniforms(MeshProgram& p);
  void drawSky(const Camera& cam, const Material& sky, int w, int h);
  // Whether the sun's disc or glow can show anywhere in a view of the given half-angle (axis
  // to corner) around `forward`; `brightness` is its colour's largest channel as drawn.
  static bool sunReaches(Vec3 sunDir, Vec3 forward, float halfView, float brightness,
                         float sunSize);
  void applyFxaa(int x, int y, int w, int h, int screenW, int screenH);

  MeshPrograms programs_;
  Program sky_, skyNoSun_, fxaa_, shadowCaster_;
  GLint shadowCasterViewProj_ = -1;
  ShadowMap shadowMap_;
  ShadowFit shadowFit_;
  // What the shadow map was last drawn from: each caster's mesh, its version and its place,
  // with the fit and the map's size. The map is drawn again only when one of them changes.
  struct CasterKey {
    std::weak_ptr<Mesh> mesh;
    uint64_t version;
    Mat4 model;
  };
  std::vector<CasterKey> shadowKeys_;
  int shadowKeptSize_ = 0;  // 0: nothing kept
  bool shadowOn_ = false;  // this camera pass reads the shadow map
  bool shadowFailed_ = false;
  double lastFrameAt_ = 0, slowSum_ = 0;
  double gameTime_ = 0;  // the world's time at this frame: what moves a sea
  void setWaveUniforms(MeshProgram& p, const Material& mat) const;
  int slowFrames_ = 0;
  // What the mesh builds need from the camera being drawn.
  struct CameraPass {
    Mat4 viewProj{1.f};
    Vec3 cameraPos{0.f};
    Vec3 cameraForward{0.f, 0.f, 1.f};
    bool fog = false;
    const RenderSettings* settings = nullptr;
  } pass_;
  unsigned cameraPass_ = 0;
  static constexpr int64_t kFlushTriangles = 10000;
  // The shortest fog ramp: a start at or past the end makes the fog a step at the end.
  static constexpr float kMinFogRamp = 1e-4f;
  int64_t sinceFlush_ = 0;  // triangles recorded since the last flush
  MeshCache meshes_;
  TextureCache textures_;
  UIRenderer ui_;
  std::vector<UIDraw> uiList_;
  GLuint instanceBlock_ = 0, emptyVao_ = 0;
  GLint blockAlign_ = 256;  // offsets a uniform block can be bound at
  SkyCube skyCube_;
  GLuint fxaaTex_ = 0;
  int fxaaW_ = 0, fxaaH_ = 0;
  GLint target_ = 0;  // framebuffer bound when render() began
  bool ready_ = false;
  std::unique_ptr<RenderSettings> fallbackSettings_;

  std::vector<Item> items_;
  std::vector<Ref<MeshRenderer>> shown_;  // marked visible last frame
  std::vector<Camera*> cameras_;
  Lights lights_;
  // One list's runs, their draws, and the instance rows those read.
  struct Batch {
    size_t first, end;
    const GpuMesh* mesh;
  };
  struct Draw {
    size_t batch;
    size_t offset;  // bytes into the instance block's buffer
    GLsizei count;  // instances, the mesh's first `count` copies
  };
  std::vector<Batch> batches_;
  std::vector<Draw> draws_;
  std::vector<float> blockData_;
  RenderStats stats_;
};

// RGBA rows of the bound read framebuffer, bottom row first.
std::vector<unsigned char> readPixels(int x, int y, int w, int h);

}  // namespace eng::gl
