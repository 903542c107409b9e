/*
 * Turns JSON content into meshes and materials and back, rejecting malformed input with a
 * FieldError that says where it went wrong. readMesh picks the one primitive key an object may
 * hold, hands its value to the small readers and then to a Mesh generator, and paints the result
 * last. Explicit vertex lists and sheets have readers of their own, which turn the geometry code's
 * std::invalid_argument into FieldError. Writing is not symmetrical for meshes: writeMesh emits
 * explicit lists whatever primitive the mesh began as, while writeMaterial emits the same keys
 * readMaterial accepts.
 */
#include "engine/mesh_codec.hpp"

#include "engine/json_fields.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace eng {
namespace {

// Used only in error text. The accepted keys are tested separately in readMesh, so a new primitive
// has to be added in both places.
const char* const kPrimitives = "box, plane, quad, cylinder, cone, sphere, sheet, vertices";

// f's result, with the place in front of any error: "vertices[1]: expected ...".
template <class F>
auto under(const std::string& where, F&& f) {
  // The result leaves the lambda through this variable, so f's return type must be default
  // constructible and assignable.
  decltype(f()) out{};
  withinField(where, [&] { out = f(); });
  return out;
}

float readSize(const Json& j) {
  float v = readFloat(j);
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too. Zero passes, which allows flat boxes.
  if (!(v >= 0.f)) throw FieldError("expected a size of 0 or more, got " + j.dump());
  return v;
}

// Both limits are inclusive. The range is tested on the long long, before narrowing, so a huge
// number is reported instead of wrapping into a valid int.
int readCount(const Json& j, int lo, int hi) {
  if (!j.is_number_integer()) throw FieldError("expected an integer, got " + jsonTypeName(j));
  long long v = j.get<long long>();
  if (v < lo || v > hi)
    throw FieldError("expected " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                     std::to_string(v));
  return static_cast<int>(v);
}

// The array length must equal N exactly; neither missing nor extra entries are tolerated.
template <int N>
glm::vec<N, float> readSizes(const Json& j) {
  if (!j.is_array() || j.size() != N)
    throw FieldError("expected an array of " + std::to_string(N) + " sizes, got " + j.dump());
  glm::vec<N, float> v;
  for (int i = 0; i < N; ++i) v[i] = readSize(j[static_cast<size_t>(i)]);
  return v;
}

// Adapts the codec's out parameter to a return value, so that colours can be read inside under().
Color readColor(const Json& j) {
  Color c;
  Codec<Color>::read(c, j, nullptr, nullptr);
  return c;
}

// Fields of a round primitive's object: radius, height and a segment count.
struct RoundArgs {
  // For a sphere, height is unused and sides carries the sector count.
  float radius, height;
  int sides, rings;
};

// The argument a comes in holding the caller's defaults, and only the fields present in j replace
// them, so {"cylinder":{}} gives the default cylinder. Which keys are legal depends on kind:
// "height" on a sphere is an unknown field.
RoundArgs readRound(const std::string& kind, const Json& j, RoundArgs a) {
  bool sphere = kind == "sphere";
  const char* expected = sphere ? "radius, rings, sectors" : "radius, height, sides";
  if (!j.is_object()) throw FieldError(kind + ": expected an object with " + std::string(expected) +
                                       ", got " + jsonTypeName(j));
  // Named, not structured bindings: lambdas below capture them, which older clang refuses.
  for (auto& item : j.items()) {
    const std::string& k = item.key();
    const Json& v = item.value();
    withinField(kind + "." + k, [&] {
      if (k == "radius")
        a.radius = readSize(v);
      else if (k == "height" && !sphere)
        a.height = readSize(v);
      else if ((k == "sides" && !sphere) || (k == "sectors" && sphere))
        a.sides = readCount(v, 3, 1024);
      else if (k == "rings" && sphere)
        a.rings = readCount(v, 2, 1024);
      else
        throw FieldError("unknown field; expected " + std::string(expected));
    });
  }
  return a;
}

// Requires that j has "vertices", since jv is dereferenced without a test; readMesh calls this
// only once it has found that key.
std::shared_ptr<Mesh> readLists(const Json& j) {
  const Json* jv = j.contains("vertices") ? &j["vertices"] : nullptr;
  if (!j.contains("triangles")) throw FieldError("mesh: \"vertices\" needs \"triangles\"");
  const Json& jt = j["triangles"];
  std::vector<Vec3> verts;
  withinField("vertices", [&] { Codec<std::vector<Vec3>>::read(verts, *jv, nullptr, nullptr); });
  if (!jt.is_array()) throw FieldError("triangles: expected an array, got " + jsonTypeName(jt));
  // Seven indices leave a remainder of 1 and are refused; an empty array passes this test.
  if (jt.size() % 3 != 0)
    throw FieldError("triangles: " + std::to_string(jt.size()) +
                     " indices is not a whole number of triangles");
  std::vector<uint32_t> tris;
  tris.reserve(jt.size());
  for (size_t i = 0; i < jt.size(); ++i) {
    const Json& e = jt[i];
    std::string at = "triangles[" + std::to_string(i) + "]: ";
    // The type test comes first so that get is reached only for integers, and the sign is checked
    // before the cast to uint32_t, where -1 would become a huge index.
    if (!e.is_number_integer() || e.get<long long>() < 0)
      throw FieldError(at + "expected a vertex index, got " + e.dump());
    long long v = e.get<long long>();
    // With 4 vertices the highest index accepted is 3.
    if (v >= static_cast<long long>(verts.size()))
      throw FieldError(at + "index " + std::to_string(v) + " is out of range for " +
                       std::to_string(verts.size()) + " vertices");
    tris.push_back(static_cast<uint32_t>(v));
  }
  std::vector<Color> cols;
  if (j.contains("colors")) {
    withinField("colors", [&] { Codec<std::vector<Color>>::read(cols, j["colors"], nullptr, nullptr); });
    // Colours are one per vertex or absent altogether. Without the key, cols stays empty, which
    // Mesh takes as white.
    if (cols.size() != verts.size())
      throw FieldError("colors: " + std::to_string(cols.size()) + " colours for " +
                       std::to_string(verts.size()) + " vertices");
  }
  try {
    return Mesh::fromLists(std::move(verts), std::move(tris), std::move(cols));
  } catch (const std::invalid_argument& e) {
    throw FieldError(e.what());
  }
}

}  // namespace

