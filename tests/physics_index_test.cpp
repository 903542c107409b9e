// The collider tree behind ray casts stays in step with the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/physics.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

Ray ray(Vec3 o, Vec3 d) { return Ray{o, glm::normalize(d)}; }

struct Tree : ::testing::Test {
  World w;
  BoxCollider* box(const std::string& name, Vec3 pos, Node* parent = nullptr) {
    auto n = Node::create(name);
    n->setLocalPosition(pos);
    auto* c = n->add<BoxCollider>();
    w.adopt(std::move(n), parent);
    return c;
  }
  std::string first(const Ray& r) {
    RaycastHit h;
    return physics::raycast(w, r, h) ? h.node()->name : "";
  }
  // Straight down onto the point from above.
  std::string above(Vec3 p) { return first(ray(p + Vec3(0, 50, 0), {0, -1, 0})); }
};

// What a cast must find: every collider tested on its own, the flags read as a cast reads them.
bool scanNearest(World& w, Ray r, RaycastHit& best, uint32_t mask = kAllLayers) {
  r.direction /= glm::length(r.direction);  // as the cast normalises it, to the last bit
  bool any = false;
  for (Collider* c : w.service<ColliderIndex>()->colliders) {
    Node* n = c->node();
    if (!c->enabled() || !n->activeInHierarchy() || !(mask & (1u << n->layer))) continue;
    RaycastHit h;
    if (c->raycast(r, kInfinity, h) && (!any || h.distance < best.distance)) {
      best = h;
      any = true;
    }
  }
  return any;
}

}  // namespace

TEST_F(Tree, FollowsMovesOfCollidersAndTheirParents) {
  Node* base = w.adopt(Node::create("Base"));
  box("Child", {0, 0, 0}, base);
  box("Loose", {5, 0, 0});
  EXPECT_EQ(above({0, 0, 0}), "Child");  // builds the tree
  base->setLocalPosition({20, 0, 0});
  EXPECT_EQ(above({0, 0, 0}), "");
  EXPECT_EQ(above({20, 0, 0}), "Child");
  base->setLocalEulerAngles({0, 0, 90});
  base->setLocalScale({4, 4, 4});
  EXPECT_EQ(above({21.8f, 0, 0}), "Child");
  // Reparenting without keeping the pose moves the collider with its new parent: turned 90 and
  // scaled 4, it ends up 20 above or below Child.
  Node* loose = w.find("Loose");
  loose->setParent(base, false);
  EXPECT_EQ(above({5, 0, 0}), "");
  Vec3 p = loose->position();
  EXPECT_NEAR(std::abs(p.y), 20.f, 1e-3f);
  EXPECT_EQ(first(ray(p - Vec3(0, 0, 50), {0, 0, 1})), "Loose");
  // Back to a root, keeping the pose: it no longer follows Base.
  loose->setParent(nullptr, true);
  base->setLocalPosition({40, 0, 0});
  EXPECT_EQ(first(ray(p - Vec3(0, 0, 50), {0, 0, 1})), "Loose");
  // Many moves between two casts, and a move back.
  for (int i = 0; i < 100; ++i) base->setLocalPosition({static_cast<float>(i), 0, 0});
  base->setLocalPosition({-30, 0, 0});
  EXPECT_EQ(above({-30, 0, 0}), "Child");
}

TEST_F(Tree, FlagsLayersAndRemovalAreSeenByTheNextCast) {
  auto* a = box("A", {0, 0, 0});
  auto* b = box("B", {0, -3, 0});
  EXPECT_EQ(above({0, 0, 0}), "A");
  a->setEnabled(false);
  EXPECT_EQ(above({0, 0, 0}), "B");
  a->setEnabled(true);
  a->node()->setActive(false);
  EXPECT_EQ(above({0, 0, 0}), "B");
  a->node()->setActive(true);
  a->node()->layer = 3;
  EXPECT_EQ(first(ray({0, 50, 0}, {0, -1, 0})), "A");
  RaycastHit h;
  ASSERT_TRUE(physics::raycast(w, ray({0, 50, 0}, {0, -1, 0}), h, kInfinity, ~(1u << 3)));
  EXPECT_EQ(h.collider, b);
  // Deferred destroy, then a removed component; the tree never hands out either.
  w.destroy(a->node());
  w.tick(0.016);
  EXPECT_EQ(above({0, 0, 0}), "B");
  b->node()->removeComponentNow(b);
  EXPECT_EQ(above({0, 0, 0}), "");
  // Colliders added after the tree was built, in a deactivated parent that comes on later.
  Node* group = w.adopt(Node::create("Group"));
  group->setActive(false);
  box("Late", {0, 1, 0}, group);
  EXPECT_EQ(above({0, 0, 0}), "");
  group->setActive(true);
  EXPECT_EQ(above({0, 0, 0}), "Late");
  w.destroyNow(group);
  EXPECT_EQ(above({0, 0, 0}), "");
  EXPECT_TRUE(w.service<ColliderIndex>()->colliders.empty());
}

