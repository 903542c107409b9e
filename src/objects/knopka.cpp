/*
 * Gives the node's button a click listener on enable and takes it away on disable; a nonzero
 * listener_ marks one as attached, so a repeated enable adds no second.
 */
#include "objects/knopka.hpp"

#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/ui.hpp"
#include "frontend/sound.hpp"
#include "runtime/global.hpp"

namespace game {

void Knopka::onEnable() {
  auto* b = node()->get<eng::Button>();
  if (!b || listener_) return;
  listener_ = b->addListener([] {
    if (Global::Sound) Global::Sound->Play("set", false, false, 1);
  });
}

void Knopka::onDisable() {
  if (!listener_) return;
  if (auto* b = node()->get<eng::Button>()) b->removeListener(listener_);
  listener_ = 0;
}

PAPER_REGISTER(Knopka) {}

}  // namespace game
