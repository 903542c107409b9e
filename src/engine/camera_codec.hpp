/*
 * Reads and writes a Rect as a JSON array of four numbers.
 */
#pragma once
// Content codec for rectangles: [x, y, w, h].
#include "engine/camera.hpp"
#include "engine/types.hpp"

namespace eng {

template <>
struct Codec<Rect> {
  static void read(Rect& out, const Json& j, Node*, RefResolver*) {
    if (!j.is_array() || j.size() != 4)
      throw FieldError("expected [x, y, w, h], got " + j.dump());
    // All four numbers are read before the assignment, so a throw among them leaves out unchanged.
    out = Rect{readFloat(j[0]), readFloat(j[1]), readFloat(j[2]), readFloat(j[3])};
  }
  static Json write(const Rect& r) { return Json::array({r.x, r.y, r.w, r.h}); }
  static void remap(Rect&, const RefRemap&) {}
};

}  // namespace eng
