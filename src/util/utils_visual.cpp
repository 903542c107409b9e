// Fades and the anti-aliasing switch.
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

bool Utils::FXon = true;

eng::Routine Utils::FadeColor(eng::Node* f, std::optional<eng::Color> cfrom, eng::Color cto,
                              float tm) {
  eng::Ref<eng::Node> node(f);
  if (!node || !node->world()) co_return;
  node->setActive(true);
  eng::Ref<eng::Image> image(node->get<eng::Image>());
  if (!image) co_return;
  eng::World* w = node->world();
  eng::Color from = cfrom ? *cfrom : image->color;
  float elapsed = 0;
  while (elapsed < tm) {
    elapsed = std::min(elapsed + w->deltaTime(), tm);
    image->color = from + (cto - from) * (elapsed / tm);
    co_await eng::nextFrame();
    if (!image) co_return;
  }
  eng::Color d = cto - eng::Color(0.f);
  if (glm::dot(d, d) < 1e-10f) node->setActive(false);
}

void Utils::setFXAA2() {
  FXon = false;
  if (game::Global::FXAA) game::Global::FXAA->antiAliasing = FXon;
}
