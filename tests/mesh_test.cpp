// Mesh primitives, lists and the mesh and material content codecs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/mesh_codec.hpp"
#include "engine/mesh_simplify.hpp"

using namespace eng;

namespace {

// The three checks are non-fatal, so a failure reports each axis that is off. `eps` applies per
// axis, not to the distance between the points.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Every triangle faces away from `inside` and agrees with its vertex normals.
void expectOutward(const Mesh& m, Vec3 inside) {
  // These asserts guard the indexing below: whole triples keep `i + 2` in range, and one normal
  // per vertex lets the same index serve both arrays. A fatal failure here returns from this
  // helper alone; the calling test carries on.
  ASSERT_EQ(m.triangles.size() % 3, 0u);
  ASSERT_EQ(m.normals.size(), m.vertices.size());
  for (size_t i = 0; i < m.triangles.size(); i += 3) {
    Vec3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]],
         c = m.vertices[m.triangles[i + 2]];
    // The cross product's length is twice the triangle's area, so zero means a degenerate
    // triangle. It is checked first because a zero `n` would also fail the sign tests below, with
    // a less useful message.
    Vec3 n = glm::cross(b - a, c - a);
    ASSERT_GT(glm::length(n), 0.f) << m.name << " triangle " << i / 3 << " is degenerate";
    // The vector from `inside` to the triangle's centre must lean the same way as the face normal.
    // This suits convex shapes with `inside` within them, or a flat one with `inside` behind its
    // face.
    EXPECT_GT(glm::dot(n, (a + b + c) / 3.f - inside), 0.f) << m.name << " triangle " << i / 3;
    for (int k = 0; k < 3; ++k)
      EXPECT_GT(glm::dot(n, m.normals[m.triangles[i + k]]), 0.f) << m.name << " normal " << i / 3;
  }
}

}  // namespace

