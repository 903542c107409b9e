/*
 * Reads keyed curves from JSON, works out their values at a given time and writes them onto nodes.
 * Loading goes from fromJson through readCurve to readKey, and any bad field throws, so no
 * half-read clip is returned. Playback goes from sample through findByPath to ClipCurve::apply,
 * which evaluates the curve and sets one property of the node. Evaluation relies on what loading
 * checks: a curve's keys are in time order and there is at least one. toJson writes the same
 * fields that fromJson accepts.
 */
#include "engine/animation_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/json_fields.hpp"
#include "engine/node.hpp"

namespace eng {

namespace {

const char* propertyName(ClipProperty p) {
  switch (p) {
    case ClipProperty::Position: return "position";
    case ClipProperty::Rotation: return "rotation";
    case ClipProperty::Scale: return "scale";
    case ClipProperty::Active: return "active";
  }
  return "?";
}

// The curve's property decides how the value is read and which member of the key is filled; the
// other members keep their defaults. The property must therefore be known before any key is read.
ClipKey readKey(const Json& j, ClipProperty prop) {
  expectObject(j);
  rejectUnknownFields(j, {"time", "value"});
  ClipKey k;
  const Json& tj = requireField(j, "time");
  withinField("time", [&] { k.time = readFloat(tj); });
  // NaN compares false with 0, so the sign test alone would let it through.
  if (!std::isfinite(k.time) || k.time < 0) throw FieldError("time " + numberText(k.time) + " is negative");
  const Json& v = requireField(j, "value");
  withinField("value", [&] {
    switch (prop) {
      case ClipProperty::Position:
      case ClipProperty::Scale: k.vec = readVec3(v); break;
      case ClipProperty::Rotation: k.rot = eulerToQuat(readVec3(v)); break;
      case ClipProperty::Active:
        if (!v.is_boolean()) throw FieldError("expected true or false, got " + jsonTypeName(v));
        k.on = v.get<bool>();
        break;
    }
  });
  return k;
}

ClipCurve readCurve(const Json& j) {
  expectObject(j);
  rejectUnknownFields(j, {"path", "property", "keys"});
  ClipCurve c;
  c.path = readStringField(j, "path", "");
  const Json& p = requireField(j, "property");
  withinField("property", [&] {
    // A value that is not a string is turned into its JSON text, so a number such as 3 matches no
    // name and ends in the error below.
    std::string s = p.is_string() ? p.get<std::string>() : p.dump();
    if (s == "position") c.property = ClipProperty::Position;
    else if (s == "rotation") c.property = ClipProperty::Rotation;
    else if (s == "scale") c.property = ClipProperty::Scale;
    else if (s == "active") c.property = ClipProperty::Active;
    else throw FieldError("expected one of position, rotation, scale, active, got " + p.dump());
  });
  const Json& keys = requireField(j, "keys");
  // fromJson takes the last key of every curve to find the clip's length, so an empty list must be
  // refused here.
  if (!keys.is_array() || keys.empty())
    throw FieldError("keys: expected a non-empty array, got " + (keys.is_array() ? std::string("[]") : jsonTypeName(keys)));
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string where = "keys[" + std::to_string(i) + "]";
    ClipKey k;
    withinField(where, [&] { k = readKey(keys[i], c.property); });
    // The binary search in evaluate needs keys in time order. Equal times are allowed, since they
    // make a jump.
    if (!c.keys.empty() && k.time < c.keys.back().time)
      throw FieldError(where + ": time " + numberText(k.time) + " is before the previous key's " +
                       numberText(c.keys.back().time));
    c.keys.push_back(k);
  }
  return c;
}

}  // namespace

// Finds the keys on either side of t and blends them: with keys at 0 and 2, t = 0.5 gives f =
// 0.25, a quarter of the way from a to b.
ClipKey ClipCurve::evaluate(float t) const {
  if (keys.empty()) return {};
  // These two exits also guarantee that the search below finds a key that is neither the first nor
  // past the end, so both hi and hi - 1 can be read.
  if (t <= keys.front().time) return keys.front();
  if (t >= keys.back().time) return keys.back();
  // First key strictly after t; keys sharing a time make a jump, the later one wins at it.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const ClipKey& k) { return v < k.time; });
  const ClipKey& b = *hi;
  const ClipKey& a = *(hi - 1);
  // A flag cannot be blended, so the earlier key holds until the next one's time: on at 0 and off
  // at 1 is still on at 0.9.
  if (property == ClipProperty::Active) return a;
  float span = b.time - a.time;
  float f = span > 0 ? (t - a.time) / span : 1.f;
  ClipKey out = a;
  out.time = t;
  if (property == ClipProperty::Rotation)
    out.rot = nlerp(a.rot, b.rot, f);
  else
    out.vec = lerp(a.vec, b.vec, f);
  return out;
}

