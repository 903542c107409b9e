#pragma once
// Animation clips: keyed curves of position, rotation, scale and the active flag, each on a node
// named by a path below the node that plays the clip.
//
// Position and scale blend linearly between keys, rotation by nlerp on the shorter arc (content
// writes Euler degrees), the active flag steps. Before the first key and after the last the
// end keys hold.
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_library.hpp"
#include "engine/math.hpp"
#include "engine/types.hpp"

namespace eng {

class Node;

enum class ClipProperty { Position, Rotation, Scale, Active };

struct ClipKey {
  float time = 0;
  Vec3 vec{0.f};       // position, scale
  Quat rot{1.f, 0.f, 0.f, 0.f};
  bool on = true;      // active
};

struct ClipCurve {
  std::string path;  // "" = the playing node, "Lid/Hinge" = child "Lid", then its child "Hinge"
  ClipProperty property = ClipProperty::Position;
  std::vector<ClipKey> keys;  // time never decreases

  ClipKey evaluate(float t) const;
  // Writes the value at time t onto n.
  void apply(Node& n, float t) const;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0;  // seconds
  bool loop = false;
  std::vector<ClipCurve> curves;

  // Throws FieldError naming the field, e.g. "curves[2].keys[1]: time 0.5 is before ...".
  static std::shared_ptr<const AnimationClip> fromJson(const Json& j);
  Json toJson() const;
  // Writes the pose at time t (clamped to 0..length) onto the nodes below root. Curves whose
  // path names no node are skipped.
  void sample(Node& root, float t) const;
};

// The node a clip path names below root: each '/'-separated part is a direct child's name.
Node* findByPath(Node& root, const std::string& path);

using ClipPtr = std::shared_ptr<const AnimationClip>;
using ClipLibrary = AssetLibrary<AnimationClip>;

inline constexpr char kClipWhat[] = "animation clip";
// An inline clip object, or the name of a library clip.
template <>
struct Codec<ClipPtr> : AssetCodec<AnimationClip, kClipWhat> {};

}  // namespace eng
