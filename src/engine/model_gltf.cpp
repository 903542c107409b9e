// glTF 2.0 files into models. The library parses; everything read from its buffers is checked
// here against the buffers' real sizes, since a damaged file must give a fault, never a read
// past the end.
//
// glTF is right-handed with +z out of the model's front; this world is left-handed with +z
// forward. Mirroring x maps one onto the other: positions and normals (-x, y, z), rotations
// (x, -y, -z, w), and each triangle's corners reversed so its front stays its front.
#include "engine/model.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "engine/content.hpp"
#include "engine/mesh_simplify.hpp"
#include "engine/resources.hpp"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_INCLUDE_JSON
#include <nlohmann/json.hpp>
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {
namespace {

constexpr size_t kMaxElements = size_t(1) << 22;  // per accessor: far beyond any prop
// Deepest level below a root. readModel refuses deeper trees and addCollision stops at the same
// level, so the two uses have to stay in step.
constexpr int kMaxDepth = 64;

// Thrown by the reading helpers below and caught in readModel, which copies the message into its
// `error` result.
struct Fault {
  std::string message;
};

// Keeps the trailing slash, so a file name can be appended directly: "Models/Chest.glb" gives
// "Models/".
std::string folderOf(const std::string& relPath) {
  auto slash = relPath.rfind('/');
  return slash == std::string::npos ? "" : relPath.substr(0, slash + 1);
}

// --- reading through the content folder only ---

struct FsUser {
  // Borrowed from readModel's argument; it has to live as long as the loader that calls back
  // through it.
  const ModelFileReader* read;
  std::string folder;
};

// Existence is tested by reading the file in full, so a file the parser then loads goes through
// the reader a second time.
bool fsExists(const std::string& path, void* user) {
  auto* u = static_cast<FsUser*>(user);
  std::string rel = u->folder + path;
  // A refused name is let through to the read, which says why it is refused.
  return !ContentLibrary::validName(rel) || (*u->read)(rel).has_value();
}

// Names are passed on unchanged; the model's folder is put in front only in fsExists and fsRead.
std::string fsExpand(const std::string& path, void*) { return path; }

// `user` is the FsUser that readModel registered. The joined name is validated before the reader
// sees it, and a failure is appended to the parser's error text, which readModel turns into its
// own message.
bool fsRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto* u = static_cast<FsUser*>(user);
  std::string rel = u->folder + path;
  std::string why;
  if (!ContentLibrary::validName(rel, &why)) {
    if (err) *err += "the file '" + path + "' it names is refused: " + why + "\n";
    return false;
  }
  auto bytes = (*u->read)(rel);
  if (!bytes) {
    if (err) *err += "the file '" + path + "' it names is missing\n";
    return false;
  }
  out->assign(bytes->begin(), bytes->end());
  return true;
}

bool fsWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "models are never written\n";
  return false;
}

// Decodes a picture with the engine's decoder and hands it back as 8-bit RGBA, whatever the source
// had. readModel relies on those four bytes a pixel when it checks the size. Returning false gives
// the parser the reason through `err`.
bool loadImage(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void*) {
  std::string why;
  auto bmp = decodeImage(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)), &why);
  if (!bmp) {
    if (err) *err += "a picture in it: " + why + "\n";
    return false;
  }
  image->width = bmp->width;
  image->height = bmp->height;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = bmp->rgba;
  return true;
}

// --- accessors ---

