/*
 * Node behaviours driven by the engine's start, update, enable and disable calls. The two vertex
 * animations take a private mesh copy in start and keep its vertices as an unmoved original. Their
 * updates compute positions from that original into a second buffer and then hand it to the mesh,
 * so rounding does not build up from frame to frame.
 */
#include "objects/small_behaviours.hpp"

#include <cmath>
#include <random>

#include "engine/camera.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "frontend/sound.hpp"
#include "runtime/global.hpp"

namespace game {

void Knopka::onEnable() {
  auto* b = node()->get<eng::Button>();
  if (!b) return;
  listener_ = b->addListener([] {
    if (Global::Sound) Global::Sound->Play("set", false, false, 1.f);
  });
}

void Knopka::onDisable() {
  if (auto* b = node()->get<eng::Button>(); b && listener_ >= 0) b->removeListener(listener_);
  listener_ = -1;
}

namespace {
// The node's own mesh copy, so editing vertices leaves the shared mesh alone.
std::shared_ptr<eng::Mesh> ownMesh(eng::Node& n) {
  auto* f = n.get<eng::MeshFilter>();
  if (!f || !f->mesh) return nullptr;
  // The filter is pointed at the copy too, so what the behaviour edits is what the node shows.
  f->mesh = std::make_shared<eng::Mesh>(*f->mesh);
  return f->mesh;
}
}  // namespace

void Billboard::start() {
  placed_.reset();
  mesh = ownMesh(*node());
  if (!mesh) return;
  originalVerts = mesh->vertices;
  rotatedVerts.resize(originalVerts.size());
}

void Billboard::update() {
  const eng::Camera* cam = eng::Camera::main(*world());
  if (!mesh || !cam) return;
  const eng::Node& c = *cam->node();
  // Vertices live in node space, so the node's own rotation is undone before the camera's is
  // applied. With the node turned 30 degrees about the up axis and the camera 50, q is a turn of
  // 20.
  eng::Quat q = glm::inverse(node()->rotation()) * eng::lookRotation(c.forward(), c.up());
  if (placed_ == q) return;
  placed_ = q;
  for (size_t i = 0; i < originalVerts.size(); ++i) rotatedVerts[i] = q * originalVerts[i];
  mesh->vertices = rotatedVerts;
  mesh->changed();
}

void Deform::start() {
  mesh = ownMesh(*node());
  if (mesh) {
    originalVerts = mesh->vertices;
    rotatedVerts.resize(originalVerts.size());
  }
  // Each plant starts at its own phase; seeded by name so runs repeat.
  std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>{}(node()->name)));
  d = std::uniform_real_distribution<float>(0.f, 10.f)(rng);
  if (node()->name.find("Grass") != std::string::npos) mod = 2;
  rend = node()->get<eng::MeshRenderer>();
}

void Deform::update() {
  // The phase d stands still while the piece is hidden, so the sway resumes where it stopped.
  if (!mesh || !rend || !rend->visible) return;
  d += world()->deltaTime();
  for (size_t i = 0; i < originalVerts.size(); ++i) {
    const eng::Vec3& v = originalVerts[i];
    // The shift is at most m: a vertex at height 2 with mod 1 moves up to 0.1 along x and z, with
    // mod 2 up to 0.2, and one at height 0 stays put.
    float m = v.y * 0.05f * mod;
    rotatedVerts[i] = eng::Vec3(v.x + m * std::sin(m + d * 0.5f), v.y, v.z + m * std::sin(d + m));
  }
  mesh->vertices = rotatedVerts;
  mesh->changed();
}

void NoFog::start() {
  if (auto* rs = world()->service<eng::RenderSettings>()) doWeHaveFogInScene = rs->fog;
}

void NoFog::onEnable() {
  if (auto* c = node()->get<eng::Camera>()) c->fog = false;
}

void NoFog::onDisable() {
  if (auto* c = node()->get<eng::Camera>()) c->fog = true;
}

PAPER_REGISTER(Knopka) {}
PAPER_REGISTER(Billboard) {}
PAPER_REGISTER(Deform) { t.field("mod", &Deform::mod); }
PAPER_REGISTER(NoFog) {}

}  // namespace game