void ClipCurve::apply(Node& n, float t) const {
  if (keys.empty()) return;
  ClipKey k = evaluate(t);
  switch (property) {
    case ClipProperty::Position: n.setLocalPosition(k.vec); break;
    case ClipProperty::Rotation: n.setLocalRotation(k.rot); break;
    case ClipProperty::Scale: n.setLocalScale(k.vec); break;
    case ClipProperty::Active:
      // Sampling runs every frame, so the flag is set only when it changes.
      if (n.activeSelf() != k.on) n.setActive(k.on);
      break;
  }
}

// An empty path gives root itself. Among children of the same name the first one is taken, and a
// part with no match ends the walk with null.
Node* findByPath(Node& root, const std::string& path) {
  Node* cur = &root;
  size_t pos = 0;
  while (cur && pos < path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    // Move past the slash before the empty-part check below, or the loop would never get beyond an
    // empty part. "Lid//Hinge" names the same node as "Lid/Hinge".
    pos = slash == std::string::npos ? path.size() : slash + 1;
    if (part.empty() || part == ".") continue;
    Node* next = nullptr;
    for (auto& c : cur->children())
      if (c->name == part) {
        next = c.get();
        break;
      }
    cur = next;
  }
  return cur;
}

// Paths are looked up anew on each call and no node pointer is kept, so nodes may be renamed,
// added or removed between samples.
void AnimationClip::sample(Node& root, float t) const {
  t = clampf(t, 0.f, length);
  for (auto& c : curves)
    if (Node* n = findByPath(root, c.path)) c.apply(*n, t);
}

std::shared_ptr<const AnimationClip> AnimationClip::fromJson(const Json& j) {
  if (!j.is_object()) throw FieldError("expected a clip object, got " + jsonTypeName(j));
  rejectUnknownFields(j, {"name", "length", "loop", "curves"});
  auto clip = std::make_shared<AnimationClip>();
  const Json& n = requireField(j, "name");
  withinField("name", [&] {
    if (!n.is_string() || n.get<std::string>().empty())
      throw FieldError("expected a non-empty string, got " + n.dump());
    clip->name = n.get<std::string>();
  });
  if (j.contains("loop"))
    withinField("loop", [&] {
      if (!j["loop"].is_boolean()) throw FieldError("expected true or false, got " + jsonTypeName(j["loop"]));
      clip->loop = j["loop"].get<bool>();
    });
  if (j.contains("curves")) {
    const Json& cs = j["curves"];
    if (!cs.is_array()) throw FieldError("curves: expected an array, got " + jsonTypeName(cs));
    for (size_t i = 0; i < cs.size(); ++i)
      withinField("curves[" + std::to_string(i) + "]", [&] { clip->curves.push_back(readCurve(cs[i])); });
  }
  // The length defaults to the latest key of all curves, or 0 without curves. A written length
  // replaces it: with the last key at 1.5, a length of 1 means that sample never goes past 1,
  // while a length of 2 holds the last pose for half a second.
  float lastKey = 0;
  for (auto& c : clip->curves) lastKey = std::max(lastKey, c.keys.back().time);
  clip->length = lastKey;
  if (j.contains("length"))
    withinField("length", [&] {
      float len = readFloat(j["length"]);
      if (!std::isfinite(len) || len < 0) throw FieldError(numberText(len) + " is negative");
      clip->length = len;
    });
  return clip;
}

Json AnimationClip::toJson() const {
  Json j;
  j["name"] = name;
  j["length"] = length;
  j["loop"] = loop;
  Json cs = Json::array();
  for (auto& c : curves) {
    Json cj;
    cj["path"] = c.path;
    cj["property"] = propertyName(c.property);
    Json ks = Json::array();
    for (auto& k : c.keys) {
      Json kj;
      kj["time"] = k.time;
      if (c.property == ClipProperty::Active) {
        kj["value"] = k.on;
      } else {
        // Rotations are kept as quaternions but written as Euler angles, the form readKey expects.
        Vec3 v = c.property == ClipProperty::Rotation ? quatToEuler(k.rot) : k.vec;
        kj["value"] = {v.x, v.y, v.z};
      }
      ks.push_back(kj);
    }
    cj["keys"] = ks;
    cs.push_back(cj);
  }
  j["curves"] = cs;
  return j;
}

}  // namespace eng