// The accessor's elements as floats, `comps` to an element; integer components are read as
// normalised when the accessor says so (colours, uvs) and as plain numbers otherwise.
std::vector<float> readFloats(const tinygltf::Model& m, int index, int& comps, const std::string& what) {
  // The glTF indices are signed, with a negative value for "none", so both ends of the range are
  // tested before the cast is used.
  if (index < 0 || static_cast<size_t>(index) >= m.accessors.size())
    throw Fault{what + ": accessor " + std::to_string(index) + " does not exist"};
  const auto& a = m.accessors[static_cast<size_t>(index)];
  if (a.sparse.isSparse) throw Fault{what + ": sparse accessors are not supported"};
  comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  if (comps <= 0 || csize <= 0) throw Fault{what + ": accessor " + std::to_string(index) + " has an unknown type"};
  // Has to come before the allocation below, so that a damaged count cannot ask for an enormous
  // vector.
  if (a.count > kMaxElements) throw Fault{what + ": accessor " + std::to_string(index) + " is too large"};
  std::vector<float> out(a.count * static_cast<size_t>(comps), 0.f);
  if (a.bufferView < 0) return out;  // no data: all zeros
  if (static_cast<size_t>(a.bufferView) >= m.bufferViews.size())
    throw Fault{what + ": buffer view " + std::to_string(a.bufferView) + " does not exist"};
  const auto& bv = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size())
    throw Fault{what + ": buffer " + std::to_string(bv.buffer) + " does not exist"};
  const auto& data = m.buffers[static_cast<size_t>(bv.buffer)].data;
  int stride = a.ByteStride(bv);
  if (stride <= 0) throw Fault{what + ": accessor " + std::to_string(index) + " has a bad stride"};
  size_t elem = static_cast<size_t>(comps) * static_cast<size_t>(csize);
  // The offset is compared first, so the subtraction in the second test cannot wrap below zero.
  if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset)
    throw Fault{what + ": buffer view " + std::to_string(a.bufferView) + " runs past its buffer"};
  if (a.count > 0) {
    // The last element needs only its own bytes, not a full stride: four 12-byte positions at a
    // stride of 24 need 24 * 3 + 12 = 84 bytes. The offset is also tested by itself, since a huge
    // one could wrap this sum round to a small number.
    size_t need = a.byteOffset + static_cast<size_t>(stride) * (a.count - 1) + elem;
    if (a.byteOffset > bv.byteLength || need > bv.byteLength)
      throw Fault{what + ": accessor " + std::to_string(index) + " runs past its buffer view"};
  }
  const unsigned char* base = data.data() + bv.byteOffset + a.byteOffset;
  for (size_t i = 0; i < a.count; ++i) {
    // Elements are a stride apart, as interleaved data leaves other attributes between them; the
    // components of one element are read one after another.
    const unsigned char* e = base + static_cast<size_t>(stride) * i;
    for (int c = 0; c < comps; ++c) {
      const unsigned char* p = e + static_cast<size_t>(c) * static_cast<size_t>(csize);
      float v = 0.f;
      switch (a.componentType) {
        // Copied bytewise, here and for the wider integers below, because the data may not be
        // aligned for the type.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = a.normalized ? *p / 255.f : *p; break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          auto s = static_cast<int8_t>(*p);
          // A signed range has one more value below zero than above: -128 / 127 is about -1.008,
          // so it is clamped to -1.
          v = a.normalized ? std::max(s / 127.f, -1.f) : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, p, 2);
          v = a.normalized ? s / 65535.f : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          int16_t s;
          std::memcpy(&s, p, 2);
          v = a.normalized ? std::max(s / 32767.f, -1.f) : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t s;
          std::memcpy(&s, p, 4);
          // Taken as a plain number whether or not the accessor is marked as normalised.
          v = static_cast<float>(s);
          break;
        }
        default: throw Fault{what + ": accessor " + std::to_string(index) + " has an unsupported component type"};
      }
      // Stops NaN and infinity here, so the positions, normals and bounds built from these numbers
      // start from finite values.
      if (!std::isfinite(v)) throw Fault{what + ": accessor " + std::to_string(index) + " holds a number that is not finite"};
      out[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = v;
    }
  }
  return out;
}

