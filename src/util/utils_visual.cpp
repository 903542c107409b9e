/*
 * Runs fades, frame-rate counting, colour blending and thumbnail capture. The fades and the
 * thumbnail are coroutines that give up the frame while they work, so they recheck their objects
 * after waiting. The frame counters are static and shared by callers of calcFPS until ResetState
 * puts them back.
 */
#include <algorithm>

#include "engine/camera.hpp"
#include "engine/image_write.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/thumbnailer.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

bool Utils::FXon = true;
int Utils::m_frameCounter = 0;
float Utils::m_timeCounter = 0;
float Utils::m_lastFramerate = 0;
float Utils::m_refreshTime = 1;

// Repeats the initial values of the definitions above; the two lists must be changed together.
void Utils::ResetState() {
  FXon = true;
  m_frameCounter = 0;
  m_timeCounter = 0;
  m_lastFramerate = 0;
  m_refreshTime = 1;
}

eng::Routine Utils::FadeColor(eng::Node* f, std::optional<eng::Color> cfrom, eng::Color cto,
                              float tm) {
  // The Ref lets the routine notice that the node was destroyed while it was suspended, which a
  // plain pointer could not show.
  eng::Ref<eng::Node> node(f);
  if (!node) co_return;
  node->setActive(true);
  auto* img = node->get<eng::Image>();
  if (!img) co_return;
  eng::Ref<eng::Image> image(img);
  eng::Color from = cfrom ? *cfrom : image->color;
  float elapsed = 0;
  eng::World* w = node->world();
  while (elapsed < tm) {
    // Capping at tm makes the last step a ratio of exactly 1, so the fade ends on cto without
    // overshoot.
    elapsed = std::min(elapsed + w->deltaTime(), tm);
    image->color = from + (cto - from) * (elapsed / tm);
    co_await eng::nextFrame();
    if (!image) co_return;
  }
  // A zero or negative time skips the loop, and with it the division by tm.
  if (tm <= 0) image->color = cto;
  // A target with all components near zero is invisible, so the node is switched off after the
  // fade.
  eng::Color d = cto - eng::Color(0.f);
  if (glm::dot(d, d) < 1e-10f) node->setActive(false);
}

eng::Routine Utils::ShowFade(eng::CanvasGroup* ca, float tm) {
  eng::Ref<eng::CanvasGroup> group(ca);
  if (!group) co_return;
  group->node()->setActive(true);
  eng::World* w = group->world();
  float elapsed = 0;
  while (elapsed < tm) {
    // Time counts double: a tm of 1 finishes in half a second.
    elapsed = std::min(elapsed + 2 * w->deltaTime(), tm);
    group->alpha = elapsed / tm;
    co_await eng::nextFrame();
    if (!group) co_return;
  }
  if (tm <= 0) group->alpha = 1;
}

bool Utils::IsPointerOverUIObject(eng::World& w) {
  auto* ui = w.service<eng::UIEvents>();
  return ui && ui->isPointerOverUI();
}

void Utils::setFXAA2() {
  FXon = false;
  if (game::Global::FXAA) game::Global::FXAA->antiAliasing = FXon;
}

void Utils::setFXAA(eng::World& w) {
  if (game::Global::FXAA) calcFPS(w);
}

void Utils::calcFPS(const eng::World& w) {
  // The call that publishes the rate does not count its own frame. With steps of 0.25 s, four
  // calls reach 1 s and the fifth stores 4 / 1 = 4.
  if (m_timeCounter < m_refreshTime) {
    m_timeCounter += w.deltaTime();
    ++m_frameCounter;
  } else {
    m_lastFramerate = static_cast<float>(m_frameCounter) / m_timeCounter;
    m_frameCounter = 0;
    m_timeCounter = 0;
  }
}

float Utils::blendColorBurn(float bas, float blend) {
  // Avoids dividing by zero. Otherwise a base of 0.8 with a blend of 0.5 gives 1 - 0.2 / 0.5 =
  // 0.6.
  if (blend == 0) return 0;
  return std::max(1 - (1 - bas) / blend, 0.f);
}

eng::Color Utils::blendColorBurn(const eng::Color& bas, const eng::Color& blend) {
  return eng::Color(blendColorBurn(bas.r, blend.r), blendColorBurn(bas.g, blend.g),
                    blendColorBurn(bas.b, blend.b), 1.f);
}

eng::Color Utils::blendColorBurn(const eng::Color& bas, const eng::Color& blend, float opacity) {
  return blendColorBurn(bas, blend) * opacity + bas * (1 - opacity);
}

// The name is taken by value because the routine outlives the call. written may be null, is set
// only on success, and must stay valid until the routine ends.
eng::Routine Utils::CreateThumbnail(std::string name, bool* written) {
  eng::Ref<eng::Camera> cam = game::Global::Camera;
  if (!cam || !cam->world()) {
    eng::logError("no thumbnail '" + name + "': there is no main camera");
    co_return;
  }
  eng::World* w = cam->world();
  if (!eng::thumbnailerOf(*w)) {
    eng::logError("no thumbnail '" + name + "': thumbnails need rendering, run with --offscreen");
    co_return;
  }
  co_await eng::endOfFrame();
  // Fetched again because the camera or the thumbnailer may have gone during the wait.
  eng::Thumbnailer* t = eng::thumbnailerOf(*w);
  if (!cam || !t) co_return;
  // Anti-aliased for this one picture only.
  bool aa = cam->antiAliasing;
  cam->antiAliasing = true;
  std::vector<unsigned char> rgba;
  std::string error;
  bool ok = t->capture(*cam, kThumbnailSize, kThumbnailSize, rgba, error);
  // Restored before the result is checked, so a failed capture does not leave the setting on.
  cam->antiAliasing = aa;
  if (!ok) {
    eng::logError("no thumbnail '" + name + "': " + error);
    co_return;
  }
  co_await eng::nextFrame();
  std::vector<unsigned char> rgb(static_cast<size_t>(kThumbnailSize) * kThumbnailSize * 3);
  // Drops the alpha byte: pixel 2 moves from bytes 8..10 to bytes 6..8.
  for (size_t i = 0, n = rgb.size() / 3; i < n; ++i)
    for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = rgba[i * 4 + k];
  co_await eng::nextFrame();
  std::vector<unsigned char> png = eng::encodePng(kThumbnailSize, kThumbnailSize, 3, rgb, true);
  // Saving throws on a refused name; catching it here turns that into a log line and leaves
  // written untouched.
  try {
    SaveBinaryRes(std::vector<uint8_t>(png.begin(), png.end()), name);
  } catch (const std::exception& e) {
    eng::logError("no thumbnail '" + name + "': " + e.what());
    co_return;
  }
  eng::logInfo("thumbnail written to '" + eng::authoringDir() + "/" + name + "'");
  if (written) *written = true;
}
