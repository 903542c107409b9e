#include "frontend/cutscene.hpp"

#include "engine/log.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

namespace game {

void Cutscene::Play(eng::World& w, const std::string& name, bool old) {
  eng::Node* n = w.find(name);
  Cutscene* c = n ? n->get<Cutscene>() : nullptr;
  if (!c) {
    eng::logError("content: no cutscene object named '" + name + "'");
    return;
  }
  c->Playthis();
  if (old) c->Film();
}

// Sequences play once the timeline binding is in; until then a start only leaves a trace.
void Cutscene::Playthis() { eng::logInfo("cutscene: " + node()->name); }
void Cutscene::Film() {}

PAPER_REGISTER(Cutscene) {}

}  // namespace game