std::vector<uint32_t> readIndices(const tinygltf::Model& m, int index, const std::string& what) {
  // Signed and float accessors are refused before the conversion, since afterwards their type can
  // no longer be told. An index outside the list is left for readFloats to report.
  if (index >= 0 && static_cast<size_t>(index) < m.accessors.size()) {
    int ct = m.accessors[static_cast<size_t>(index)].componentType;
    if (ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
      throw Fault{what + ": indices must be unsigned integers"};
  }
  int comps = 0;
  auto f = readFloats(m, index, comps, what);
  // Checked after reading, because readFloats is what fills in `comps`; a two-component accessor
  // would otherwise pass as twice as many indices.
  if (comps != 1) throw Fault{what + ": indices must be scalars"};
  std::vector<uint32_t> out(f.size());
  // Unsigned 32-bit values above 2^24 lose their exact value as floats; such a count of
  // vertices is refused before it matters (kMaxElements).
  for (size_t i = 0; i < f.size(); ++i) out[i] = static_cast<uint32_t>(f[i]);
  return out;
}

float toSrgb(float c) {
  c = std::clamp(c, 0.f, 1.f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.f / 2.4f) - 0.055f;
}

// glTF colours are linear; this renderer shades the colours as they are shown.
Color shownColor(double r, double g, double b, double a) {
  // Alpha is a coverage, not a light level, so it is clamped but not curved.
  return Color(toSrgb(static_cast<float>(r)), toSrgb(static_cast<float>(g)),
               toSrgb(static_cast<float>(b)), std::clamp(static_cast<float>(a), 0.f, 1.f));
}

// Builds one Mesh from one primitive. POSITION sets the vertex count, and the optional attributes
// must match it. The order matters: positions are mirrored and corners swapped before missing
// normals, bounds and the coarser meshes are derived from them.
std::shared_ptr<Mesh> readPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p,
                                    const std::string& what) {
  if (p.mode != TINYGLTF_MODE_TRIANGLES)
    throw Fault{what + ": only triangle lists are supported (mode " + std::to_string(p.mode) + ")"};
  // Gives the accessor's index, or -1 when the primitive lacks the attribute.
  auto attr = [&](const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  };
  if (attr("POSITION") < 0) throw Fault{what + ": it has no POSITION"};
  auto mesh = std::make_shared<Mesh>();
  int comps = 0;
  auto pos = readFloats(m, attr("POSITION"), comps, what + " POSITION");
  if (comps != 3) throw Fault{what + ": POSITION must be 3 numbers a vertex"};
  size_t n = pos.size() / 3;
  mesh->vertices.resize(n);
  // The x sign flips here and for the normals below; the corner swap further down belongs to the
  // same mirroring, so none of the three can be changed alone.
  for (size_t i = 0; i < n; ++i) mesh->vertices[i] = Vec3(-pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]);
  // The vertex arrays are parallel, so a shorter one would leave vertices without a value, and a
  // longer one shows that the file disagrees with itself.
  auto sameCount = [&](size_t count, const char* name) {
    if (count != n)
      throw Fault{what + ": " + name + " has " + std::to_string(count) + " entries for " +
                  std::to_string(n) + " vertices"};
  };
  if (int a = attr("NORMAL"); a >= 0) {
    auto nor = readFloats(m, a, comps, what + " NORMAL");
    if (comps != 3) throw Fault{what + ": NORMAL must be 3 numbers a vertex"};
    sameCount(nor.size() / 3, "NORMAL");
    mesh->normals.resize(n);
    for (size_t i = 0; i < n; ++i) {
      Vec3 v(-nor[3 * i], nor[3 * i + 1], nor[3 * i + 2]);
      float len = glm::length(v);
      // A normal too short to have a direction becomes straight up instead of being divided by
      // nearly zero.
      mesh->normals[i] = len > 1e-8f ? v / len : Vec3(0, 1, 0);
    }
  }
  if (int a = attr("COLOR_0"); a >= 0) {
    auto col = readFloats(m, a, comps, what + " COLOR_0");
    if (comps != 3 && comps != 4) throw Fault{what + ": COLOR_0 must be 3 or 4 numbers a vertex"};
    sameCount(col.size() / static_cast<size_t>(comps), "COLOR_0");
    mesh->colors.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const float* c = &col[i * static_cast<size_t>(comps)];
      // Colours with three components have no alpha and count as opaque.
      mesh->colors[i] = shownColor(c[0], c[1], c[2], comps == 4 ? c[3] : 1.f);
    }
  }
  if (int a = attr("TEXCOORD_0"); a >= 0) {
    auto uv = readFloats(m, a, comps, what + " TEXCOORD_0");
    if (comps != 2) throw Fault{what + ": TEXCOORD_0 must be 2 numbers a vertex"};
    sameCount(uv.size() / 2, "TEXCOORD_0");
    mesh->uvs.resize(n);
    // glTF counts v from the picture's top, this renderer from its bottom.
    for (size_t i = 0; i < n; ++i) mesh->uvs[i] = Vec2(uv[2 * i], 1.f - uv[2 * i + 1]);
  }
  std::vector<uint32_t> idx;
  if (p.indices >= 0) {
    idx = readIndices(m, p.indices, what + " indices");
  } else {
    // Without indices, each run of three vertices is a triangle, so the list is simply 0, 1, 2 and
    // so on.
    idx.resize(n);
    for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
  }
  // Must hold before the swap below, which steps by three and touches idx[i + 1] and idx[i + 2].
  if (idx.size() % 3 != 0) throw Fault{what + ": its indices are not a whole number of triangles"};
  // From here on each entry of the triangle list names an existing vertex. With no vertices at
  // all, any index is refused.
  for (size_t i = 0; i < idx.size(); ++i)
    if (idx[i] >= n)
      throw Fault{what + ": index " + std::to_string(idx[i]) + " is out of range for " +
                  std::to_string(n) + " vertices"};
  // Mirroring x turns a triangle inside out; swapping two corners, (0, 1, 2) to (0, 2, 1), turns
  // its front outwards again.
  for (size_t i = 0; i < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
  mesh->triangles = std::move(idx);
  // Only when the file brought no normals; by now the vertices and triangles are in their final
  // form.
  if (mesh->normals.empty()) mesh->recalculateNormals();
  mesh->recalculateBounds();
  // A prop is often seen small (thirty lanterns in one view): coarser stand-ins for it then.
  mesh->lods = clusteredLods(*mesh);
  return mesh;
}

