// The match test: which piece of paper is seen on top from above, point by point, in the real
// figure and in the reference figure.
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "origami/origami.hpp"
#include "origami/origami_samples.hpp"
#include "origami/registered.hpp"
#include "runtime/global.hpp"

namespace game {

namespace {

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

}  // namespace

bool SampleAgrees(const std::string& first, const std::string& second) {
  bool paper1 = startsWith(first, "origami.") || startsWith(first, "origamiFigure");
  bool paper2 = startsWith(second, "origami.") || startsWith(second, "origamiFigure");
  if (!paper1 && !paper2) return true;
  bool pieces = startsWith(first, "origami.") && startsWith(second, "origami.");
  bool roots = startsWith(first, "origamiFigure") && startsWith(second, "origamiFigure");
  return (pieces || roots) && first.find(second) != std::string::npos;
}

std::vector<eng::Vec3> MatchSamples(float a) {
  std::vector<eng::Vec3> q;
  q.reserve(100);
  const eng::Vec3 offsets[] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int o = 0; o < 5; ++o)
    for (int t = 0; t < 5; ++t)
      for (const eng::Vec3& e : offsets)
        q.push_back(eng::Vec3(4 * a - 2 * t * a, 0, 2 * o * a - 4 * a) + e * (a / 2));
  return q;
}

float SampleHalfDepth(const eng::Node& reference) {
  auto* mf = reference.get<eng::MeshFilter>();
  return mf && mf->mesh ? mf->mesh->bounds.size().z / 2 : 0.f;
}

eng::Ray SampleRay(const eng::Node& frame, const eng::Vec3& q) {
  eng::Vec3 up = frame.up();
  return eng::Ray{frame.transformPoint(q) + up * 0.5f, -up};
}

bool Origami::CheckShape() {
  Origami* root = Root();
  eng::World* w = world();
  if (!root || !w || !root->oshape) return false;
  eng::Node* s = root->oshape.get();
  eng::Node* r = root->node();
  int agree = 0, misses = 0;
  for (const eng::Vec3& q : MatchSamples(SampleHalfDepth(*s))) {
    eng::RaycastHit h1, h2;
    bool hit1 = eng::physics::raycast(*w, SampleRay(*s, q), h1, 4.f);
    bool hit2 = eng::physics::raycast(*w, SampleRay(*r, q), h2, 4.f);
    if (!hit1 || !hit2) {
      ++misses;
      continue;
    }
    if (SampleAgrees(h1.node()->name, h2.node()->name)) ++agree;
  }
  // Samples that see nothing are left out, but a figure that nothing was seen of is no match.
  if (misses == 100 || agree != 100 - misses) return false;
  if (Global::Camera) CallRegistered(*Global::Camera->node(), "CameraController", "ResetPlane");
  return true;
}

}  // namespace game
