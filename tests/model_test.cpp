// glTF models: what a placed model holds, how it is turned into this world's hand, and the
// faults of damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/content.hpp"
#include "engine/model.hpp"
#include "engine/node.hpp"
#include "engine/physics.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

// Copies the value's bytes as they lie in memory. glTF is little-endian, so this yields a valid
// file on a little-endian machine.
void put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void putF(std::string& s, float v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// A binary glTF of the given JSON text and buffer.
std::string glb(std::string json, std::string bin) {
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin += '\0';
  // The header is the magic, the version and the total length, 12 bytes in all, and each chunk
  // adds 8 for its length and type. The padding above must come first, since the lengths count it:
  // the 150-byte triangle buffer is stored as 152, while its JSON still says 150.
  std::string out = "glTF";
  put32(out, 2);
  put32(out, static_cast<uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
  put32(out, static_cast<uint32_t>(json.size()));
  out += "JSON" + json;
  // With no buffer the chunk is left out altogether, and the total length above allows for that.
  if (!bin.empty()) {
    put32(out, static_cast<uint32_t>(bin.size()));
    // The explicit length of 4 keeps the zero byte that ends the chunk type; a plain literal would
    // stop before it.
    out += std::string("BIN\0", 4) + bin;
  }
  return out;
}

// One triangle: positions, normals, colours and uvs, then three 16-bit indices.
std::string triangleBuffer() {
  // The offsets noted here are repeated as `bufferViews` in `triangleJson`, so a change to one
  // layout needs the same change in the other.
  std::string b;
  for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) putF(b, v);   // 0..36
  for (int i = 0; i < 3; ++i) for (float v : {0.f, 0.f, 1.f}) putF(b, v);      // 36..72
  for (int i = 0; i < 3; ++i) for (float v : {0.5f, 0.f, 1.f, 1.f}) putF(b, v); // 72..120
  for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 0.25f}) putF(b, v);                 // 120..144
  for (uint16_t i : {0, 1, 2}) b.append(reinterpret_cast<const char*>(&i), 2); // 144..150
  return b;
}

// A lid (moved and turned) holding a handle with the triangle, in a scene of one root.
std::string triangleJson(const std::string& indexAccessor = R"({"bufferView":4,"componentType":5123,"count":3,"type":"SCALAR"})",
                         const std::string& extraNode = "") {
  // Lid is node 0 and Handle node 1; `extraNode` must start with a comma, and its nodes count from
  // 2. `indexAccessor` becomes accessor 5, the one the mesh reads its indices through, so a test
  // can damage it alone. Later tests edit this text by searching for exact pieces, so even its
  // spacing matters to them.
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
    "nodes":[{"name":"Lid","translation":[1,2,3],"rotation":[0,0.7071068,0,0.7071068],"children":[1]},
             {"name":"Handle","mesh":0,"scale":[2,2,2]})" + extraNode + R"(],
    "meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"COLOR_0":2,"TEXCOORD_0":3},
               "indices":5,"material":0}]}],
    "materials":[{"name":"Brass","doubleSided":true,"emissiveFactor":[0.5,0,0],
                  "pbrMetallicRoughness":{"baseColorFactor":[1,0.5,0,1]}}],
    "buffers":[{"byteLength":150}],
    "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
                   {"buffer":0,"byteOffset":72,"byteLength":48},{"buffer":0,"byteOffset":120,"byteLength":24},
                   {"buffer":0,"byteOffset":144,"byteLength":6}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
                 {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
                 {"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},
                 {"bufferView":3,"componentType":5126,"count":3,"type":"VEC2"},
                 {"bufferView":4,"componentType":5123,"count":3,"type":"SCALAR"},)" +
         indexAccessor + "]}";
}

// The root folder is not meant to exist, so tests supply their files through `setFile`. The second
// argument is the prefix that appears in fault messages, as in `content/Models/A.glb`.
std::shared_ptr<ContentLibrary> libraryWith(const std::string& path, const std::string& bytes) {
  auto lib = std::make_shared<ContentLibrary>("/nonexistent-content-root", "content");
  lib->setFile(path, bytes);
  return lib;
}