// {"outline": [[x, z], ...], "front": [r, g, b, a], "back": [r, g, b, a]}
std::shared_ptr<Mesh> readSheet(const Json& j) {
  // Only the outline is required. Its convexity and its minimum of 3 corners are checked by
  // Mesh::sheet, not here.
  if (!j.is_object() || !j.contains("outline"))
    throw FieldError("expected {\"outline\": [[x, z], ...], \"front\": colour, \"back\": colour}");
  for (auto& [k, v] : j.items())
    if (k != "outline" && k != "front" && k != "back")
      throw FieldError("unknown key '" + k + "'; expected outline, front, back");
  const Json& o = j["outline"];
  if (!o.is_array()) throw FieldError("outline: expected an array of [x, z] corners");
  std::vector<Vec2> corners;
  for (size_t i = 0; i < o.size(); ++i)
    corners.push_back(under("outline[" + std::to_string(i) + "]", [&] {
      if (!o[i].is_array() || o[i].size() != 2)
        throw FieldError("expected [x, z], got " + o[i].dump());
      return Vec2(readFloat(o[i][0]), readFloat(o[i][1]));
    }));
  Color front = j.contains("front") ? under("front", [&] { return readColor(j["front"]); })
                                    : Color(1.f);
  // With no "back", both faces take the front colour, whether that was given or defaulted.
  Color back = j.contains("back") ? under("back", [&] { return readColor(j["back"]); }) : front;
  try {
    return Mesh::sheet(corners, front, back);
  } catch (const std::invalid_argument& e) {
    throw FieldError(e.what());
  }
}

