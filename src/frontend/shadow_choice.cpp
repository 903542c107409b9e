#include "frontend/shadow_choice.hpp"

#include <algorithm>

#include "engine/prefs.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"

namespace game {

namespace {
// The preferences hold the player's choice (a --shadows given for one run is not one).
int chosen() { return std::clamp(eng::prefs().getInt(eng::ShadowPreference::kPrefKey, 2), 0, 2); }
}  // namespace

int StepShadowChoice(eng::World& w) {
  int q = (chosen() + 2) % 3;  // high, low, off, high ...
  eng::prefs().setInt(eng::ShadowPreference::kPrefKey, q);
  eng::prefs().save();
  auto& pref = w.ensureService<eng::ShadowPreference>();
  pref.quality = q;
  ++pref.changes;
  return q;
}

const char* ShadowChoiceKey() {
  static const char* const kKeys[] = {"shadows_off", "shadows_low", "shadows_high"};
  return kKeys[chosen()];
}

}  // namespace game