// An empty result means the model loaded; otherwise the faults come back one per line, ready for a
// substring search.
std::string faultsOf(ContentLibrary& lib, const std::string& path) {
  ContentErrors errors;
  auto m = lib.model(path, errors);
  std::string all;
  for (auto& l : errors.lines()) all += l + "\n";
  return m ? "" : all;
}

TEST(Model, PlacedLikeAPrefabInThisWorldsHand) {
  auto lib = libraryWith("Models/Chest.glb", glb(triangleJson(), triangleBuffer()));
  lib->setFile("Scenes/Beach.jsonc", R"({"roots": [{"prefab": "Models/Chest", "name": "Chest1",
      "position": [0, 0, 5], "overrides": {"Lid/Handle": {"scale": [1, 1, 1]}}}]})");
  World w;
  ContentErrors errors;
  // The streamed message is evaluated only when the assert fails, so `front()` is not called on
  // the empty list of a successful load.
  ASSERT_TRUE(lib->loadScene(w, "Beach", errors)) << errors.lines().front();
  Node* root = w.find("Chest1");
  ASSERT_TRUE(root);
  Node* lid = root->findPath("Lid");
  Node* handle = root->findPath("Lid/Handle");
  ASSERT_TRUE(lid && handle);
  // x is mirrored: positions and the turn about y both change sign.
  EXPECT_NEAR(lid->localPosition().x, -1.f, 1e-6f);
  // Only x changes sign, so the Lid's z of 3 stays. Its quarter turn about y becomes -90 degrees,
  // which reads back as 270.
  EXPECT_NEAR(lid->localPosition().z, 3.f, 1e-6f);
  EXPECT_NEAR(lid->localEulerAngles().y, 270.f, 1e-3f);
  EXPECT_EQ(handle->localScale(), Vec3(1.f));  // the override applied over the model

  auto* mf = handle->get<MeshFilter>();
  auto* mr = handle->get<MeshRenderer>();
  ASSERT_TRUE(mf && mf->mesh && mr);
  const Mesh& m = *mf->mesh;
  // The count is asserted before fixed indices are used. The file's second corner (1, 0, 0)
  // arrives as (-1, 0, 0), while a normal along z is untouched by the mirroring.
  ASSERT_EQ(m.vertices.size(), 3u);
  EXPECT_EQ(m.vertices[1], Vec3(-1, 0, 0));
  EXPECT_EQ(m.normals[0], Vec3(0, 0, 1));
  // Corners reversed, so the face points where its normals do.
  Vec3 a = m.vertices[m.triangles[0]], b = m.vertices[m.triangles[1]], c = m.vertices[m.triangles[2]];
  EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[0]), 0.f);
  // Linear colours shown as sRGB; v counted from the picture's bottom.
  EXPECT_NEAR(m.colors[0].r, 0.7354f, 1e-3f);
  EXPECT_FLOAT_EQ(m.colors[0].b, 1.f);
  // The third corner's v is 0.25 in the file and becomes 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(m.uvs[2].y, 0.75f);
  EXPECT_EQ(mr->sharedMaterial->name, "Brass");
  // The material's factors are linear as well: 1.055 * 0.5^(1/2.4) - 0.055 is about 0.7354. Values
  // of 0 and 1 come through the conversion unchanged.
  EXPECT_NEAR(mr->sharedMaterial->color.g, 0.7354f, 1e-3f);
  EXPECT_NEAR(mr->sharedMaterial->emission.r, 0.7354f, 1e-3f);
  EXPECT_TRUE(mr->sharedMaterial->doubleSided);

  // The root's collider covers the model where it stands, the file's poses included.
  auto* col = root->get<MeshCollider>();
  ASSERT_TRUE(col && col->mesh);
  const auto& cv = col->mesh->vertices;
  ASSERT_EQ(cv.size(), 3u);
  // An edge of length 1 in the file measures 2 here, although the scene's override set the
  // Handle's scale to 1: the collider follows the poses in the file.
  EXPECT_NEAR(glm::distance(cv[0], cv[1]), 2.f, 1e-5f);  // the handle's scale of 2
  // `centre` is taken to world space, while `n` is used as it is, which works because the root is
  // only moved, not turned or scaled. The ray starts 3 units out along the normal and comes back,
  // so it meets the front of the face.
  Vec3 centre = root->transformPoint((cv[0] + cv[1] + cv[2]) / 3.f);
  Vec3 n = glm::normalize(glm::cross(cv[1] - cv[0], cv[2] - cv[0]));
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(w, Ray{centre + 3.f * n, -n}, hit));
  EXPECT_EQ(hit.node(), root);
}

