#include <algorithm>

#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "util/utils.hpp"

namespace {
float frameTime(const eng::Node* n) {
  const eng::World* w = n ? n->world() : nullptr;
  return w ? w->deltaTime() : 0.f;
}
}  // namespace

eng::Routine Utils::FadeColor(eng::Node* f, std::optional<eng::Color> cfrom, eng::Color cto,
                              float tm) {
  eng::Ref<eng::Node> node(f);
  if (!node) co_return;
  node->setActive(true);
  eng::Ref<eng::Image> img(node->get<eng::Image>());
  if (!img) co_return;
  const eng::Color from = cfrom ? *cfrom : img->color;
  float elapsed = 0;
  // The first change lands in the frame the fade starts.
  while (elapsed < tm) {
    if (!node || !img) co_return;
    elapsed = std::min(elapsed + frameTime(node.get()), tm);
    img->color = from + (cto - from) * (elapsed / tm);
    co_await eng::nextFrame();
  }
  if (!node || !img) co_return;
  if (tm <= 0) img->color = cto;
  eng::Color d = cto - eng::Color(0.f);
  if (glm::dot(d, d) < 1e-10f) node->setActive(false);
}

eng::Routine Utils::ShowFade(eng::CanvasGroup* ca, float tm) {
  eng::Ref<eng::CanvasGroup> group(ca);
  if (!group) co_return;
  group->node()->setActive(true);
  if (tm <= 0) {
    group->alpha = 1;
    co_return;
  }
  float elapsed = 0;
  while (elapsed < tm) {
    if (!group) co_return;
    // Twice the frame time: the panel is fully shown after half of tm.
    elapsed = std::min(elapsed + 2 * frameTime(group->node()), tm);
    group->alpha = elapsed / tm;
    co_await eng::nextFrame();
  }
}