TEST_F(Tree, ManyRemovalsBetweenCasts) {
  std::vector<BoxCollider*> row;
  for (int i = 0; i < 40; ++i) row.push_back(box("B" + std::to_string(i), {i * 2.f, 0, 0}));
  EXPECT_EQ(above({0, 0, 0}), "B0");
  // Removing one at a time keeps empty places; past a quarter the tree is rebuilt.
  for (int i = 0; i < 30; ++i) {
    w.destroyNow(row[static_cast<size_t>(i)]->node());
    EXPECT_EQ(above({i * 2.f, 0, 0}), "") << i;
    EXPECT_EQ(above({(i + 1) * 2.f, 0, 0}), "B" + std::to_string(i + 1)) << i;
  }
  EXPECT_EQ(w.service<ColliderIndex>()->colliders.size(), 10u);
}

TEST_F(Tree, ShapeChangesAreSeenNextFrameOrAtOnceWhenTold) {
  auto* a = box("A", {0, 0, 0});
  auto* b = box("B", {10, 0, 0});
  EXPECT_EQ(above({3, 0, 0}), "");
  a->size = Vec3(8, 1, 1);
  a->shapeChanged();
  EXPECT_EQ(above({3, 0, 0}), "A");
  b->center = Vec3(0, 0, 6);
  w.tick(0.016);
  EXPECT_EQ(above({10, 0, 6}), "B");
  // A shrunk shape is exact at once: the cast tests the shape itself.
  a->size = Vec3(1);
  EXPECT_EQ(above({3, 0, 0}), "");
  // A mesh edited in place.
  Node* n = w.adopt(Node::create("M"));
  n->setLocalPosition({0, 0, 20});
  auto mesh = Mesh::box();
  n->add<MeshCollider>()->mesh = mesh;
  EXPECT_EQ(above({0, 0, 23}), "");
  for (Vec3& v : mesh->vertices) v.z *= 8.f;
  mesh->changed();
  w.tick(0.016);
  EXPECT_EQ(above({0, 0, 23}), "M");
}

TEST_F(Tree, MatchesAScanOfEveryColliderThroughRandomChanges) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-20.f, 20.f), unit(0.f, 1.f);
  std::vector<Ref<Node>> nodes;
  auto sheet = Mesh::box({1, 1, 0.01f});
  auto addOne = [&](int i) {
    auto n = Node::create("N" + std::to_string(i));
    n->setLocalPosition({pos(rng), pos(rng), pos(rng)});
    n->setLocalEulerAngles({pos(rng) * 9, pos(rng) * 9, 0});
    n->layer = i % 3;
    if (i % 3 == 0)
      n->add<BoxCollider>()->size = Vec3(1 + unit(rng) * 3, 1, 1);
    else if (i % 3 == 1)
      n->add<SphereCollider>()->radius = 0.3f + unit(rng);
    else
      n->add<MeshCollider>()->mesh = sheet;
    Node* parent = nullptr;
    if (!nodes.empty() && i % 4 == 0) parent = nodes[rng() % nodes.size()].get();
    nodes.emplace_back(w.adopt(std::move(n), parent));
  };
  for (int i = 0; i < 150; ++i) addOne(i);
  int next = 150;
  for (int round = 0; round < 40; ++round) {
    for (int k = 0; k < 12; ++k) {
      Node* n = nodes[rng() % nodes.size()].get();
      if (!n) continue;
      switch (rng() % 9) {
        case 0: n->setLocalPosition({pos(rng), pos(rng), pos(rng)}); break;
        case 1: n->setLocalEulerAngles({pos(rng) * 9, 0, pos(rng) * 9}); break;
        case 2: n->setLocalScale(Vec3(0.5f + unit(rng) * 2)); break;
        case 3: {
          Node* p = nodes[rng() % nodes.size()].get();
          if (p && p != n && !n->isAncestorOf(p)) n->setParent(p, rng() % 2 == 0);
          break;
        }
        case 4: n->setActive(!n->activeSelf()); break;
        case 5: n->getAll<Collider>()[0]->setEnabled(rng() % 2 == 0); break;
        case 6: n->layer = static_cast<int>(rng() % 3); break;
        case 7: w.destroyNow(n); break;
        case 8:
          if (auto* b = n->get<BoxCollider>()) {
            b->size *= 1.5f;
            b->shapeChanged();
          } else {
            addOne(next++);
          }
          break;
      }
    }
    if (auto roots = w.roots(); round % 5 == 0 && !roots.empty())
      w.instantiate(*roots[rng() % roots.size()]);
    for (int i = 0; i < 40; ++i) {
      Ray r = ray({pos(rng), pos(rng), pos(rng)}, {pos(rng), pos(rng), pos(rng)});
      uint32_t mask = i % 4 == 0 ? 0b101u : kAllLayers;
      RaycastHit want, got;
      bool hit = scanNearest(w, r, want, mask);
      ASSERT_EQ(physics::raycast(w, r, got, kInfinity, mask), hit) << round << " " << i;
      if (hit) {
        EXPECT_FLOAT_EQ(got.distance, want.distance) << round << " " << i;
        EXPECT_EQ(got.collider, want.collider) << round << " " << i;
      }
      size_t all = 0;
      Ray unit{r.origin, r.direction / glm::length(r.direction)};
      for (Collider* c : w.service<ColliderIndex>()->colliders) {
        RaycastHit h;
        Node* n = c->node();
        all += c->enabled() && n->activeInHierarchy() && (mask & (1u << n->layer)) &&
               c->raycast(unit, kInfinity, h);
      }
      EXPECT_EQ(physics::raycastAll(w, r, kInfinity, mask).size(), all) << round << " " << i;
    }
  }
}
