#pragma once
// Content codecs for meshes, materials and light kinds.
//
// Meshes: {"box":[x,y,z]}, {"plane":[w,d]}, {"quad":[w,h]}, {"cylinder":{"radius","height",
// "sides"}}, {"cone":{...}}, {"sphere":{"radius","rings","sectors"}}, a sheet of paper
// {"sheet":{"outline":[[x,z],...],"front":[r,g,b,a],"back":[r,g,b,a]}}, or explicit lists
// {"vertices":[[x,y,z],...],"triangles":[...],"colors":[[r,g,b,a],...]}; an optional
// "color":[r,g,b,a] paints every vertex. null means no mesh.
#include <memory>

#include "engine/render.hpp"
#include "engine/types.hpp"

namespace eng {

std::shared_ptr<Mesh> readMesh(const Json& j);
Json writeMesh(const Mesh& m);
void readMaterial(Material& out, const Json& j);
Json writeMaterial(const Material& m);

template <>
struct Codec<std::shared_ptr<Mesh>> {
  static void read(std::shared_ptr<Mesh>& out, const Json& j, Node*, RefResolver*) {
    out = readMesh(j);
  }
  static Json write(const std::shared_ptr<Mesh>& v) { return v ? writeMesh(*v) : Json(); }
  static void remap(std::shared_ptr<Mesh>&, const RefRemap&) {}
};

template <>
struct Codec<Material> {
  static void read(Material& out, const Json& j, Node*, RefResolver*) { readMaterial(out, j); }
  static Json write(const Material& v) { return writeMaterial(v); }
  static void remap(Material&, const RefRemap&) {}
};

// A fresh material per read, so two renderers loaded from content never share by accident.
template <>
struct Codec<std::shared_ptr<Material>> {
  static void read(std::shared_ptr<Material>& out, const Json& j, Node*, RefResolver*) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    auto m = std::make_shared<Material>();
    readMaterial(*m, j);
    out = std::move(m);
  }
  static Json write(const std::shared_ptr<Material>& v) { return v ? writeMaterial(*v) : Json(); }
  static void remap(std::shared_ptr<Material>&, const RefRemap&) {}
};

}  // namespace eng

PAPER_ENUM(eng::Light::Kind, "Directional", "Point");