// Makes a new Material at each call, so two primitives that name the same glTF material get
// separate objects with equal values.
std::shared_ptr<Material> readMaterialOf(const tinygltf::Model& m, int index, const std::string& relPath) {
  auto mat = std::make_shared<Material>();
  // A primitive may leave its material out; it then gets the engine's default one.
  if (index < 0) return mat;
  if (static_cast<size_t>(index) >= m.materials.size())
    throw Fault{"material " + std::to_string(index) + " does not exist"};
  const auto& g = m.materials[static_cast<size_t>(index)];
  mat->name = g.name.empty() ? "Material" + std::to_string(index) : g.name;
  const auto& bc = g.pbrMetallicRoughness.baseColorFactor;
  // The factor is applied only when it has its four numbers; otherwise the Material's default
  // colour stays.
  if (bc.size() == 4) mat->color = shownColor(bc[0], bc[1], bc[2], bc[3]);
  if (g.emissiveFactor.size() == 3)
    mat->emission = shownColor(g.emissiveFactor[0], g.emissiveFactor[1], g.emissiveFactor[2], 1.0);
  mat->doubleSided = g.doubleSided;
  mat->transparent = g.alphaMode == "BLEND";
  mat->unlit = g.extensions.count("KHR_materials_unlit") > 0;
  // A texture is reached in two steps: the material gives a texture index, and that texture gives
  // the index of its picture.
  int tex = g.pbrMetallicRoughness.baseColorTexture.index;
  if (tex >= 0) {
    if (static_cast<size_t>(tex) >= m.textures.size())
      throw Fault{"material '" + mat->name + "': texture " + std::to_string(tex) + " does not exist"};
    int src = m.textures[static_cast<size_t>(tex)].source;
    if (src < 0 || static_cast<size_t>(src) >= m.images.size())
      throw Fault{"material '" + mat->name + "': its texture has no picture"};
    // Must be spelled exactly as readModel registers its pictures. For picture 0 of
    // "Models/Chest.glb" both give "Models/Chest.glb#image0".
    mat->texture = relPath + "#image" + std::to_string(src);
  }
  return mat;
}