TEST(Model, PlacementsShareMeshesAndMaterials) {
  auto lib = libraryWith("Models/Chest.glb", glb(triangleJson(), triangleBuffer()));
  // One placement names the file without its extension and the other with it; both must lead to
  // the same loaded model.
  lib->setFile("Scenes/Two.jsonc", R"({"roots": [{"prefab": "Models/Chest", "name": "A"},
      {"prefab": "Models/Chest.glb", "name": "B"}]})");
  World w;
  ContentErrors errors;
  ASSERT_TRUE(lib->loadScene(w, "Two", errors));
  auto* a = w.find("A")->findPath("Lid/Handle")->get<MeshRenderer>();
  auto* b = w.find("B")->findPath("Lid/Handle")->get<MeshRenderer>();
  // Compares pointers: the two placements hold the same material object, not equal copies.
  EXPECT_EQ(a->sharedMaterial, b->sharedMaterial);
  // `material()` gives this renderer a material of its own before the change, which is why B still
  // shows 0.7354. Writing through `sharedMaterial` would alter both.
  a->material().color = Color(0, 1, 0, 1);  // one placement's change stays its own
  EXPECT_NEAR(b->sharedMaterial->color.g, 0.7354f, 1e-3f);
}

TEST(Model, OneNodeIsTheLookOfAPiecePlacedManyTimes) {
  // The handle's mesh in two parts, so the second goes on a child.
  std::string json = triangleJson();
  std::string end = R"("indices":5,"material":0})";
  // Adds a second primitive straight after the first, reusing its accessors, so the mesh has two
  // parts.
  json.insert(json.find(end) + end.size(),
              R"(,{"attributes":{"POSITION":0,"NORMAL":1,"COLOR_0":2,"TEXCOORD_0":3},"indices":5,"material":0})");
  auto lib = libraryWith("Models/Chest.glb", glb(json, triangleBuffer()));
  // `#Handle` picks a single node out of the model, and `{name}` is filled in from the piece being
  // placed, so P1 gets a child called P1Look.
  lib->setFile("Prefabs/Piece.jsonc", R"({"name": "Piece", "children": [
      {"prefab": "Models/Chest#Handle", "name": "{name}Look", "position": [0, 1, 0]}]})");
  lib->setFile("Scenes/Two.jsonc", R"({"roots": [{"prefab": "Piece", "name": "P1"}, {"prefab": "Piece", "name": "P2"}]})");
  World w;
  ContentErrors errors;
  ASSERT_TRUE(lib->loadScene(w, "Two", errors)) << errors.lines().front();
  for (const char* name : {"P1", "P2"}) {
    Node* look = w.find(name)->findPath(std::string(name) + "Look");
    ASSERT_TRUE(look) << name;
    EXPECT_EQ(look->localPosition(), Vec3(0, 1, 0));
    // The Handle's scale of 2 in the file is dropped; compare the whole-model placement, where the
    // file's poses apply.
    EXPECT_EQ(look->localScale(), Vec3(1.f));  // the file's pose is the placement's to give
    // Placing a single node brings no collider, unlike placing the whole model.
    EXPECT_FALSE(look->get<MeshCollider>());
    ASSERT_EQ(look->children().size(), 1u);  // the second part; the node's own children stay out
    // The first part goes on the placed node itself and the second on a child named after it with
    // `.1` added.
    EXPECT_EQ(look->children()[0]->name, std::string(name) + "Look.1");
    auto* mf = look->get<MeshFilter>();
    ASSERT_TRUE(mf && mf->mesh && look->children()[0]->get<MeshRenderer>());
    EXPECT_EQ(mf->mesh->vertices[1], Vec3(-1, 0, 0));
  }

  // Two different mistakes: a node missing from a known model, and a model that is not there.
  lib->setFile("Scenes/Bad.jsonc", R"({"roots": [{"prefab": "Models/Chest#Handel"}, {"prefab": "Models/Box#Lid"}]})");
  ContentErrors bad;
  World w2;
  EXPECT_FALSE(lib->loadScene(w2, "Bad", bad));
  // Both faults are reported from one load, in the order of the roots, so the first does not hide
  // the second. A near miss also earns a suggestion.
  ASSERT_EQ(bad.count(), 2u);
  EXPECT_NE(bad.list()[0].text().find("model 'Models/Chest' has no node 'Handel' (did you mean 'Handle'?)"),
            std::string::npos) << bad.list()[0].text();
  EXPECT_NE(bad.list()[1].text().find("model 'Models/Box' not found"), std::string::npos);
}