// Returns null only for JSON null; an object that names no primitive is an error, not an empty
// mesh.
std::shared_ptr<Mesh> readMesh(const Json& j) {
  if (j.is_null()) return nullptr;
  if (!j.is_object()) throw FieldError("mesh: expected an object such as {\"box\":[1,1,1]}, got " +
                                       jsonTypeName(j));
  std::string kind;
  for (auto& item : j.items()) {
    const std::string& k = item.key();
    // These keys modify a primitive rather than name one, so they must not count towards the
    // one-primitive rule below.
    if (k == "color" || k == "colors" || k == "triangles") continue;
    if (k != "box" && k != "plane" && k != "quad" && k != "cylinder" && k != "cone" &&
        k != "sphere" && k != "sheet" && k != "vertices")
      throw FieldError("mesh: unknown primitive '" + k + "'; expected one of " + kPrimitives);
    if (!kind.empty()) throw FieldError("mesh: both '" + kind + "' and '" + k + "'; give one");
    kind = k;
  }
  // Reached with {} and also with an object holding only modifiers, such as {"color":[1,0,0,1]}.
  if (kind.empty()) throw FieldError(std::string("mesh: no primitive; expected one of ") + kPrimitives);
  if (kind != "vertices" && (j.contains("triangles") || j.contains("colors")))
    throw FieldError("mesh: \"triangles\" and \"colors\" belong with \"vertices\", not '" + kind + "'");

  // The key is known to exist because kind was taken from j's own keys; indexing a const object
  // with a missing key would be undefined.
  const Json& a = j[kind];
  std::shared_ptr<Mesh> m;
  if (kind == "box") {
    m = under("box", [&] { return Mesh::box(readSizes<3>(a)); });
  } else if (kind == "plane") {
    m = under("plane", [&] {
      // [width, depth] or [width, depth, cells]: a grid of cells x cells, for a sea's waves.
      if (a.is_array() && a.size() == 3) {
        // [10, 20, 4] gives a 10 by 20 plane of 4 x 4 cells, which is 25 vertices and 32
        // triangles. The first two entries are repacked below because readSizes<2> insists on
        // exactly two.
        int cells = under("cells", [&] { return readCount(a[2], 1, 256); });
        return Mesh::plane(readSizes<2>(Json::array({a[0], a[1]})), cells);
      }
      return Mesh::plane(readSizes<2>(a));
    });
  } else if (kind == "quad") {
    m = under("quad", [&] { return Mesh::quad(readSizes<2>(a)); });
  } else if (kind == "cylinder") {
    // The round primitives are not wrapped in under(), since readRound already puts the kind in
    // front of its errors.
    RoundArgs r = readRound(kind, a, {0.5f, 2.f, 24, 0});
    m = Mesh::cylinder(r.radius, r.height, r.sides);
  } else if (kind == "cone") {
    RoundArgs r = readRound(kind, a, {0.5f, 1.f, 24, 0});
    m = Mesh::cone(r.radius, r.height, r.sides);
  } else if (kind == "sphere") {
    // The default 24 is the sector count and 12 the ring count. Mesh::sphere takes rings before
    // sectors, the reverse of their order in RoundArgs.
    RoundArgs r = readRound(kind, a, {0.5f, 0.f, 24, 12});
    m = Mesh::sphere(r.radius, r.rings, r.sides);
  } else if (kind == "sheet") {
    m = under("sheet", [&] { return readSheet(a); });
  } else {
    m = readLists(j);
  }
  if (j.contains("color")) {
    Color c = under("color", [&] { return readColor(j["color"]); });
    m->paint(c);
  }
  return m;
}

Json writeMesh(const Mesh& m) {
  Json o = Json::object();
  o["vertices"] = Codec<std::vector<Vec3>>::write(m.vertices);
  o["triangles"] = m.triangles;
  // Left out when empty, because readLists would refuse an empty array as 0 colours for a mesh
  // that has vertices.
  if (!m.colors.empty()) o["colors"] = Codec<std::vector<Color>>::write(m.colors);
  return o;
}

// Updates out in place: fields missing from j keep their current values, and if a field throws,
// those read before it stay changed. A caller wanting defaults must pass a fresh Material, as the
// shared_ptr codec does.
void readMaterial(Material& out, const Json& j) {
  if (!j.is_object()) throw FieldError("material: expected an object, got " + jsonTypeName(j));
  for (auto& item : j.items()) {
    const std::string& k = item.key();
    const Json& v = item.value();
    withinField(k, [&] {
      if (k == "name")
        Codec<std::string>::read(out.name, v, nullptr, nullptr);
      else if (k == "color")
        out.color = readColor(v);
      else if (k == "emission")
        out.emission = readColor(v);
      else if (k == "transparent")
        Codec<bool>::read(out.transparent, v, nullptr, nullptr);
      else if (k == "unlit")
        Codec<bool>::read(out.unlit, v, nullptr, nullptr);
      else if (k == "doubleSided")
        Codec<bool>::read(out.doubleSided, v, nullptr, nullptr);
      else if (k == "texture")
        Codec<std::string>::read(out.texture, v, nullptr, nullptr);
      else if (k == "floats") {
        if (!v.is_object()) throw FieldError("expected an object of numbers, got " + jsonTypeName(v));
        // Entries are merged by name, so floats already in out that j does not mention survive.
        for (auto& f : v.items()) out.floats[f.key()] = under(f.key(), [&] { return readFloat(f.value()); });
      } else
        throw FieldError(
            "unknown material field; expected name, color, emission, transparent, unlit, doubleSided, "
            "texture, floats");
    });
  }
}

// Writes every field, defaults included. Each key here needs a matching branch in readMaterial,
// which throws on names it doesn't know, or saved materials would fail to load.
Json writeMaterial(const Material& m) {
  Json o = Json::object();
  o["name"] = m.name;
  o["color"] = Codec<Color>::write(m.color);
  o["emission"] = Codec<Color>::write(m.emission);
  o["transparent"] = m.transparent;
  o["unlit"] = m.unlit;
  o["doubleSided"] = m.doubleSided;
  o["texture"] = m.texture;
  Json f = Json::object();
  for (auto& [k, v] : m.floats) f[k] = v;
  o["floats"] = f;
  return o;
}

}  // namespace eng