// An unnamed node is called after its index, such as "Node3", and "Body/Lid" becomes "Body_Lid".
// Names are not made unique.
std::string nodeName(const tinygltf::Node& n, size_t index) {
  std::string s = n.name.empty() ? "Node" + std::to_string(index) : n.name;
  for (char& c : s)
    if (c == '/') c = '_';  // a slash would read as a path step
  return s;
}

// A node gives its pose either as a matrix, split here into move, turn and scale, or as those
// three separately, where a missing one keeps its neutral value. Both ways meet at the checks and
// the mirroring below. out.name has to be set beforehand, as the error message uses it.
void readPose(const tinygltf::Node& g, ModelNode& out) {
  Vec3 t(0.f), s(1.f);
  Quat r(1.f, 0.f, 0.f, 0.f);
  if (g.matrix.size() == 16) {
    Mat4 mm;
    // The sixteen numbers are stored column by column, as glm holds them; entries 12 to 14 are the
    // translation, read from mm[3] below.
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) mm[c][rr] = static_cast<float>(g.matrix[static_cast<size_t>(c * 4 + rr)]);
    t = Vec3(mm[3]);
    s = Vec3(glm::length(Vec3(mm[0])), glm::length(Vec3(mm[1])), glm::length(Vec3(mm[2])));
    // Column lengths lose the sign, but a negative determinant means the matrix mirrors, so one
    // axis takes the minus. For a matrix that scales x by -2, the length 2 becomes -2, and
    // dividing the column (-2, 0, 0) by it leaves (1, 0, 0), a proper rotation.
    if (glm::determinant(glm::mat3(mm)) < 0.f) s.x = -s.x;
    // An axis scaled to zero is divided by 1, which leaves it zero instead of NaN.
    auto axis = [&](int i, float len) { return Vec3(mm[i]) / (len == 0.f ? 1.f : len); };
    glm::mat3 rot{axis(0, s.x), axis(1, s.y), axis(2, s.z)};
    r = glm::normalize(glm::quat_cast(rot));
  } else {
    if (g.translation.size() == 3)
      t = Vec3(static_cast<float>(g.translation[0]), static_cast<float>(g.translation[1]),
               static_cast<float>(g.translation[2]));
    // glTF stores x, y, z, w, while Quat takes w first.
    if (g.rotation.size() == 4)
      r = Quat(static_cast<float>(g.rotation[3]), static_cast<float>(g.rotation[0]),
               static_cast<float>(g.rotation[1]), static_cast<float>(g.rotation[2]));
    if (g.scale.size() == 3)
      s = Vec3(static_cast<float>(g.scale[0]), static_cast<float>(g.scale[1]), static_cast<float>(g.scale[2]));
  }
  for (float v : {t.x, t.y, t.z, s.x, s.y, s.z, r.w, r.x, r.y, r.z})
    if (!std::isfinite(v)) throw Fault{"node '" + out.name + "' has a pose that is not finite"};
  float len = glm::length(glm::vec4(r.x, r.y, r.z, r.w));
  // Brings the rotation to unit length; one with almost no length has no direction to keep and
  // becomes no turn at all.
  r = len > 1e-6f ? Quat(r.w / len, r.x / len, r.y / len, r.z / len) : Quat(1.f, 0.f, 0.f, 0.f);
  out.position = Vec3(-t.x, t.y, t.z);
  // A turn about x survives the mirroring, while turns about y and z reverse: 90 degrees about y
  // becomes -90. Scale has no direction along its axes, so it needs no change.
  out.rotation = Quat(r.w, r.x, -r.y, -r.z);
  out.scale = s;
}