TEST(Model, TextGltfReadsItsBufferFromBesideIt) {
  std::string json = triangleJson();
  // The 18 is the exact length of the text being replaced. The `uri` is resolved against the
  // model's own folder, so `tri.bin` means `Models/tri.bin`.
  json.replace(json.find(R"({"byteLength":150})"), 18, R"({"byteLength":150,"uri":"tri.bin"})");
  auto lib = libraryWith("Models/Tri.gltf", json);
  lib->setFile("Models/tri.bin", triangleBuffer());
  EXPECT_EQ(faultsOf(*lib, "Models/Tri.gltf"), "");
  // A path without an extension resolves to the file that exists, here the `.gltf`.
  EXPECT_EQ(lib->modelFile("Models/Tri"), "Models/Tri.gltf");
}

TEST(Model, EmbeddedPictureBecomesTheMaterialsTexture) {
  // A 1x1 PNG, red.
  const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53,
      0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
      0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d, 0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e,
      0x44, 0xae, 0x42, 0x60, 0x82};
  std::string bin = triangleBuffer();
  // Two bytes of filler bring the 150-byte buffer to 152, so the picture starts on a multiple of
  // four. `pngAt` is read after this and before the append.
  bin += std::string(2, '\0');
  size_t pngAt = bin.size();
  bin.append(reinterpret_cast<const char*>(png), sizeof png);
  std::string json = triangleJson();
  // The declared length has to cover the picture too: 152 + 69 = 221 bytes.
  json.replace(json.find(R"({"byteLength":150})"), 18, R"({"byteLength":)" + std::to_string(bin.size()) + "}");
  // The image refers to buffer view 5, which does not exist until the next replacement adds it
  // after view 4. The replaced lengths, here 15, must match the searched text exactly or the JSON
  // breaks.
  json.replace(json.find(R"("bufferViews":[)"), 15,
               R"("images":[{"bufferView":5,"mimeType":"image/png"}],"textures":[{"source":0}],"bufferViews":[)");
  json.replace(json.find(R"({"buffer":0,"byteOffset":144,"byteLength":6})"), 44,
               R"({"buffer":0,"byteOffset":144,"byteLength":6},{"buffer":0,"byteOffset":)" +
                   std::to_string(pngAt) + R"(,"byteLength":)" + std::to_string(sizeof png) + "}");
  // The material reaches the picture in steps: texture 0, then image 0, then view 5.
  json.replace(json.find(R"("baseColorFactor")"), 17, R"("baseColorTexture":{"index":0},"baseColorFactor")");
  auto lib = libraryWith("Models/Pic.glb", glb(json, bin));
  ContentErrors errors;
  auto model = lib->model("Models/Pic.glb", errors);
  ASSERT_TRUE(model) << errors.lines().front();
  // `nodes` follows the file's order, so 1 is the Handle, and its one primitive is `parts[0]`.
  const auto& mat = *model->nodes[1].parts[0].material;
  // An embedded picture has no path of its own, so its name is built from the model's path and the
  // image's number. `loadResourceImage` below finds it by that name alone, without being handed
  // the library.
  EXPECT_EQ(mat.texture, "Models/Pic.glb#image0");
  auto img = loadResourceImage(mat.texture);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 1);
  EXPECT_EQ(img->rgba[0], 255);
}