TEST(Mesh, PrimitivesHaveBoundsAndOutwardWinding) {
  struct Case {
    std::shared_ptr<Mesh> mesh;
    Vec3 min, max;
  };
  // Sizes are full extents about the origin: a box of {1, 2, 3} reaches half of each, {0.5, 1,
  // 1.5}, and a cone 2 high runs from y -1 to 1. The side counts are multiples of four, so once
  // one corner lies on an axis the ring touches both x and z axes and the polygon reaches the full
  // radius.
  Case cases[] = {
      {Mesh::box({1, 2, 3}), {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
      {Mesh::cylinder(0.5f, 2.f, 24), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {Mesh::cone(1.f, 2.f, 16), {-1, -1, -1}, {1, 1, 1}},
      {Mesh::sphere(0.5f, 12, 24), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mesh->name);
    expectNear(c.mesh->bounds.min, c.min, 1e-3f);
    expectNear(c.mesh->bounds.max, c.max, 1e-3f);
    expectOutward(*c.mesh, Vec3(0.f));
  }
  // Flat ones face their stated side.
  auto plane = Mesh::plane({10, 4}, 3);
  // Three divisions a side give 4 x 4 = 16 vertices. The point passed to `expectOutward` lies
  // behind the face, so (0, -1, 0) demands a plane facing +y and (0, 0, 1) a quad facing -z.
  expectNear(plane->bounds.size(), {10, 0, 4});
  EXPECT_EQ(plane->vertices.size(), 16u);
  expectOutward(*plane, Vec3(0, -1, 0));
  auto quad = Mesh::quad({2, 1});
  expectNear(quad->bounds.size(), {2, 1, 0});
  expectOutward(*quad, Vec3(0, 0, 1));
}

TEST(Mesh, FlatBoxKeepsFiniteNormals) {
  // With no depth, four of the six faces have no area, and normalising their cross product would
  // give NaN. NaN fails any `EXPECT_NEAR`, so the length check catches that as well as zero
  // normals.
  auto m = Mesh::box({1, 1, 0});
  for (auto& n : m->normals) EXPECT_NEAR(glm::length(n), 1.f, 1e-5f);
}

TEST(Mesh, FromListsValidatesAndComputesNormals) {
  // The computed normal is cross(b - a, c - a): (0,1,0) x (1,0,0) = (0,0,-1). Swapping the last
  // two indices would flip it.
  auto m = Mesh::fromLists({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2});
  expectNear(m->normals[0], {0, 0, -1});
  expectNear(m->bounds.max, {1, 1, 0});
  try {
    // The number in the message is the position in the flat index list, not the triangle: in {0,
    // 1, 2, 0, 3, 1} the bad 3 is element 4. Three vertices allow indices 0 to 2.
    Mesh::fromLists({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2, 0, 3, 1});
    FAIL() << "accepted a bad index";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "triangles[4]: index 3 is out of range for 3 vertices");
  }
  // Two indices do not make a triangle, and in the next case two colours do not match one vertex.
  // Each is refused on its own.
  EXPECT_THROW(Mesh::fromLists({{0, 0, 0}}, {0, 0}), std::invalid_argument);
  EXPECT_THROW(Mesh::fromLists({{0, 0, 0}}, {0, 0, 0}, {Color(1.f), Color(1.f)}),
               std::invalid_argument);
}

TEST(Mesh, ChangedBumpsVersionAndBounds) {
  auto m = Mesh::box();
  uint64_t v = m->version;
  // Writing to `vertices` directly updates nothing else; the `changed()` call after it is what
  // refreshes the bounds and moves the version on. The default box reaches 0.5, so four times that
  // gives 2.
  for (auto& p : m->vertices) p *= 4.f;
  m->changed();
  EXPECT_GT(m->version, v);
  expectNear(m->bounds.max, {2, 2, 2});
}

// How far a point lies inside the true round surface (sphere about the origin, or the side of
// an upright cylinder), for the stand-ins' stated errors.
float insideSphere(Vec3 p, float r) { return r - glm::length(p); }
// Height is ignored, so the result means something for points on the side but not for those on the
// caps.
float insideCylinder(Vec3 p, float r) { return r - glm::length(Vec2(p.x, p.z)); }

TEST(Mesh, RoundPrimitivesCarryCoarserStandInsWithinTheirStatedError) {
  struct Case {
    std::shared_ptr<Mesh> mesh;
    float radius;
    // Null for the cone, which skips the distance check below while the other checks still run.
    std::function<float(Vec3, float)> inside;
  };
  Case cases[] = {{Mesh::sphere(0.5f, 12, 24), 0.5f, insideSphere},
                  {Mesh::cylinder(0.5f, 2.f, 24), 0.5f, insideCylinder},
                  {Mesh::cone(1.f, 2.f, 16), 1.f, nullptr}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.mesh->name);
    ASSERT_GE(c.mesh->lods.size(), 2u);
    size_t tris = c.mesh->triangles.size();
    float error = 0.f;
    for (const Mesh::Lod& l : c.mesh->lods) {
      EXPECT_LT(l.mesh->triangles.size(), tris);
      EXPECT_GT(l.error, error);
      tris = l.mesh->triangles.size();
      error = l.error;
      expectOutward(*l.mesh, Vec3(0.f));
      EXPECT_TRUE(l.mesh->lods.empty());
      for (int k = 0; k < 3; ++k) {
        EXPECT_LE(l.mesh->bounds.max[k], c.mesh->bounds.max[k] + 1e-4f);
        EXPECT_GE(l.mesh->bounds.min[k], c.mesh->bounds.min[k] - 1e-4f);
      }
      if (!c.inside) continue;
      // The curved faces' centres, where a polygon strays furthest in.
      for (size_t t = 0; t < l.mesh->triangles.size(); t += 3) {
        const auto& v = l.mesh->vertices;
        const auto& i = l.mesh->triangles;
        Vec3 a = v[i[t]], b = v[i[t + 1]], d = v[i[t + 2]];
        // A cap triangle's centre can lie well in from the side without any error in the shape, so
        // it is left out. Exact comparison works because a cap's corners share one y value.
        if (a.y == b.y && b.y == d.y) continue;  // a cap
        // A side triangle has two corners at one end of a chord and one at the other, so its
        // centre sits a third of the way along. With 8 sides and radius 0.5 that is about 0.466
        // from the axis, 0.034 inside the true surface, and the stated error must cover it.
        EXPECT_LE(c.inside((a + b + d) / 3.f, c.radius), l.error + 1e-5f) << "triangle " << t / 3;
      }
    }
  }
  EXPECT_TRUE(Mesh::box()->lods.empty());
  EXPECT_TRUE(Mesh::sphere(0.5f, 2, 4)->lods.empty());  // as coarse as they come
}

TEST(Mesh, EditingDropsTheStandInsAndPaintingPaintsThemToo) {
  auto sphere = Mesh::sphere();
  // Kept to check later that painting the copy left this very object alone.
  auto shared = sphere->lods.front().mesh;
  Mesh copy = *sphere;  // shares the stand-ins
  copy.paint(Color(1, 0, 0, 1));
  ASSERT_EQ(copy.lods.size(), sphere->lods.size());
  for (const Mesh::Lod& l : copy.lods) {
    ASSERT_EQ(l.mesh->colors.size(), l.mesh->vertices.size());
    EXPECT_EQ(l.mesh->colors.front(), Color(1, 0, 0, 1));
  }
  EXPECT_TRUE(shared->colors.empty()) << "painted a stand-in another mesh shares";
  copy.vertices.front() *= 2.f;
  copy.changed();
  EXPECT_TRUE(copy.lods.empty());
}

TEST(Mesh, DetailedMeshesGetMergedStandInsThatKeepTheirShapeAndColours) {
  // A fine ball, red above and blue below, as a model would bring it (no stand-ins of its own).
  auto ball = Mesh::sphere(0.5f, 24, 48);
  ball->lods.clear();
  ball->colors.resize(ball->vertices.size());
  for (size_t i = 0; i < ball->vertices.size(); ++i)
    ball->colors[i] = ball->vertices[i].y >= 0.f ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
  auto lods = clusteredLods(*ball);
  ASSERT_GE(lods.size(), 2u);
  size_t tris = ball->triangles.size();
  float error = 0.f;
  for (const Mesh::Lod& l : lods) {
    SCOPED_TRACE(l.mesh->triangles.size() / 3);
    // Written in whole numbers: each level may keep at most three quarters of the previous one's
    // indices, so 3000 allows 2250. `tris` moves on with each level, and the error may stay level
    // but not fall.
    EXPECT_LE(l.mesh->triangles.size() * 4, tris * 3) << "not worth a stand-in";
    EXPECT_GE(l.error, error);
    EXPECT_GT(l.error, 0.f);
    tris = l.mesh->triangles.size();
    error = l.error;
    ASSERT_EQ(l.mesh->colors.size(), l.mesh->vertices.size());
    ASSERT_EQ(l.mesh->normals.size(), l.mesh->vertices.size());
    for (size_t i = 0; i < l.mesh->vertices.size(); ++i) {
      const Vec3& v = l.mesh->vertices[i];
      // A merged corner is where its vertices were, on average: within the stated error of
      // the surface, and its colour theirs (red and blue never blend).
      EXPECT_LE(std::abs(glm::length(v) - 0.5f), l.error + 1e-5f) << i;
      // Exact equality holds only if red and blue vertices are kept apart where they meet near y =
      // 0. Averaging them would give a purple that matches neither.
      Color c = l.mesh->colors[i];
      EXPECT_TRUE(c == Color(1, 0, 0, 1) || c == Color(0, 0, 1, 1)) << i;
      EXPECT_NEAR(glm::length(l.mesh->normals[i]), 1.f, 1e-4f);
    }
    // A fatal check, because the loop below indexes `vertices` with these values.
    for (uint32_t i : l.mesh->triangles) ASSERT_LT(i, l.mesh->vertices.size());
    // Faces still face out: each triangle's normal agrees with its corners'.
    int inward = 0;
    for (size_t t = 0; t < l.mesh->triangles.size(); t += 3) {
      const auto& v = l.mesh->vertices;
      const auto* i = &l.mesh->triangles[t];
      Vec3 n = glm::cross(v[i[1]] - v[i[0]], v[i[2]] - v[i[0]]);
      // The sum of the corners points the same way as their centre, so dividing by three is not
      // needed for the sign. The ball is centred on the origin, and `<=` counts collapsed
      // triangles as inward too.
      if (glm::dot(n, v[i[0]] + v[i[1]] + v[i[2]]) <= 0.f) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
  EXPECT_TRUE(clusteredLods(*Mesh::box()).empty()) << "too few triangles to be worth it";
  Mesh empty;
  // An empty mesh gives a null result rather than an empty mesh, so callers must test for it.
  float e = 1.f;
  EXPECT_EQ(clusterVertices(empty, 8, e), nullptr);
}

TEST(MeshCodec, ReadsPrimitivesListsAndColour) {
  auto read = [](const char* s) {
    std::shared_ptr<Mesh> m;
    Codec<std::shared_ptr<Mesh>>::read(m, Json::parse(s), nullptr, nullptr);
    return m;
  };
  expectNear(read(R"({"box":[1,2,3]})")->bounds.size(), {1, 2, 3});
  expectNear(read(R"({"plane":[10,10]})")->bounds.size(), {10, 0, 10});
  // Bounds are the diameter, the height and the diameter: radius 1 and height 3 give {2, 3, 2}.
  expectNear(read(R"({"cylinder":{"radius":1,"height":3,"sides":8}})")->bounds.size(), {2, 3, 2}, 1e-3f);
  EXPECT_EQ(read(R"({"sphere":{"radius":0.5}})")->name, "Sphere");
  // JSON null is a valid value meaning no mesh, not an error.
  EXPECT_EQ(read("null"), nullptr);

  auto painted = read(R"({"cone":{"radius":1},"color":[1,0,0,1]})");
  ASSERT_EQ(painted->colors.size(), painted->vertices.size());
  EXPECT_EQ(painted->colors.back(), Color(1, 0, 0, 1));
  ASSERT_FALSE(painted->lods.empty());
  EXPECT_EQ(painted->lods.back().mesh->colors.back(), Color(1, 0, 0, 1));

  auto lists = read(R"({"vertices":[[0,0,0],[0,1,0],[1,0,0]],"triangles":[0,1,2],
                        "colors":[[1,0,0,1],[0,1,0,1],[0,0,1,1]]})");
  EXPECT_EQ(lists->triangles.size(), 3u);
  EXPECT_EQ(lists->colors[1], Color(0, 1, 0, 1));

  // What it writes reads back as the same mesh.
  auto again = read(Codec<std::shared_ptr<Mesh>>::write(lists).dump().c_str());
  EXPECT_EQ(again->vertices, lists->vertices);
  EXPECT_EQ(again->triangles, lists->triangles);
  EXPECT_EQ(again->colors, lists->colors);
}

TEST(MeshCodec, ErrorsSayWhatIsWrong) {
  // Eight vertices make 12 out of range in the case below, where it is element 7 of nine indices.
  const char* eightVerts = R"([[0,0,0],[1,0,0],[0,1,0],[1,1,0],[0,0,1],[1,0,1],[0,1,1],[1,1,1]])";
  // Messages are compared whole, so their wording is part of the contract. They lead with the path
  // of the offending field, such as `vertices[1]` or `cylinder.radus`, and then say what was
  // expected and what was found.
  struct Case {
    std::string json, message;
  } cases[] = {
      {R"({"boxx":[1,1,1]})",
       "mesh: unknown primitive 'boxx'; expected one of box, plane, quad, cylinder, cone, sphere, "
       "sheet, vertices"},
      {std::string(R"({"vertices":)") + eightVerts + R"(,"triangles":[0,1,2,3,4,5,6,12,1]})",
       "triangles[7]: index 12 is out of range for 8 vertices"},
      {R"({"vertices":[[0,0,0]],"triangles":[0,0]})",
       "triangles: 2 indices is not a whole number of triangles"},
      {R"({"vertices":[[0,0,0]],"triangles":[0,0,-1]})",
       "triangles[2]: expected a vertex index, got -1"},
      {R"({"vertices":[[0,0,0],[1,0]],"triangles":[0,0,1]})",
       "vertices[1]: expected an array of 3 numbers, got [1,0]"},
      {R"({"vertices":[[0,0,0]],"triangles":[0,0,0],"colors":[]})", "colors: 0 colours for 1 vertices"},
      {R"({"box":[1,1]})", "box: expected an array of 3 sizes, got [1,1]"},
      {R"({"box":[1,-1,1]})", "box: expected a size of 0 or more, got -1"},
      {R"({"cylinder":{"radus":1}})", "cylinder.radus: unknown field; expected radius, height, sides"},
      {R"({"sphere":{"sectors":2}})", "sphere.sectors: expected 3 to 1024, got 2"},
      {R"({"box":[1,1,1],"quad":[1,1]})", "mesh: both 'box' and 'quad'; give one"},
      {R"({"color":[1,1,1,1]})",
       "mesh: no primitive; expected one of box, plane, quad, cylinder, cone, sphere, sheet, vertices"},
      {R"({"box":[1,1,1],"color":[1,1]})", "color: expected an array of 4 numbers, got [1,1]"},
      {R"("box")", "mesh: expected an object such as {\"box\":[1,1,1]}, got a string"},
  };
  for (auto& c : cases) {
    std::shared_ptr<Mesh> m;
    // Only `FieldError` is caught; another exception type leaves the loop and fails the test.
    try {
      Codec<std::shared_ptr<Mesh>>::read(m, Json::parse(c.json), nullptr, nullptr);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const FieldError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.json;
    }
  }
}

TEST(MaterialCodec, ReadsFieldsAndRejectsUnknownOnes) {
  std::shared_ptr<Material> m;
  Codec<std::shared_ptr<Material>>::read(
      m,
      Json::parse(R"({"name":"Sky","color":[0,0,1,0.5],"transparent":true,"unlit":true,
                      "doubleSided":true,"texture":"Sprites/sky","floats":{"_Rotation":30}})"),
      nullptr, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name, "Sky");
  EXPECT_EQ(m->color, Color(0, 0, 1, 0.5f));
  EXPECT_TRUE(m->transparent && m->unlit && m->doubleSided);
  EXPECT_EQ(m->texture, "Sprites/sky");
  EXPECT_EQ(m->getFloat("_Rotation"), 30.f);
  // An absent name gives the caller's fallback instead of throwing.
  EXPECT_EQ(m->getFloat("_Missing", 2.f), 2.f);

  Material back;
  // Reading back what was written must restore the named floats and the colour exactly.
  Codec<Material>::read(back, Codec<Material>::write(*m), nullptr, nullptr);
  EXPECT_EQ(back.floats, m->floats);
  EXPECT_EQ(back.color, m->color);

  Material x;
  // An unknown key is refused, so a misspelt field is reported instead of being quietly ignored.
  EXPECT_THROW(Codec<Material>::read(x, Json::parse(R"({"colour":[1,1,1,1]})"), nullptr, nullptr),
               FieldError);
  try {
    Codec<Material>::read(x, Json::parse(R"({"floats":{"_Rotation":"fast"}})"), nullptr, nullptr);
    FAIL();
  } catch (const FieldError& e) {
    // The path goes down into the nested object and names the entry itself.
    EXPECT_STREQ(e.what(), "floats._Rotation: expected a number, got a string");
  }
}

TEST(Mesh, SheetHasAColouredFaceEachWayAndRefusesBadOutlines) {
  const Color front(1, 0, 0, 1), back(0, 0, 1, 1);
  // Both windings of the outline must give the same sheet, so the colours cannot depend on the
  // order in which the corners were drawn.
  for (bool clockwise : {false, true}) {
    std::vector<Vec2> outline = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (clockwise) std::reverse(outline.begin(), outline.end());
    auto m = Mesh::sheet(outline, front, back);
    // The four corners appear twice, once per side, since a vertex holds a single colour. Two
    // triangles on each side make 4 x 3 = 12 indices.
    ASSERT_EQ(m->vertices.size(), 8u);
    ASSERT_EQ(m->triangles.size(), 12u);
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
      const uint32_t* i = &m->triangles[t];
      // The sign of the normal's y tells which side the triangle faces: upward ones carry `front`,
      // the others `back`.
      float up = glm::cross(m->vertices[i[1]] - m->vertices[i[0]], m->vertices[i[2]] - m->vertices[i[0]]).y;
      EXPECT_EQ(m->colors[i[0]], up > 0 ? front : back);
    }
  }
  // Gives the error text, or an empty string when the mesh is accepted.
  auto bad = [](const char* text) {
    try {
      readMesh(Json::parse(text));
    } catch (const FieldError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // The outline turns left at (1,0) and then right at (0.2,0.2), a dent that makes it concave. The
  // next cases have too few corners and a misspelt field; the last, with no `back`, must be
  // accepted.
  EXPECT_NE(bad(R"({"sheet": {"outline": [[0,0],[1,0],[0.2,0.2],[0,1]]}})").find("convex"), std::string::npos);
  EXPECT_NE(bad(R"({"sheet": {"outline": [[0,0],[1,0]]}})").find("3 corners"), std::string::npos);
  EXPECT_NE(bad(R"({"sheet": {"outline": [[0,0],[1,0],[1,1]], "fron": [1,1,1,1]}})").find("fron"),
            std::string::npos);
  EXPECT_EQ(bad(R"({"sheet": {"outline": [[0,0],[1,0],[1,1]], "front": [1,0,0,1]}})"), "");
}
