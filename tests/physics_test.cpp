// Colliders and ray casts.
#include <gtest/gtest.h>

#include <string>

#include "engine/mesh_codec.hpp"
#include "engine/physics.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off. The
// default of 1e-4 leaves room for float rounding in the matrices.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Normalising d makes hit distances come out in world units whatever length a test passes. A zero
// d has no direction and would give NaN.
Ray ray(Vec3 o, Vec3 d) { return Ray{o, glm::normalize(d)}; }

struct Scene : ::testing::Test {
  World w;
  // The pose is set before the world takes ownership. The returned pointer does not own the node
  // and is valid only while the node stays in w.
  Node* add(const std::string& name, Vec3 pos, Vec3 scale = Vec3(1.f), Vec3 euler = Vec3(0.f)) {
    auto n = Node::create(name);
    n->setLocalPosition(pos);
    n->setLocalScale(scale);
    n->setLocalEulerAngles(euler);
    return w.adopt(std::move(n));
  }
  BoxCollider* box(const std::string& name, Vec3 pos, Vec3 scale = Vec3(1.f), Vec3 euler = Vec3(0.f)) {
    return add(name, pos, scale, euler)->add<BoxCollider>();
  }
  // The mesh is assigned after the collider has joined a node already in the world, so the
  // collider must pick it up at cast time.
  MeshCollider* mesh(const std::string& name, std::shared_ptr<Mesh> m, Vec3 pos,
                     Vec3 scale = Vec3(1.f), Vec3 euler = Vec3(0.f)) {
    auto* c = add(name, pos, scale, euler)->add<MeshCollider>();
    c->mesh = std::move(m);
    return c;
  }
  // A miss gives the empty string, so tests compare against "" to assert that nothing was hit.
  // This works as long as the nodes in a test have names.
  std::string first(const Ray& r, float maxDistance = kInfinity, uint32_t mask = kAllLayers) {
    RaycastHit h;
    return physics::raycast(w, r, h, maxDistance, mask) ? h.node()->name : "";
  }
};

}  // namespace

TEST_F(Scene, ThinMeshSheetIsHitFromBothSides) {
  mesh("Sheet", Mesh::box({1, 1, 0.001f}), {0, 0, 5});
  mesh("Paper", Mesh::quad({1, 1}), {3, 0, 5});  // one face only, still two-sided
  for (float side : {-1.f, 1.f}) {
    SCOPED_TRACE(side);
    RaycastHit h;
    ASSERT_TRUE(physics::raycast(w, ray({0.1f, 0.2f, 5 + 10 * side}, {0, 0, -side}), h));
    EXPECT_EQ(h.node()->name, "Sheet");
    // The sheet is 0.001 thick, so its near face lies 0.0005 in front of z 5: a cast from 10 away
    // travels 9.9995. The tolerance is a fifth of that half thickness, so a hit on the middle or
    // the far face would fail.
    EXPECT_NEAR(h.distance, 10 - 0.0005f, 1e-4f);
    expectNear(h.point, {0.1f, 0.2f, 5 + 0.0005f * side});
    expectNear(h.normal, {0, 0, side});
    ASSERT_TRUE(physics::raycast(w, ray({3, 0, 5 + 2 * side}, {0, 0, -side}), h));
    EXPECT_EQ(h.node()->name, "Paper");
    // The quad has a single face, so the normal has to be turned toward the ray's origin: +z when
    // cast from z 7, -z when cast from z 3.
    expectNear(h.normal, {0, 0, side});
  }
  // Edge-on and just beside it: no hit.
  EXPECT_EQ(first(ray({0.6f, 0, 0}, {0, 0, 1})), "");
}

TEST_F(Scene, BoxAndSphereHitsFromOutsideButNotFromInside) {
  box("Box", {0, 0, 10});
  auto* s = add("Ball", {5, 0, 10})->add<SphereCollider>();
  s->radius = 1.f;
  RaycastHit h;
  ASSERT_TRUE(physics::raycast(w, ray({0, 0, 0}, {0, 0, 1}), h));
  EXPECT_FLOAT_EQ(h.distance, 9.5f);
  expectNear(h.normal, {0, 0, -1});
  ASSERT_TRUE(physics::raycast(w, ray({5, 0, 20}, {0, 0, -1}), h));
  // The ball's surface reaches z 11, and the ray comes down from z 20, which leaves 9.
  EXPECT_FLOAT_EQ(h.distance, 9.f);
  expectNear(h.normal, {0, 0, 1});
  expectNear(h.point, {5, 0, 11});
  // Starting inside a solid: it is not hit, and what lies beyond still is.
  EXPECT_EQ(first(ray({0, 0, 10}, {1, 0, 0})), "Ball");
  // The origin is the ball's centre, so the ball is passed over and the ray goes on to the box at
  // x 0.
  EXPECT_EQ(first(ray({5, 0, 10}, {-1, 0, 0})), "Box");
  // A mesh box is two-sided: from inside it hits the far wall.
  mesh("Shell", Mesh::box({2, 2, 2}), {0, 10, 0});
  ASSERT_TRUE(physics::raycast(w, ray({0, 10, 0}, {1, 0, 0}), h));
  EXPECT_FLOAT_EQ(h.distance, 1.f);
  // The normal points back into the shell, against the ray, although the wall's outward side is
  // +x.
  expectNear(h.normal, {-1, 0, 0});
}

