/*
 * Runs the title scene: the camera's sway at rest, its flights between the title view and the
 * level list, the settings panels and the fade into a level. start() finds the nodes and records
 * the rest poses that update(), fitTitle() and GoBack() work from. The moves are routines: infly
 * is set while Fly() has the camera and holds the sway back, go is set once a level has been
 * tapped, and handlers such as ButtonBack() and ButtonLevel() do nothing while either is set.
 * Progress comes from the prefs, and Go() ends by loading the chosen scene.
 */
#include "frontend/menu_controller.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/back_key.hpp"
#include "engine/camera.hpp"
#include "engine/links.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/resources.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "frontend/locale.hpp"
#include "frontend/shadow_choice.hpp"
#include "frontend/sound.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"
#include "engine/prefs.hpp"
#include "util/utils.hpp"

namespace game {

using eng::Node;
using eng::Quat;
using eng::Vec3;

Node* MenuController::find(const std::string& name) const { return world()->find(name); }

void MenuController::awake() { world()->targetFrameRate = 60; }

void MenuController::start() {
  eng::World& w = *world();
  Global::Camera = node()->get<eng::Camera>();
  Global::FXAA = Global::Camera;
  effects = find("Effects");
  // The title view, taken before any flight moves the camera: GoBack() returns to it and
  // fitTitle() measures from it.
  irot = node()->rotation();
  ipos = node()->position();
  // The unfitted scale. fitTitle() multiplies this one, so repeated fits do not add up.
  if ((title_ = find("CanvasTitle"))) titleScale_ = title_->localScale();
  Sound::SoundInit(w);

  auto group = [&](Node* n) { return n ? n->get<eng::CanvasGroup>() : nullptr; };
  Node* menu = find("CanvasMenu");
  cgLv = group(find("LevelMenu"));
  cgSet = group(Utils::FindChild(menu, "SettingsMenu"));
  cgRes = group(Utils::FindChild(menu, "ConfirmReset"));
  for (auto* g : {cgLv.get(), cgSet.get(), cgRes.get()})
    if (g) g->node()->setActive(false);
  butPlay = find("ButtonPlay");
  Node* settings = cgSet ? cgSet->node() : nullptr;
  snd = Utils::FindChild(settings, "TextSound");
  mus = Utils::FindChild(settings, "TextMusic");
  // A store button without its address would do nothing: a build without links shows none.
  for (auto [button, key] : {std::pair{"ButtonRate", "rate"}, std::pair{"ButtonMore", "more"}})
    if (Node* b = Utils::FindChild(settings, button); b && link(key).empty()) b->setActive(false);
  // With nothing stored, sound and music count as on. From here on the mark's active state is the
  // state that toggle() flips.
  if (snd) snd->setActive(eng::prefs().getInt("sound", 1) > 0);
  if (mus) mus->setActive(eng::prefs().getInt("music", 1) > 0);
  if (Node* l = Utils::FindChild(settings, "ButtonShadowsLabel")) shadowLabel = l->get<eng::Text>();
  showShadows();

  // The angles the sway is added to; Fly() takes them again wherever it lands.
  r = node()->localEulerAngles();
  if (bottle) {
    br = bottle->localEulerAngles();
    bp = bottle->localPosition();
  }
  if (Node* fade = Utils::FindChild(find("CanvasBg"), "Fade"))
    fading = startRoutine(Utils::FadeColor(fade, eng::Color(0, 0, 0, 1), eng::Color(0, 0, 0, 0), 2.f));
  if (Global::Sound) {
    Global::Sound->StopLoopAll();
    Global::Sound->Play("musicmenu", true, false, 1.f);
  }
  Utils::setFXAA2();
  Global::curlevel = eng::prefs().getInt("level", 0);
  // Both globals are used up here, so a later visit to the title stays at the title view. A level
  // number of 0 or more shows the panel for that level first; -1, or no panel, goes straight to
  // the list.
  if (Global::gotolevel) {
    Global::gotolevel = false;
    const int done = Global::donelevel;
    Global::donelevel = -1;
    Node* panel = find("LevelDone");
    if (done >= 0 && panel)
      startRoutine(LevelDone(panel, done));
    else
      ButtonPlay();
  }
}

void MenuController::update() {
  eng::World& w = *world();
  Utils::calcFPS(w);
  // Unscaled time keeps the sky turning, one degree a second, whatever the time scale is.
  if (auto* rs = w.service<eng::RenderSettings>(); rs && rs->skybox)
    rs->skybox->setFloat("_Rotation", -static_cast<float>(w.unscaledTime()));
  if (auto* back = w.service<eng::BackKey>(); back && back->pressed) OnBackKey();
  if (w.screenSize != titleFor_) fitTitle();
  tm += w.deltaTime();
  // During a flight the camera belongs to Fly(), and a sway written here would fight it.
  if (infly) return;
  // The sway grows from nothing over the first second. Without this factor the cosine would start
  // at 1 and the camera would jump by a degree. One full round takes 4 pi, about 12.6 seconds.
  d = std::min(tm, 1.f);
  float P = std::cos(tm / 2) * d;
  float Q = std::sin(tm / 2) * d;
  node()->setLocalEulerAngles(Vec3(r.x + P, r.y + Q, r.z));
  // The bottle follows the same two waves, turning up to 5 or 10 degrees by axis and rising and
  // sinking by up to 0.2.
  if (bottle) {
    bottle->setLocalEulerAngles(Vec3(br.x + 5 * P, br.y + 10 * Q, br.z + 5 * Q));
    bottle->setLocalPosition(bp + Vec3(0, Q / 5, 0));
  }
}

// Moves along an arc about the world origin: the direction turns evenly while the length changes
// linearly. Halfway from (2, 0, 0) to (0, 4, 0) the direction is at 45 degrees and the length 3,
// which gives about (2.12, 2.12, 0).
Vec3 MenuController::SlerpPosition(const Vec3& a, const Vec3& b, float t) {
  t = eng::clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  // A point at the origin has no direction, so the way is a straight line.
  if (la < 1e-6f || lb < 1e-6f) return eng::lerp(a, b, t);
  Vec3 da = a / la, db = b / lb;
  // Rounding can push the product just past 1, where acos gives no number.
  float dot = std::clamp(glm::dot(da, db), -1.f, 1.f);
  float ang = std::acos(dot);
  Vec3 dir;
  // Nearly equal directions would make the division by sin(ang) below blow up.
  if (ang < 1e-5f) {
    dir = da;
  } else if (ang > 3.14159f) {
    // Opposite directions: any arc will do; turn about an axis across them.
    Vec3 axis = glm::normalize(glm::cross(da, std::abs(da.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
    dir = glm::angleAxis(ang * t, axis) * da;
  } else {
    dir = (std::sin((1 - t) * ang) * da + std::sin(t * ang) * db) / std::sin(ang);
  }
  return dir * (la + (lb - la) * t);
}

// camSpeed is the length of the flight in seconds, not a speed. The pose is worked out before each
// wait, so a flight of 0 seconds lands at once without waiting for a frame. The target is taken by
// value because the routine outlives the call that started it.
eng::Routine MenuController::Fly(Vec3 tposition, Quat trotation, float camSpeed) {
  infly = true;
  Quat srot = node()->rotation();
  Vec3 spos = node()->position();
  float tt = 0;
  do {
    // Capped at the full time, so the last step has f at exactly 1 and lands on the target.
    tt = std::min(tt + world()->deltaTime(), camSpeed);
    float f = camSpeed > 0 ? tt / camSpeed : 1.f;
    node()->setRotation(eng::nlerp(srot, trotation, f));
    node()->setPosition(SlerpPosition(spos, tposition, f));
    if (tt < camSpeed) co_await eng::nextFrame();
  } while (tt < camSpeed);
  // The sway starts again from the new pose: tm at 0 brings its strength back to nothing, and r is
  // the new middle.
  tm = 0;
  r = node()->localEulerAngles();
  infly = false;
}

float MenuController::TitleFit(float width, float depth, float aspect, float fovDeg) {
  // Written as negations so that a value that is not a number also ends here, leaving the scale as
  // it was.
  if (!(width > 0) || !(depth > 0) || !(aspect > 0)) return 1.f;
  constexpr float kDeg = 3.14159265f / 180.f;
  // The sway turns the camera up to a degree either way; a small border stays clear besides.
  float half = depth * std::tan(fovDeg * kDeg / 2) * aspect * 0.95f - depth * std::tan(1.2f * kDeg);
  return std::clamp(2 * half / width, 0.f, 1.f);
}

void MenuController::fitTitle() {
  // Noted before the checks below, so a scene without a camera or title is not tried again until
  // the screen size changes.
  titleFor_ = world()->screenSize;
  auto* cam = node()->get<eng::Camera>();
  auto* rect = title_ ? title_->get<eng::UIRect>() : nullptr;
  if (!cam || !rect) return;
  // Measured from the title view, wherever the camera is now (a window resized at the list).
  float depth = glm::dot(title_->position() - ipos, irot * Vec3(0, 0, 1));
  float k = TitleFit(rect->sizeDelta.x * titleScale_.x, depth, cam->aspect(), cam->fieldOfView);
  title_->setLocalScale(titleScale_ * k);
}

// How far the camera must stand for the whole menu to fit. E is the height it has to see: the
// menu's own height when the view is wider than the menu, else the menu's width divided by the
// aspect k. For a menu of 800 x 600 at scale 0.01 and 60 degrees, k = 1.6 gives E = 6 and a
// distance of 5.2; k = 1 gives E = 8 and 6.9.
float MenuController::MenuDistance(eng::Vec2 size, eng::Vec2 scale, float k, float fovDeg) {
  float E = k > size.x / size.y ? scale.y * size.y : scale.x * size.x / k;
  return E / (2 * std::tan(fovDeg * 3.14159265f / 360.f));
}

void MenuController::ButtonPlay() {
  if (infly) return;
  if (effects) effects->setActive(false);
  if (butPlay) butPlay->setActive(false);
  // The very first play skips the list and goes to "Level0". The mark is saved before leaving, so
  // this happens once.
  if (eng::prefs().getInt("launchfirst", 0) == 0) {
    eng::prefs().setInt("launchfirst", 1);
    eng::prefs().save();
    startRoutine(Go("Level0"));
    return;
  }
  // The cards are made once per controller: a second run would copy them all again beside the
  // first set.
  if (!loaded) {
    PreloadPreview();
    loaded = true;
  }
  Node* menu = cgLv ? cgLv->node() : nullptr;
  if (!menu) return;
  Node* canvas = menu->parent();
  auto* rect = canvas ? canvas->get<eng::UIRect>() : nullptr;
  auto* cam = node()->get<eng::Camera>();
  // Used when the canvas rectangle or the camera is not there to measure.
  float dist = 10;
  if (rect && cam) {
    // A canvas not laid out yet has no final size, so its set size stands in.
    eng::Vec2 size = rect->laidOut() ? rect->size() : rect->sizeDelta;
    eng::Vec2 scale(canvas->localScale().x, canvas->localScale().y);
    dist = MenuDistance(size, scale, cam->aspect(), cam->fieldOfView);
  }
  // Shown before the flight so that it is in view on the way. The camera ends dist in front of the
  // menu, facing the way the menu does.
  menu->setActive(true);
  startRoutine(Fly(menu->position() - menu->forward() * dist, menu->rotation(), 1.f));
}

// Undoes ButtonPlay() once the flight is over; the list is hidden last so that it does not vanish
// while the camera still looks at it.
eng::Routine MenuController::GoBack() {
  co_await Fly(ipos, irot, 1.f);
  if (effects) effects->setActive(true);
  if (butPlay) butPlay->setActive(true);
  if (cgLv) cgLv->node()->setActive(false);
}

// Shows the panel until kLevelDoneSeconds have passed or ButtonDoneOk() is pressed, then goes on
// to the list through ButtonPlay().
eng::Routine MenuController::LevelDone(eng::Ref<Node> panel, int level) {
  // A moment to take in what was done: the level, and its shards found of those hidden.
  auto say = [&](const char* name, const std::string& text) {
    if (Node* n = Utils::FindChild(panel.get(), name))
      if (auto* t = n->get<eng::Text>()) t->text = text;
  };
  Locale& words = Locale::Instance();
  say("DoneLevel", Locale::Upper(words.Get("level")) + " " + std::to_string(level));
  say("DoneShards", Locale::Upper(words.Get("shards")) + "  " + std::to_string(levels::ShardsFound(level)) +
                        " / " + std::to_string(levels::Numbered(level).shards));
  // The title's own buttons would read through the dimmer; the level list follows anyway.
  if (effects) effects->setActive(false);
  if (butPlay) butPlay->setActive(false);
  panel->setActive(true);
  // Cleared before the wait, so that a tap from earlier cannot close the panel at once.
  doneClosed_ = false;
  // The panel is tested again each frame, as the routine spans many of them.
  for (float t = 0; t < kLevelDoneSeconds && !doneClosed_ && panel; t += world()->deltaTime())
    co_await eng::nextFrame();
  if (panel) panel->setActive(false);
  ButtonPlay();
}

// Only raises the flag; LevelDone() sees it when it next runs and hides the panel itself.
void MenuController::ButtonDoneOk() { doneClosed_ = true; }

void MenuController::ButtonBack() {
  if (infly || go) return;
  startRoutine(GoBack());
}

void MenuController::ButtonLevel() {
  if (infly || go) return;
  auto* ui = world()->service<eng::UIEvents>();
  // One handler serves all cards: the selected button's parent is the card, and the name
  // PreloadPreview() gave it, such as "Level3", is also the scene to load.
  Node* b = ui ? ui->selected() : nullptr;
  if (!b || !b->parent()) return;
  // Set before the routine starts, so a second tap cannot load another level on top of this one.
  go = true;
  startRoutine(Blev(b->parent()->name));
}

eng::Routine MenuController::Blev(std::string name) { co_await Go(std::move(name)); }

// Hides the title, then lets the fade to black and the flight run side by side for two seconds
// each, so the scene is loaded once the screen is dark. Without a title node there is no flight to
// wait for, and the scene is loaded at once.
eng::Routine MenuController::Go(std::string name) {
  Node* title = find("CanvasTitle");
  if (title) title->setActive(false);
  // A fade-in still running would finish after this one and switch the black screen off.
  fading.stop();
  if (Node* fade = Utils::FindChild(find("CanvasBg"), "Fade"))
    fading = startRoutine(Utils::FadeColor(fade, std::nullopt, eng::Color(0, 0, 0, 1), 2.f));
  if (title) co_await Fly(title->position() - title->forward(), title->rotation(), 2.f);
  world()->loadScene(name);
}

void MenuController::ButtonSettings() {
  if (infly || go || !cgSet) return;
  cgSet->node()->setActive(true);
}
void MenuController::ButtonSettingsClose() {
  if (infly || go || !cgSet) return;
  cgSet->node()->setActive(false);
}
void MenuController::ButtonReset() {
  if (infly || go || !cgRes) return;
  cgRes->node()->setActive(true);
}
// Works during a flight too, unlike the other panel buttons.
void MenuController::ButtonCloseReset() {
  if (cgRes) cgRes->node()->setActive(false);
}

// Wipes the progress: the level reached, the shards found and the saved levels. The sound and
// music choices and the mark of the first launch stay, so the next play opens the list rather than
// "Level0".
void MenuController::ButtonDoReset() {
  eng::prefs().deleteKey("level");
  // maxlevels is the highest level number, not a count, so it is included; shards are numbered
  // from 1.
  for (int i = 0; i <= maxlevels; ++i)
    for (int j = 1; j <= levels::kMaxShardNumber; ++j) {
      std::string key = levels::ShardKey(levels::SceneOf(i), "shard" + std::to_string(j));
      if (eng::prefs().hasKey(key)) eng::prefs().deleteKey(key);
    }
  eng::prefs().save();
  for (int i = 0; i <= maxlevels; ++i) Utils::DeleteSaved(levels::SceneOf(i));
  world()->loadScene("Title");
}

// The mark itself holds the state: its active flag is flipped and the result passed on. Without a
// mark nothing changes, not even the stored setting.
void MenuController::toggle(eng::Ref<Node>& text, bool music) {
  if (!text) return;
  bool on = !text->activeSelf();
  text->setActive(on);
  if (Sound* s = Global::Sound.get()) {
    music ? s->SetMusicOn(on) : s->SetSoundOn(on);
    return;
  }
  eng::prefs().setInt(music ? "music" : "sound", on ? 1 : 0);  // no sound manager: still remembered
  eng::prefs().save();
}

void MenuController::ButtonSound() { toggle(snd, false); }

void MenuController::ButtonShadows() {
  StepShadowChoice(*world());
  showShadows();
}

// Also called from start(), so the label agrees with the current choice before the first tap.
void MenuController::showShadows() {
  if (shadowLabel) shadowLabel->text = ShadowChoiceKey();
}
void MenuController::ButtonMusic() { toggle(mus, true); }

// Reads the settings anew at each call. An unreadable or absent file, a missing key and a value
// that is not a string all give "", which start() takes as a reason to hide the button.
std::string MenuController::link(const std::string& key) const {
  std::optional<eng::Json> j;
  try {
    j = eng::loadResourceJson("Settings/links");
  } catch (const eng::ResourceError& e) {
    eng::logWarn(std::string("store links cannot be read: ") + e.what());
    return "";
  }
  if (j && j->is_object() && j->contains(key) && (*j)[key].is_string()) return (*j)[key];
  return "";
}

void MenuController::ButtonRate() {
  if (infly || go) return;
  std::string url = link("rate");
  if (url.empty())
    eng::logWarn("no store page is set (\"rate\" in content/Settings/links.jsonc)");
  else
    eng::openLink(url);
}

void MenuController::ButtonMore() {
  if (infly || go) return;
  std::string url = link("more");
  if (url.empty())
    eng::logWarn("no list of games is set (\"more\" in content/Settings/links.jsonc)");
  else
    eng::openLink(url);
}

int MenuController::GetShards(int level) { return levels::ShardsFound(level); }

namespace {
// The preview of level i: absent when there is no picture; a damaged picture is reported and
// still counts, so one bad file never hides the levels after it.
bool hasPreview(const std::string& picture) {
  try {
    return eng::loadResourceImage(picture) != nullptr;
  } catch (const eng::ResourceError& e) {
    eng::logWarn(std::string("level preview cannot be shown: ") + e.what());
    return eng::resolveResource(picture).has_value();
  }
}
}  // namespace

// Makes one card per level out of the container's first child, which itself becomes the card of
// level 0. Each card gets its picture, number and shard marks, and the list is then scrolled to
// the current level.
void MenuController::PreloadPreview() {
  eng::World& w = *world();
  Node* container = find("ContentPreview");
  if (!container || container->childCount() == 0) return;
  Node* templ = container->child(0);
  int shown = 0;
  // Counting stops at the first level without a picture, so levels after such a gap get no card.
  while (shown < levels::Count() &&
         hasPreview("Level" + std::to_string(shown) + "/preview"))
    ++shown;
  if (shown == 0) {
    templ->setActive(false);  // no previews at all: no cards, not an empty template
    return;
  }
  // Copies are made from the untouched template, before the first card is filled in.
  std::vector<Node*> cards{templ};
  for (int i = 1; i < shown; ++i) cards.push_back(w.instantiate(*templ, container));
  for (int i = 0; i < shown; ++i) {
    Node* card = cards[static_cast<size_t>(i)];
    std::string picture = "Level" + std::to_string(i) + "/preview";
    card->name = "Level" + std::to_string(i);
    Node* button = card->childCount() ? card->child(0) : nullptr;
    if (button)
      if (auto* img = button->get<eng::Image>()) img->sprite = picture;
    if (Node* radio1 = card->findChild("radio1")) {
      if (radio1->childCount()) radio1->child(0)->setActive(false);
      int count = GetShards(i);
      Node* parent = radio1->parent();
      // radio1 stands for the first shard and is copied for the others. With 3 shards the copies
      // are radio2 at x = 65 and radio3 at x = 95; with 2 found, radio1 and radio2 are lit and
      // radio3 is not.
      for (int j = 1; j <= levels::Numbered(i).shards - 1; ++j) {
        Node* copy = w.instantiate(*radio1, parent);
        copy->setLocalPosition(Vec3(30.f * j + 35.f, copy->localPosition().y, 0.f));
        // The anchored position is set to the same place, so that the layout keeps the mark there.
        if (auto* rect = copy->get<eng::UIRect>())
          rect->anchoredPosition = eng::Vec2(30.f * j + 35.f, rect->anchoredPosition.y);
        copy->name = "radio" + std::to_string(j + 1);
        if (copy->childCount()) copy->child(0)->setActive(j < count);
      }
      if (radio1->childCount()) radio1->child(0)->setActive(count > 0);
      // The count beside the marks says it in words too, for a player who cannot tell them apart.
      if (Node* c = card->findChild("ShardCount"))
        if (auto* t = c->get<eng::Text>())
          t->text = std::to_string(count) + " / " + std::to_string(levels::Numbered(i).shards);
    }
    if (Node* num = card->findChild("NumberText"))
      if (auto* t = num->get<eng::Text>()) t->text = std::to_string(i);
    // Levels past the one reached are locked. With curlevel at 2, cards 0 to 2 can be pressed;
    // from 3 on the button is dead and its first child hidden.
    if (Global::curlevel < i && button) {
      if (auto* b = button->get<eng::Button>()) b->interactable = false;
      if (button->childCount()) button->child(0)->setActive(false);
    }
  }
  // No card has this name when the current level lies past the last picture; the list then stays
  // where it is.
  if (Node* focus = container->findChild("Level" + std::to_string(Global::curlevel)))
    startRoutine(FocusOn(focus));
}

eng::Routine MenuController::FocusOn(Node* objt) {
  // Held through a Ref across the wait and tested again after it.
  eng::Ref<Node> card(objt);
  co_await eng::endOfFrame();
  // Cards made this frame have no place yet until their canvas is laid out.
  if (auto* ui = world()->service<eng::UIEvents>()) ui->layoutAll();
  Node* scrollNode = find("LevScroll");
  auto* scroll = scrollNode ? scrollNode->get<eng::ScrollRect>() : nullptr;
  if (!card || !scroll || !scroll->content) co_return;
  auto* rect = card->get<eng::UIRect>();
  if (!rect) co_return;
  // The card's middle to the view's middle, as far as the list scrolls. The normalised position
  // runs over the room the content has beyond the view, not over its whole width: over the
  // whole width the last cards stayed cut off at the right edge, their play sign hidden.
  eng::UIRect* view = scroll->viewRect();
  if (!view) co_return;
  // This r is the card's rectangle and hides the member r with the sway's angles.
  eng::Rect c = scroll->content->canvasRect(), v = view->canvasRect(), r = rect->canvasRect();
  float room = c.w - v.w;
  // With content 2000 wide, a view of 800 and a card 200 wide at 900, the room is 1200 and the
  // position (1000 - 400) / 1200 = 0.5. The first and last cards would fall outside 0 to 1 and are
  // clamped. Content no wider than the view is not scrolled, which also avoids a division by zero.
  if (room > 0)
    scroll->setHorizontalNormalizedPosition(eng::clamp01((r.x + r.w / 2 - c.x - v.w / 2) / room));
}

// Closes one layer per press, from the top down: the reset question, the settings, then the list.
// At the bare title view a press does nothing.
void MenuController::OnBackKey() {
  auto open = [](const eng::Ref<eng::CanvasGroup>& g) { return g && g->node()->activeSelf(); };
  if (open(cgRes))
    ButtonCloseReset();
  else if (open(cgSet))
    ButtonSettingsClose();
  else if (open(cgLv))
    ButtonBack();
}

void MenuController::CenterToItem(Node* objt) { startRoutine(FocusOn(objt)); }

// Scene-side names are these strings, kept apart from the C++ names: renaming a method does not
// change the string it is registered under.
PAPER_REGISTER(MenuController) {
  t.field("bottle", &MenuController::bottle)
      .field("maxlevels", &MenuController::maxlevels)
      .method("ButtonPlay", &MenuController::ButtonPlay)
      .method("ButtonDoneOk", &MenuController::ButtonDoneOk)
      .method("ButtonBack", &MenuController::ButtonBack)
      .method("ButtonLevel", &MenuController::ButtonLevel)
      .method("ButtonSettings", &MenuController::ButtonSettings)
      .method("ButtonSettingsClose", &MenuController::ButtonSettingsClose)
      .method("ButtonReset", &MenuController::ButtonReset)
      .method("ButtonCloseReset", &MenuController::ButtonCloseReset)
      .method("ButtonDoReset", &MenuController::ButtonDoReset)
      .method("ButtonSound", &MenuController::ButtonSound)
      .method("ButtonMusic", &MenuController::ButtonMusic)
      .method("ButtonShadows", &MenuController::ButtonShadows)
      .method("ButtonRate", &MenuController::ButtonRate)
      .method("ButtonMore", &MenuController::ButtonMore);
}

}  // namespace game