// Appends the node's parts and then those of its children to `out`, with vertices moved into the
// model root's frame. `parent` is the product of the poses above this node.
void addCollision(const Model& model, int index, const Mat4& parent, Mesh& out, int depth) {
  const ModelNode& n = model.nodes[static_cast<size_t>(index)];
  Mat4 m = parent * glm::translate(Mat4(1.f), n.position) * glm::mat4_cast(n.rotation) *
           glm::scale(Mat4(1.f), n.scale);
  for (const auto& part : n.parts) {
    // Triangle indices count from the part's own first vertex, so they are shifted by what `out`
    // already holds: after 8 vertices, (0, 1, 2) becomes (8, 9, 10).
    auto base = static_cast<uint32_t>(out.vertices.size());
    for (const Vec3& v : part.mesh->vertices) out.vertices.push_back(Vec3(m * Vec4(v, 1.f)));
    for (uint32_t t : part.mesh->triangles) out.triangles.push_back(base + t);
  }
  if (depth < kMaxDepth)
    for (int c : n.children) addCollision(model, c, m, out, depth + 1);
}

}  // namespace

// Works in stages, each relying on the one before: parse, register pictures, build meshes with
// materials, read nodes and their links, refuse loops, choose the roots, and last merge the
// collision mesh. A Fault in between drops the unfinished model and returns null.
std::shared_ptr<const Model> readModel(const std::string& bytes, const std::string& relPath,
                                       const ModelFileReader& readOther, std::string& error) {
  tinygltf::TinyGLTF loader;
  FsUser user{&readOther, folderOf(relPath)};
  loader.SetFsCallbacks(tinygltf::FsCallbacks{fsExists, fsExpand, fsRead, fsWrite, &user});
  loader.SetImageLoader(loadImage, nullptr);
  tinygltf::Model g;
  std::string err, warn;
  bool binary = relPath.size() >= 4 && relPath.compare(relPath.size() - 4, 4, ".glb") == 0;
  bool ok = false;
  try {
    // The parser takes the length as an unsigned int, so a longer file would have its size cut
    // short by the cast.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
      err = "the file is too large";
    } else if (binary) {
      ok = loader.LoadBinaryFromMemory(&g, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), "");
    } else {
      ok = loader.LoadASCIIFromString(&g, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "");
    }
  } catch (const std::exception& e) {
    ok = false;
    // Replaces whatever the parser had collected, as the exception says what stopped it.
    err = e.what();
  }
  // The callbacks above end their messages with a newline, which is trimmed before the text is
  // used in one sentence.
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    error = "not a usable glTF 2.0 file: " + (err.empty() ? std::string("the parser gave up") : err);
    return nullptr;
  }
  auto model = std::make_shared<Model>();
  try {
    for (size_t i = 0; i < g.images.size(); ++i) {
      const auto& img = g.images[i];
      // The byte count must match the RGBA layout that loadImage produces: a 2 by 2 picture has
      // exactly 16 bytes.
      if (img.image.empty() || img.width <= 0 || img.height <= 0 ||
          img.image.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
        throw Fault{"picture " + std::to_string(i) + " could not be read"};
      auto bmp = std::make_shared<Bitmap>();
      bmp->width = img.width;
      bmp->height = img.height;
      bmp->rgba = img.image;
      putResourceImage(relPath + "#image" + std::to_string(i), bmp);
    }
    // Indexed like the glTF meshes, with one ModelPart for each primitive in file order, so that a
    // node can take over the whole list by its mesh index.
    std::vector<std::vector<ModelPart>> meshes(g.meshes.size());
    for (size_t i = 0; i < g.meshes.size(); ++i) {
      const auto& gm = g.meshes[i];
      for (size_t k = 0; k < gm.primitives.size(); ++k) {
        std::string what = "mesh '" + (gm.name.empty() ? std::to_string(i) : gm.name) + "' part " + std::to_string(k);
        auto mesh = readPrimitive(g, gm.primitives[k], what);
        mesh->name = gm.name.empty() ? "Mesh" + std::to_string(i) : gm.name;
        // Counted once for each mesh, not for each node that shows it: a mesh of 12 triangles used
        // by two nodes adds 12 here and 24 to the collision mesh.
        model->triangles += static_cast<int>(mesh->triangles.size() / 3);
        meshes[i].push_back({mesh, readMaterialOf(g, gm.primitives[k].material, relPath)});
      }
    }
    model->nodes.resize(g.nodes.size());
    // The file lists only children; this holds the reverse link, with -1 for a node that has no
    // parent.
    std::vector<int> parentOf(g.nodes.size(), -1);
    for (size_t i = 0; i < g.nodes.size(); ++i) {
      const auto& gn = g.nodes[i];
      ModelNode& n = model->nodes[i];
      n.name = nodeName(gn, i);
      readPose(gn, n);
      if (gn.mesh >= 0) {
        if (static_cast<size_t>(gn.mesh) >= meshes.size())
          throw Fault{"node '" + n.name + "': mesh " + std::to_string(gn.mesh) + " does not exist"};
        // Copies shared pointers, so nodes with the same mesh index share one Mesh and one
        // Material for each part.
        n.parts = meshes[static_cast<size_t>(gn.mesh)];
      }
      for (int c : gn.children) {
        if (c < 0 || static_cast<size_t>(c) >= g.nodes.size())
          throw Fault{"node '" + n.name + "': child " + std::to_string(c) + " does not exist"};
        // A tree allows one parent for each node. This also refuses a child listed twice by the
        // same parent, and a node that lists itself.
        if (parentOf[static_cast<size_t>(c)] >= 0 || static_cast<size_t>(c) == i)
          throw Fault{"node '" + n.name + "': node " + std::to_string(c) + " has two parents"};
        parentOf[static_cast<size_t>(c)] = static_cast<int>(i);
        n.children.push_back(c);
      }
    }
    // A loop of children has no root to reach it from; walking up from every node finds it.
    for (size_t i = 0; i < g.nodes.size(); ++i) {
      int at = static_cast<int>(i), steps = 0;
      // A root leaves the tree after one step and a node 64 levels down after 65, the most allowed
      // here. The recursion in addCollision and buildNode depends on this having ruled out loops.
      while (at >= 0 && steps <= kMaxDepth) {
        at = parentOf[static_cast<size_t>(at)];
        ++steps;
      }
      if (at >= 0) throw Fault{"node '" + model->nodes[i].name + "' is nested too deep or in a loop"};
    }
    // When the file names no default scene, the first one is used.
    int scene = g.defaultScene >= 0 ? g.defaultScene : 0;
    if (!g.scenes.empty()) {
      if (static_cast<size_t>(scene) >= g.scenes.size()) throw Fault{"scene " + std::to_string(scene) + " does not exist"};
      for (int r : g.scenes[static_cast<size_t>(scene)].nodes) {
        // A root that is also a child would be built twice, once by itself and once under its
        // parent.
        if (r < 0 || static_cast<size_t>(r) >= g.nodes.size() || parentOf[static_cast<size_t>(r)] >= 0)
          throw Fault{"the scene's root " + std::to_string(r) + " is not a root node"};
        model->roots.push_back(r);
      }
    } else {
      // Without scenes, the nodes that have no parent serve as roots.
      for (size_t i = 0; i < g.nodes.size(); ++i)
        if (parentOf[i] < 0) model->roots.push_back(static_cast<int>(i));
    }
  } catch (const Fault& f) {
    error = f.message;
    return nullptr;
  }
  auto col = std::make_shared<Mesh>();
  col->name = "collision";
  // Starts at the roots, so nodes outside the chosen scene add nothing to the collider.
  for (int r : model->roots) addCollision(*model, r, Mat4(1.f), *col, 0);
  if (!col->triangles.empty()) {
    col->recalculateBounds();
    model->collision = col;
  }
  return model;
}

}  // namespace eng
