/*
 * Fills a world with a fixed test scene: fog and ambient settings, a light, a ground plane, a grid
 * of simple shapes, a few special materials and two cameras. Each node is built first and then
 * handed to the world with adopt, and the raw pointers kept afterwards are only used for final
 * placement. Nothing is random, so the same object count gives the same scene settings each time.
 */
#include "engine/gl/demo_scene.hpp"

#include <cmath>
#include <memory>

#include "engine/camera.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"

namespace eng::gl {

namespace {
std::shared_ptr<Material> material(const char* name, Color c) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = c;
  return m;
}
// The mesh and material are held by shared pointer, so many shapes can use one of each; editing a
// material later alters every shape that has it.
Node* shape(World& w, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
            Vec3 pos) {
  auto n = Node::create(name);
  n->setLocalPosition(pos);
  n->add<MeshFilter>()->mesh = std::move(mesh);
  n->add<MeshRenderer>()->sharedMaterial = std::move(mat);
  return w.adopt(std::move(n));
}
// A box whose top is lighter than its foot, by vertex colour.
std::shared_ptr<Mesh> shadedBox() {
  auto m = Mesh::box(Vec3(1.f));
  m->colors.resize(m->vertices.size());
  for (size_t i = 0; i < m->vertices.size(); ++i)
    m->colors[i] = m->vertices[i].y > 0 ? Color(1.f) : Color(0.55f, 0.55f, 0.6f, 1.f);
  m->changed();
  return m;
}
}  // namespace

// Nodes are only added, so a second call on the same world lays another set over the first.
void buildDemoScene(World& w, int objects) {
  auto& rs = w.ensureService<RenderSettings>();
  rs.fog = true;
  rs.fogColor = Color(0.74f, 0.82f, 0.9f, 1.f);
  rs.fogStart = 15.f;
  rs.fogEnd = 90.f;
  rs.ambient = Color(0.42f, 0.44f, 0.5f, 1.f);
  rs.skybox = material("Sky", Color(1.f));
  rs.skybox->setFloat("_Rotation", 30.f);

  auto sun = Node::create("Sun");
  sun->setLocalEulerAngles(Vec3(40.f, -35.f, 0.f));
  auto* l = sun->add<Light>();
  l->color = Color(1.f, 0.96f, 0.88f, 1.f);
  l->intensity = 0.8f;
  w.adopt(std::move(sun));

  auto ground = material("Ground", Color(0.55f, 0.62f, 0.45f, 1.f));
  shape(w, "Ground", Mesh::plane(Vec2(240.f), 8), ground, Vec3(0, 0, 60));

  std::shared_ptr<Mesh> meshes[] = {shadedBox(), Mesh::cylinder(0.5f, 1.f, 20),
                                    Mesh::sphere(0.5f, 10, 20)};
  std::shared_ptr<Material> mats[] = {
      material("Red", Color(0.9f, 0.25f, 0.2f, 1.f)), material("Blue", Color(0.25f, 0.4f, 0.9f, 1.f)),
      material("Paper", Color(0.95f, 0.92f, 0.85f, 1.f)),
      material("Ochre", Color(0.85f, 0.65f, 0.2f, 1.f))};
  // The side of the smallest square grid that holds all objects: 10 objects give 4, filling rows
  // of 4, 4 and 2.
  int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(objects)))));
  float spacing = 2.4f;
  for (int i = 0; i < objects; ++i) {
    int gx = i % side, gz = i / side;
    Vec3 p((gx - side * 0.5f) * spacing, 0.5f, 4.f + gz * spacing);
    // The mesh changes with every object, the material after every third and again with each row.
    // With side 4, object 5 is in row 1 and takes mesh 2 and material (1 + 1) % 4 = 2.
    Node* n = shape(w, "Shape", meshes[i % 3], mats[(i / 3 + gz) % 4], p);
    n->setLocalEulerAngles(Vec3(0.f, static_cast<float>((i * 37) % 90), 0.f));
    // The remainder runs from 0 to 6, so s stays between 0.6 and 1; object 1 gives 13 % 7 = 6 and
    // thus 1.
    float s = 0.6f + 0.4f * static_cast<float>((i * 13) % 7) / 6.f;
    n->setLocalScale(Vec3(s, s * (1.f + (i % 5) * 0.3f), s));
    // Replaces the height given to shape() with half the scaled height, so that unit-high, centred
    // meshes stand on y = 0. Object 1 has s = 1 and a stretch of 1.3, so its centre is at 0.65. A
    // change to the scale above must be repeated here.
    n->setLocalPosition(Vec3(p.x, 0.5f * s * (1.f + (i % 5) * 0.3f), p.z));
  }

  auto glass = material("Glass", Color(0.6f, 0.85f, 1.f, 0.35f));
  glass->transparent = true;
  glass->doubleSided = true;
  Node* pane = shape(w, "Glass", Mesh::quad(Vec2(3.f, 2.f)), glass, Vec3(-1.5f, 1.2f, 2.5f));
  pane->setLocalEulerAngles(Vec3(0, 20, 0));

  auto beam = material("Beam", Color(1.f, 0.9f, 0.3f, 1.f));
  beam->unlit = true;
  Node* b = shape(w, "Beam", Mesh::cylinder(0.08f, 6.f, 12), beam, Vec3(2.2f, 1.5f, 3.f));
  b->setLocalEulerAngles(Vec3(0, 0, 60));

  auto sheet = material("Sheet", Color(1.f, 1.f, 1.f, 1.f));
  sheet->doubleSided = true;
  auto sheetMesh = Mesh::quad(Vec2(1.6f, 1.6f));
  sheetMesh->colors = {Color(1, 0.5f, 0.5f, 1), Color(1, 1, 0.5f, 1), Color(0.5f, 1, 0.6f, 1),
                       Color(0.5f, 0.7f, 1, 1)};
  sheetMesh->changed();
  Node* s = shape(w, "Sheet", sheetMesh, sheet, Vec3(0.3f, 1.3f, 1.5f));
  s->setLocalEulerAngles(Vec3(0, 160, 15));

  auto cam = Node::create("Main Camera");
  cam->tag = "MainCamera";
  cam->setLocalPosition(Vec3(0.f, 4.f, -4.f));
  cam->setLocalEulerAngles(Vec3(18.f, 0.f, 0.f));
  auto* c = cam->add<Camera>();
  c->fieldOfView = 60.f;
  c->farClip = 300.f;
  c->antiAliasing = true;
  w.adopt(std::move(cam));

  // A top-down orthographic view in the lower right corner, without fog.
  auto top = Node::create("Map Camera");
  top->setLocalPosition(Vec3(0.f, 40.f, 20.f));
  top->setLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
  auto* tc = top->add<Camera>();
  tc->orthographic = true;
  tc->orthographicSize = 18.f;
  // 0.72 + 0.25 leaves a margin of 0.03 at the right, equal to the one given for y.
  tc->viewport = Rect{0.72f, 0.03f, 0.25f, 0.3f};
  tc->depth = 1.f;
  tc->fog = false;
  tc->nearClip = 1.f;
  tc->farClip = 100.f;
  w.adopt(std::move(top));
}

}  // namespace eng::gl