// The steps build on each other: Near stays on layer 5 from here to the end, and each switch is
// undone before the next one is tried.
TEST_F(Scene, FiltersLayersStateAndDistance) {
  auto* near = box("Near", {0, 0, 2});
  auto* far = box("Far", {0, 0, 6});
  Ray r = ray({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(first(r), "Near");
  near->node()->layer = 5;
  // The mask holds one bit per layer, so ~(1u << 5) admits every layer but 5, and 1u << 5 admits
  // that layer alone.
  EXPECT_EQ(first(r, kInfinity, ~(1u << 5)), "Far");
  EXPECT_EQ(first(r, kInfinity, 1u << 5), "Near");
  near->setEnabled(false);
  EXPECT_EQ(first(r), "Far");
  near->setEnabled(true);
  near->node()->setActive(false);
  EXPECT_EQ(first(r), "Far");
  // A collider below an inactive parent is skipped too.
  far->node()->setParent(near->node());
  EXPECT_EQ(first(r), "");
  near->node()->setActive(true);
  // The limit: the near face of Far is 5.5 away.
  EXPECT_EQ(first(r, 5.4f, 1u << 0), "");
  // The mask leaves out Near, which is active again and closer. Far kept its world place when it
  // was parented: with its local z of 6 kept instead, it would sit at z 8 and this cast would
  // miss.
  EXPECT_EQ(first(r, 5.6f, 1u << 0), "Far");
  // Removed and destroyed colliders are gone from the index.
  near->node()->removeComponentNow(near);
  // The pointer far dangles from here on, as near does after the line above, so only the index is
  // examined below.
  w.destroyNow(far->node());
  EXPECT_EQ(first(r), "");
  EXPECT_TRUE(w.service<ColliderIndex>()->colliders.empty());
}

// The nodes are added in the order C, A, B, so the expected order can't come from insertion. Off
// spans x 3.5 to 4.5 and the ray at x 0 misses it.
TEST_F(Scene, AllHitsAreSortedByDistance) {
  box("C", {0, 0, 9});
  mesh("A", Mesh::quad(), {0, 0, 3});
  auto* s = add("B", {0, 0, 6})->add<SphereCollider>();
  s->radius = 0.25f;
  box("Off", {4, 0, 5});
  auto hits = physics::raycastAll(w, ray({0, 0, 0}, {0, 0, 1}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].node()->name, "A");
  EXPECT_EQ(hits[1].node()->name, "B");
  EXPECT_EQ(hits[2].node()->name, "C");
  EXPECT_FLOAT_EQ(hits[1].distance, 5.75f);
  // A at 3 and B at 5.75 are within the limit of 6, while the near face of C at 8.5 is not.
  EXPECT_EQ(physics::raycastAll(w, ray({0, 0, 0}, {0, 0, 1}), 6.f).size(), 2u);
}

// Past a node: every collider of that node is passed, whatever lies between them.
TEST_F(Scene, CastPastANodeSkipsAllItsColliders) {
  BoxCollider* a = box("A", {0, 0, 3});
  // The centre is an offset in the node's own space, so this second box spans z 5.5 to 6.5,
  // between the first one and B.
  a->node()->add<BoxCollider>()->center = {0, 0, 3};
  box("B", {0, 0, 9});
  Ray r = ray({0, 0, 0}, {0, 0, 1});
  RaycastHit h;
  ASSERT_TRUE(physics::raycastPast(w, r, *a->node(), h));
  EXPECT_EQ(h.node()->name, "B");
  EXPECT_FLOAT_EQ(h.distance, 8.5f);
  EXPECT_FALSE(physics::raycastPast(w, r, *a->node(), h, 8.f));
  EXPECT_FALSE(physics::raycastPast(w, r, *a->node(), h, kInfinity, 1u << 5));
  // With B passed over instead, the nearest hit is the first box of A, whose face is at 3 - 0.5.
  ASSERT_TRUE(physics::raycastPast(w, r, *w.find("B"), h));
  EXPECT_EQ(h.node()->name, "A");
  EXPECT_FLOAT_EQ(h.distance, 2.5f);
}

TEST_F(Scene, ScaledAndRotatedCollidersUseTheFullMatrix) {
  // Stretched along x by 4 and turned 90 degrees about y: 4 deep along z, 1 wide along x.
  box("Plank", {0, 0, 10}, {4, 1, 1}, {0, 90, 0});
  RaycastHit h;
  ASSERT_TRUE(physics::raycast(w, ray({0, 0, 0}, {0, 0, 1}), h));
  EXPECT_NEAR(h.distance, 8.f, 1e-4f);
  expectNear(h.normal, {0, 0, -1});
  // The plank is only 0.5 to either side of x 0, so x 0.6 misses. Scaling after turning would
  // leave it 4 wide and this ray would hit.
  EXPECT_EQ(first(ray({0.6f, 0, 0}, {0, 0, 1})), "");
  // At z 11.5 the ray crosses the turned plank, which spans z 8 to 12, and meets its side at x
  // 0.5.
  ASSERT_TRUE(physics::raycast(w, ray({10, 0, 11.5f}, {-1, 0, 0}), h));
  EXPECT_NEAR(h.distance, 9.5f, 1e-4f);
  expectNear(h.normal, {1, 0, 0});

  // Squashed sphere: an ellipsoid 1 high, 4 wide, and its normal follows the surface.
  auto* e = add("Egg", {0, 20, 0}, {4, 1, 1})->add<SphereCollider>();
  // The default radius is 0.5, so the scale gives half axes of 2 along x and 0.5 along y. The top
  // is at y 20.5, 9.5 below the origin of the ray.
  ASSERT_TRUE(physics::raycast(w, ray({0, 30, 0}, {0, -1, 0}), h));
  EXPECT_NEAR(h.distance, 9.5f, 1e-4f);
  ASSERT_TRUE(physics::raycast(w, ray({-10, 20, 0}, {1, 0, 0}), h));
  EXPECT_NEAR(h.distance, 8.f, 1e-4f);
  expectNear(h.normal, {-1, 0, 0});
  ASSERT_TRUE(physics::raycast(w, ray({1, 30, 0}, {0, -1, 0}), h));
  // At x 1 the surface slopes away, so the normal leans toward +x by about 0.14. It must be
  // brought back to unit length after the uneven scale, as the next check shows.
  EXPECT_GT(h.normal.x, 0.f);
  EXPECT_NEAR(glm::length(h.normal), 1.f, 1e-5f);
  EXPECT_EQ(h.collider, e);

  // A thin mesh sheet under a parent's scale and turn, moved after a first cast.
  Node* parent = add("Parent", {0, -20, 0}, {2, 2, 2});
  auto* sheet = mesh("Tilted", Mesh::box({1, 1, 0.001f}), {0, 0, 0});
  // Passing false keeps the local pose, so the sheet moves to the parent's origin at y -20 and
  // doubles in size. Its half thickness becomes 0.001.
  sheet->node()->setParent(parent, false);
  ASSERT_TRUE(physics::raycast(w, ray({0, -19.5f, -5}, {0, 0, 1}), h));
  EXPECT_NEAR(h.distance, 5 - 0.001f, 1e-4f);
  parent->setLocalEulerAngles({90, 0, 0});  // now lies flat, facing up and down
  // Lying flat at y -20, the sheet is half a unit below this ray. A pose kept from the cast before
  // the turn would still be hit here.
  EXPECT_EQ(first(ray({0, -19.5f, -5}, {0, 0, 1})), "");
  ASSERT_TRUE(physics::raycast(w, ray({0.5f, -25, 0.5f}, {0, 1, 0}), h));
  EXPECT_NEAR(h.distance, 5 - 0.001f, 1e-4f);
  expectNear(h.normal, {0, -1, 0});
}

// A zero scale makes the matrix singular, so there is no inverse to take the ray into local space.
// The mesh collapses onto the plane z 5 and is still hit there, while the box collider scaled the
// same way is missed.
TEST_F(Scene, FlattenedMeshIsStillHit) {
  mesh("Flat", Mesh::box(), {0, 0, 5}, {1, 1, 0});
  box("FlatBox", {3, 0, 5}, {1, 1, 0});
  RaycastHit h;
  ASSERT_TRUE(physics::raycast(w, ray({0, 0, 0}, {0, 0, 1}), h));
  EXPECT_FLOAT_EQ(h.distance, 5.f);
  expectNear(h.normal, {0, 0, -1});
  EXPECT_EQ(first(ray({3, 0, 0}, {0, 0, 1})), "");
}

TEST_F(Scene, MeshColliderFallsBackToTheFilterMesh) {
  Node* n = add("Filtered", {0, 0, 4});
  n->add<MeshFilter>()->mesh = Mesh::sphere(1.f);
  auto* c = n->add<MeshCollider>();
  RaycastHit h;
  ASSERT_TRUE(physics::raycast(w, ray({0, 0, 0}, {0, 0, 1}), h));
  // The sphere mesh is made of flat triangles that may lie slightly inside the true radius, hence
  // the wider tolerance.
  EXPECT_NEAR(h.distance, 3.f, 0.02f);
  EXPECT_EQ(h.collider, c);
  expectNear(c->worldBounds().min, {-1, -1, 3});
  // A copy uses its own node's filter, and a replaced filter mesh is seen at once.
  Node* copy = w.instantiate(*n);
  copy->get<MeshFilter>()->mesh = Mesh::box({4, 4, 4});
  copy->setPosition({10, 0, 4});
  ASSERT_TRUE(physics::raycast(w, ray({10, 0, 0}, {0, 0, 1}), h));
  EXPECT_NEAR(h.distance, 2.f, 1e-4f);
  EXPECT_EQ(h.node(), copy);
  // Only the filter's pointer changes here, with no call on the collider. The next cast must read
  // the new box, whose face is at 4 - 0.5.
  n->get<MeshFilter>()->mesh = Mesh::box({1, 1, 1});
  ASSERT_TRUE(physics::raycast(w, ray({0, 0, 0}, {0, 0, 1}), h));
  EXPECT_NEAR(h.distance, 3.5f, 1e-4f);
}

TEST_F(Scene, InstantiatedCollidersAreIndexedOnTheirOwnPose) {
  auto* orig = box("Orig", {0, 0, 5});
  RaycastHit h;
  ASSERT_TRUE(physics::raycast(w, ray({0, 0, 0}, {0, 0, 1}), h));  // caches Orig's pose
  Node* copy = w.instantiate(*orig->node());
  copy->name = "Copy";
  copy->setPosition({0, 0, 2});
  // Copy's near face is at 1.5 and Orig's at 4.5. A copy that took over the cached pose would
  // still be at z 5.
  EXPECT_EQ(first(ray({0, 0, 0}, {0, 0, 1})), "Copy");
  EXPECT_EQ(w.service<ColliderIndex>()->colliders.size(), 2u);
}

TEST(PhysicsContent, CollidersAreRegisteredWithTheirBase) {
  auto& reg = TypeRegistry::instance();
  const TypeInfo* box = reg.find("BoxCollider");
  ASSERT_TRUE(box && reg.find("Collider") && reg.find("SphereCollider"));
  BoxCollider b;
  box->field("isTrigger")->read(b, Json(true), nullptr);
  box->field("size")->read(b, Json::parse("[1,2,3]"), nullptr);
  EXPECT_TRUE(b.isTrigger);
  EXPECT_EQ(b.size, Vec3(1, 2, 3));
  EXPECT_EQ(reg.typeOf(b), box);
  MeshCollider m;
  reg.find("MeshCollider")->field("mesh")->read(m, Json::parse(R"({"box":[1,1,1]})"), nullptr);
  ASSERT_TRUE(m.mesh);
  // The base type can be looked up, but asking the registry to create one throws.
  EXPECT_THROW(reg.find("Collider")->create(), FieldError);

  MeshRenderer r;
  reg.find("MeshRenderer")->field("material")->read(r, Json::parse(R"({"color":[1,0,0,1]})"), nullptr);
  EXPECT_EQ(r.sharedMaterial->color, Color(1, 0, 0, 1));
  Light l;
  reg.find("Light")->field("kind")->read(l, Json("Point"), nullptr);
  EXPECT_EQ(l.kind, Light::Kind::Point);
}

TEST(MeshRenderer, MaterialIsCopiedOnFirstWriteAndAfterReplacement) {
  auto shared = std::make_shared<Material>();
  MeshRenderer a;
  a.sharedMaterial = shared;
  MeshRenderer b(a);
  a.material().color = Color(1, 0, 0, 1);
  EXPECT_EQ(shared->color, Color(1.f));
  // Writing through a gave a its own material, while b still points at the shared one.
  EXPECT_EQ(b.sharedMaterial, shared);
  Material& own = a.material();
  EXPECT_EQ(&own, &a.material());
  MeshRenderer c(a);  // a copy of a renderer with its own material copies again on write
  c.material().color = Color(0, 1, 0, 1);
  EXPECT_EQ(a.material().color, Color(1, 0, 0, 1));
  // Assigning sharedMaterial must also end a's claim to a private copy. Otherwise the write below
  // would go straight into the shared material.
  a.sharedMaterial = shared;
  a.material().color = Color(0, 0, 1, 1);
  EXPECT_EQ(shared->color, Color(1.f));
}