TEST(Model, DamagedFilesAreFaultsNamingTheFile) {
  std::string good = glb(triangleJson(), triangleBuffer());
  // Each case damages one thing. Byte 148 is the low byte of the third index (144 + 2 * 2), so it
  // becomes 9 with 3 vertices. An accessor of 300 two-byte indices needs 600 bytes from a view of
  // 6. The looping nodes 2 and 3 hang on no scene root and must still be refused.
  struct Case {
    const char* what;
    std::string path, bytes, says;
  } cases[] = {
      {"garbage", "Models/A.glb", "this is not a model at all, just words", "content/Models/A.glb: not a usable glTF"},
      {"empty", "Models/A.glb", "", "content/Models/A.glb: not a usable glTF"},
      {"text that is no JSON", "Models/A.gltf", "{\"asset\": ", "content/Models/A.gltf: not a usable glTF"},
      {"index past the vertices", "Models/A.glb",
       glb(triangleJson(), [] { auto b = triangleBuffer(); b[148] = 9; return b; }()), "index 9 is out of range"},
      {"accessor past its view", "Models/A.glb",
       glb(triangleJson(R"({"bufferView":4,"componentType":5123,"count":300,"type":"SCALAR"})"), triangleBuffer()),
       "runs past its buffer view"},
      {"child loop", "Models/A.glb",
       glb(triangleJson(R"({"bufferView":4,"componentType":5123,"count":3,"type":"SCALAR"})",
                        R"(,{"name":"X","children":[3]},{"name":"Y","children":[2]})"),
           triangleBuffer()),
       "in a loop"},
  };
  for (const Case& c : cases) {
    auto lib = libraryWith(c.path, c.bytes);
    EXPECT_NE(faultsOf(*lib, c.path).find(c.says), std::string::npos) << c.what << ": " << faultsOf(*lib, c.path);
  }
  // Cut short anywhere, the file is a fault and never a read past its end.
  for (size_t n = 0; n < good.size(); n += 7) {
    // `n` stays below the full size, so each prefix lacks at least one byte. Steps of 7 put the
    // cuts at varied places in the header, the JSON and the buffer, and the case of 0 is an empty
    // file.
    auto lib = libraryWith("Models/Cut.glb", good.substr(0, n));
    EXPECT_NE(faultsOf(*lib, "Models/Cut.glb").find("content/Models/Cut.glb: "), std::string::npos) << n;
  }
}

TEST(Model, FilesItNamesStayInsideTheContentFolder) {
  std::string json = triangleJson();
  // From `Models`, the first `..` reaches the content folder and the second leaves it.
  json.replace(json.find(R"({"byteLength":150})"), 18, R"({"byteLength":150,"uri":"../../secret.bin"})");
  auto lib = libraryWith("Models/Tri.gltf", json);
  std::string says = faultsOf(*lib, "Models/Tri.gltf");
  EXPECT_NE(says.find("content/Models/Tri.gltf: "), std::string::npos) << says;
  // The message must say the path was refused, which is a different fault from a file that was not
  // found.
  EXPECT_NE(says.find("refused"), std::string::npos) << says;
}

TEST(Model, ABrokenModelFailsTheScenesThatPlaceItAndTheCheck) {
  auto lib = libraryWith("Models/Bad.glb", "garbage");
  lib->setFile("Models/Good.glb", glb(triangleJson(), triangleBuffer()));
  lib->setFile("Scenes/S.jsonc", R"({"roots": [{"prefab": "Models/Bad"}]})");
  World w;
  ContentErrors errors;
  EXPECT_FALSE(lib->loadScene(w, "S", errors));
  // A failed load leaves the world empty rather than half filled.
  EXPECT_TRUE(w.roots().empty());
  ContentErrors all;
  // Uses a separate error list, so the scene's fault above is not counted again.
  auto summary = lib->checkAll(all);
  EXPECT_EQ(summary.models, 2);
  // The broken file counts among the two models, and its fault appears once even though a scene
  // places it as well.
  ASSERT_EQ(all.count(), 1u) << all.lines().front();
  EXPECT_NE(all.list()[0].text().find("content/Models/Bad.glb"), std::string::npos);
}

}  // namespace
