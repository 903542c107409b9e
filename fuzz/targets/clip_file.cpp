// An animation clip file; a clip the game takes is written and read again to the same clip (its
// turns are kept as rotations, written as angles: equal within a rounding, a turn and its
// negation alike).
#include <cmath>

#include "content_harness.hpp"
#include "engine/animation_clip.hpp"

namespace {

// The allowance is 1e-4 up to magnitude 1 and grows with a beyond that: at a = 100 it is 0.01. A
// NaN on either side fails the comparison, so it counts as a difference.
bool near(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.f, std::fabs(a)); }

std::string difference(const eng::AnimationClip& a, const eng::AnimationClip& b) {
  if (a.name != b.name || !near(a.length, b.length) || a.loop != b.loop ||
      a.curves.size() != b.curves.size())
    return "name, length, loop or curve count";
  // The equal curve counts checked above, and the equal key counts checked below, let one index
  // serve both clips.
  for (size_t c = 0; c < a.curves.size(); ++c) {
    const auto &x = a.curves[c], &y = b.curves[c];
    if (x.path != y.path || x.property != y.property || x.keys.size() != y.keys.size())
      return "curve " + std::to_string(c);
    for (size_t k = 0; k < x.keys.size(); ++k) {
      const auto &p = x.keys[k], &q = y.keys[k];
      bool same = near(p.time, q.time) && p.on == q.on;
      for (int i = 0; i < 3; ++i) same = same && near(p.vec[i], q.vec[i]);
      // For unit quaternions the dot product is the cosine of half the angle between the turns, so
      // 1e-4 lets them lie about 1.6 degrees apart.
      same = same && std::fabs(std::fabs(glm::dot(p.rot, q.rot)) - 1.f) <= 1e-4f;
      if (!same) return "curve " + std::to_string(c) + " key " + std::to_string(k);
    }
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::content();
  auto doc = fuzz::document(data, size);
  if (!doc) return 0;
  std::shared_ptr<const eng::AnimationClip> clip;
  try {
    clip = eng::AnimationClip::fromJson(doc->root);
  } catch (const eng::FieldError&) {
    return 0;
  }
  if (!clip) return 0;
  const eng::Json once = clip->toJson();
  std::shared_ptr<const eng::AnimationClip> again;
  // The FieldError that ends the first read quietly is a failure here, since this text came from
  // toJson and not from the input.
  try {
    again = eng::AnimationClip::fromJson(once);
  } catch (const eng::FieldError& e) {
    fuzz::fail(std::string("a clip's own text is refused: ") + e.what() + "\n" + once.dump());
  }
  if (!again) fuzz::fail("a clip's own text gives no clip:\n" + once.dump());
  if (auto d = difference(*clip, *again); !d.empty())
    fuzz::fail("a clip reads back different (" + d + "):\n" + once.dump());
  return 0;
}
