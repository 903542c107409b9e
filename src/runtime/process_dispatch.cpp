// The level script slots the runtime calls, and the dispatch of interactions to the level.
#include "engine/types.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "util/utils.hpp"

namespace game {

void Process::DoFirst() {
  if (GetTrigger("FirstLaunch")) return;
  SetTrigger("FirstLaunch");
  First();
}

eng::Routine Process::InteractionLevel(eng::Node*, eng::Node*) { co_await eng::nextFrame(); }

eng::Routine Process::Interaction(eng::Node* t1, eng::Node* t2) {
  eng::Ref<Process> self(this);
  eng::Ref<eng::Node> a(t1), b(t2);
  co_await eng::endOfFrame();
  // The level script was replaced meanwhile, or an object of the interaction is gone.
  if (!self || !a || !b) co_return;
  co_await CP::StartCoroutine2(self.get(), self->InteractionLevel(a.get(), b.get()));
}

eng::Node* Process::BN(const std::string& name) const {
  return Utils::FindChild(Global::Level.get(), name);
}

PAPER_REGISTER(Process) {}

}  // namespace game
