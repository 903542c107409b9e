// The in-level UI on the shipped "CameraUI" template: the busy flag, panel guards and hides,
// buttons tapped through the UI events, restart and exit, hint playback and the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/quit.hpp"
#include "contrast.hpp"
#include "engine/animation.hpp"
#include "engine/back_key.hpp"
#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/prefs.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/locale.hpp"
#include "frontend/localize.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "objects/small_behaviours.hpp"
#include "runtime/cp.hpp"
#include "runtime/process.hpp"
#include "runtime_fixture.hpp"
#include "temp_dir.hpp"
#include "util/utils.hpp"

using namespace eng;
using namespace game;

namespace {

constexpr char kScene[] = "UITestLevel";

}  // namespace

// The level script of the test scene: no rules of its own.
class UITestLevel : public eng::ComponentT<UITestLevel, game::LevelScript> {};
PAPER_REGISTER(UITestLevel) { t.base("LevelScript"); }

namespace {

std::shared_ptr<ContentLibrary> shippedContent() {
  static auto lib =
      std::make_shared<ContentLibrary>(std::filesystem::path(PAPER_SOURCE_DIR) / "content", "content");
  return lib;
}

eng::Routine holdFor(double s) { co_await eng::waitSeconds(s); }

// A level scene whose start-up copies the shipped template, run at 20 frames a second.
class LevelUITest : public ::testing::Test {
 protected:
  testlevel::LevelWorld lw;
  World& w = lw.w;

  LevelUITest() {
    w.ensureService<UIEvents>();  // first, so its clicks land before the game's updates
    w.fixedDeltaTime = 0.05;
    Templates::SetLoader([](const std::string& path) -> std::unique_ptr<Node> {
      if (path == "Prefabs/CameraUI") {
        const Node* t = shippedContent()->prefab("Prefabs/CameraUI");
        return t ? t->cloneTree() : nullptr;
      }
      return testlevel::makeTemplate(path);
    });
  }

  void start() {
    ASSERT_TRUE(lw.startLevel(kScene, 200));
    frames(1);
  }
  LevelUI& ui() { return *Global::LevelUI; }
  Node* find(const std::string& name) { return Utils::FindChild(ui().node(), name); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.tick(0);
  }
  void seconds(double s) { frames(static_cast<int>(s / 0.05 + 0.5)); }
  // A finger tap on the middle of a node's rect: down in one frame, up in the next.
  void tap(const std::string& name) { tap(find(name), name); }
  void tap(Node* n, const std::string& what = "") {
    w.ensureService<UIEvents>().layoutAll();
    ASSERT_TRUE(n) << what;
    Rect r = n->get<UIRect>()->screenRect();
    Vec2 p(r.x + r.w / 2, r.y + r.h / 2);
    w.pointer().press(p);
    frames(1);
    w.pointer().release(p);
    frames(1);
  }
  bool shown(CanvasGroup* g) { return g->node()->activeSelf() && g->alpha == 1.f; }
  bool hidden(CanvasGroup* g) { return !g->node()->activeSelf() && g->alpha == 0.f; }
};

TEST_F(LevelUITest, InitHidesPanelsThemesButtonsAndFadesInWithoutBusy) {
  eng::prefs().setInt("sound", 0);
  start();
  LevelUI& u = ui();
  for (CanvasGroup* g : {u.cgDone.get(), u.cgPause.get(), u.cgConfex.get(), u.cgConfres.get()}) {
    ASSERT_TRUE(g);
    EXPECT_TRUE(hidden(g)) << g->node()->name;
  }
  EXPECT_FALSE(u.cgOldfilm->activeSelf());
  EXPECT_FALSE(u.cgBreak->activeSelf());
  EXPECT_FALSE(u.snd->activeSelf()) << "sound off in the preferences";
  EXPECT_TRUE(u.mus->activeSelf());

  const Color green{40 / 255.f, 110 / 255.f, 66 / 255.f, 1.f};
  const Color yellow{1.f, 249 / 255.f, 176 / 255.f, 1.f};
  for (Button* b : Global::UI->getAllInChildren<Button>(true)) {
    Node* n = b->node();
    EXPECT_TRUE(n->get<Knopka>()) << n->name;
    bool slot = n->name.find("slot") != std::string::npos;
    EXPECT_EQ(n->get<Image>()->color == yellow, !slot) << n->name;
  }
  Text* help = find("HelpButton")->child(0)->get<Text>();
  EXPECT_TRUE(help->alignByGeometry) << "a one-character label";
  EXPECT_NE(help->color, green);
  Text* resume = find("ResumeButton")->child(0)->get<Text>();
  EXPECT_EQ(resume->color, green);
  EXPECT_FALSE(resume->alignByGeometry);

  Node* fade = find("Fade");
  EXPECT_FALSE(fade->get<Image>()->raycastTarget) << "taps reach the buttons during the fade";
  EXPECT_TRUE(fade->activeSelf());
  EXPECT_FALSE(u.freeze) << "the fade-in is not busy";
  seconds(2.1);
  EXPECT_FALSE(fade->activeSelf()) << "transparent at the end";
  EXPECT_EQ(fade->get<Image>()->color.a, 0.f);
}

TEST_F(LevelUITest, EverySourceOfBusySetsFreeze) {
  start();
  LevelUI& u = ui();
  auto clip = [](const char* name, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->loop = loop;
    return ClipPtr(c);
  };
  Animation* anim = Global::Level->add<Animation>();
  Global::Animator = anim;
  anim->addClip(clip("sway", true));
  anim->addClip(clip("open", false));
  anim->play("sway", 1);
  frames(2);
  EXPECT_FALSE(u.freeze) << "looping animations never make the level busy";

  struct Case {
    const char* what;
    std::function<void()> on, off;
    bool hidesUI;
  };
  std::vector<Case> cases{
      {"once animation", [&] { anim->play("open"); }, [&] { anim->stop("open"); }, false},
      {"hint playback", [] { Global::Recorder->play = true; }, [] { Global::Recorder->play = false; }, false},
      {"tracked routine", [] { CP::StartCoroutine2(Global::Process.get(), holdFor(0.5)); }, [&] { seconds(0.6); },
       false},
      {"camera show", [] { Global::CC->inshow = true; }, [] { Global::CC->inshow = false; }, true},
      {"cutscene", [] { Cutscene::isPlaying = true; }, [] { Cutscene::isPlaying = false; }, true},
  };
  for (auto& c : cases) {
    c.on();
    frames(1);
    EXPECT_TRUE(u.freeze) << c.what;
    EXPECT_TRUE(u.Busy()) << c.what;
    if (c.hidesUI) {
      EXPECT_FALSE(Global::UI->activeSelf()) << c.what << ": every on-screen button vanishes";
    } else {
      EXPECT_TRUE(Global::UI->activeSelf()) << c.what;
      EXPECT_FALSE(u.cgUI->blocksRaycasts) << c.what << ": the buttons take no taps";
    }
    c.off();
    frames(1);
    EXPECT_FALSE(u.freeze) << c.what << " over";
    EXPECT_TRUE(Global::UI->activeSelf()) << c.what << " over";
    EXPECT_TRUE(u.cgUI->blocksRaycasts) << c.what << " over";
  }
}

TEST_F(LevelUITest, PanelShowAndHideAreGuardedByAlpha) {
  start();
  LevelUI& u = ui();
  u.ButtonPause();
  frames(1);
  float first = u.cgPause->alpha;
  EXPECT_GT(first, 0.f);
  EXPECT_LT(first, 1.f);
  u.ButtonPause();  // a second tap while fading in starts nothing
  u.ButtonPauseHide(true);
  u.ButtonPauseHide(false);  // nor can it close yet
  EXPECT_EQ(u.cgPause->alpha, first);
  EXPECT_TRUE(u.cgPause->node()->activeSelf());
  frames(1);
  EXPECT_NEAR(u.cgPause->alpha, first + 0.1f, 1e-5) << "one fade, going on";
  EXPECT_FALSE(u.Busy()) << "showing a panel is not busy";
  seconds(0.4);
  EXPECT_TRUE(shown(u.cgPause)) << "full alpha after half a second";

  // A show while the panel is visible at all is ignored; a hide while below 1 as well.
  u.cgConfres->node()->setActive(true);
  u.cgConfres->alpha = 0.5f;
  u.ButtonConfirmRestart();
  u.ButtonConfirmRestartHide();
  frames(2);
  EXPECT_EQ(u.cgConfres->alpha, 0.5f);
  u.cgConfres->alpha = 1;
  u.ButtonConfirmRestartHide();
  EXPECT_TRUE(hidden(u.cgConfres)) << "the confirmations close at once";
  u.ButtonConfirmExitMenuHide();
  EXPECT_TRUE(hidden(u.cgConfex)) << "a hidden panel stays hidden";
}

TEST_F(LevelUITest, SlowHideKeepsThePanelAndTheLevelBusyForHalfASecond) {
  start();
  LevelUI& u = ui();
  u.ButtonPause();
  seconds(0.5);
  ASSERT_TRUE(shown(u.cgPause));
  u.ButtonPauseHide(false);
  for (int i = 0; i < 9; ++i) {
    frames(1);
    EXPECT_TRUE(shown(u.cgPause)) << "frame " << i;
    EXPECT_TRUE(u.freeze) << "frame " << i;
    EXPECT_FALSE(u.cgUI->blocksRaycasts) << "frame " << i;
  }
  frames(2);
  EXPECT_TRUE(hidden(u.cgPause));
  EXPECT_FALSE(u.freeze);
  EXPECT_TRUE(u.cgUI->blocksRaycasts);
}

TEST_F(LevelUITest, TapsDriveThePauseMenuAndItsToggles) {
  start();
  LevelUI& u = ui();
  tap("MenuButton");
  seconds(0.5);
  ASSERT_TRUE(shown(u.cgPause));

  tap("SoundButton");
  EXPECT_FALSE(u.snd->activeSelf());
  EXPECT_EQ(Global::Sound->svolume, 0.f);
  EXPECT_EQ(eng::prefs().getInt("sound", 1), 0);
  EXPECT_EQ(eng::Prefs(eng::prefs().filePath()).getInt("sound", 1), 0) << "written at once";
  tap("MusicButton");
  EXPECT_FALSE(u.mus->activeSelf());
  EXPECT_EQ(Global::Sound->mvolume, 0.f);
  EXPECT_EQ(eng::prefs().getInt("music", 1), 0);
  tap("SoundButton");
  EXPECT_TRUE(u.snd->activeSelf());
  EXPECT_EQ(Global::Sound->svolume, 1.f);
  EXPECT_EQ(eng::prefs().getInt("sound", 0), 1);
  // The shadows step as in the title's settings, named on the button, the renderer told.
  auto& pref = w.ensureService<eng::ShadowPreference>();
  eng::Text* shadows = Utils::FindChild(u.cgPause->node(), "TextShadows")->get<eng::Text>();
  EXPECT_EQ(shadows->text, Localize::Shown("shadows_high"));
  int changes = pref.changes;
  for (auto [quality, key] : {std::pair{1, "shadows_low"}, {0, "shadows_off"}, {2, "shadows_high"}}) {
    tap("ShadowsButton");
    EXPECT_EQ(pref.quality, quality);
    EXPECT_EQ(pref.changes, ++changes);
    EXPECT_EQ(eng::Prefs(eng::prefs().filePath()).getInt(eng::ShadowPreference::kPrefKey, -1), quality);
    EXPECT_EQ(shadows->text, Localize::Shown(key));
  }

  tap("ResumeButton");
  EXPECT_TRUE(u.freeze) << "the slow hide runs";
  tap("MenuButton");  // no taps meanwhile: the pause stays on its way out
  seconds(0.5);
  EXPECT_TRUE(hidden(u.cgPause));

  // Exit goes through its confirmation; "no" keeps the player in the level.
  tap("MenuButton");
  seconds(0.5);
  tap("ExitButton");
  seconds(0.5);
  ASSERT_TRUE(shown(u.cgConfex));
  tap(Utils::FindChild(u.cgConfex->node(), "NoButton"));
  EXPECT_TRUE(hidden(u.cgConfex));
  uint64_t loads = w.sceneLoads();
  tap("ExitButton");
  seconds(0.5);
  tap(Utils::FindChild(u.cgConfex->node(), "YesButton"));
  EXPECT_EQ(w.sceneLoads(), loads + 1);
  EXPECT_EQ(w.sceneName(), "Title");
}

TEST_F(LevelUITest, RestartDeletesOnlyThisLevelsSnapshot) {
  TempDir dir;
  const std::string oldDir = eng::dataDir();
  eng::setDataDir(dir.path);
  dir.write(std::string(kScene) + ".json", "{}");
  dir.write("Level4.json", "{}");
  eng::prefs().setInt(std::string(kScene) + ".shard1", 1);
  eng::prefs().setInt("level", 3);
  start();
  LevelUI& u = ui();
  tap("MenuButton");
  seconds(0.5);
  tap("RestartButton");
  seconds(0.5);
  ASSERT_TRUE(shown(u.cgConfres));
  uint64_t loads = w.sceneLoads();
  tap(Utils::FindChild(u.cgConfres->node(), "YesButton"));
  EXPECT_EQ(w.sceneLoads(), loads + 1);
  EXPECT_EQ(w.sceneName(), kScene) << "the same level again";
  EXPECT_FALSE(std::filesystem::exists(dir / (std::string(kScene) + ".json")));
  EXPECT_TRUE(std::filesystem::exists(dir / "Level4.json")) << "other levels keep theirs";
  EXPECT_EQ(eng::prefs().getInt(std::string(kScene) + ".shard1"), 1) << "shards stay";
  EXPECT_EQ(eng::prefs().getInt("level"), 3) << "progress stays";

  // Without a file the restart still reloads.
  ASSERT_TRUE(lw.startLevel(kScene, 200));
  loads = w.sceneLoads();
  Global::LevelUI->ButtonRestart();
  frames(1);
  EXPECT_EQ(w.sceneLoads(), loads + 1);
  eng::setDataDir(oldDir);
}

// Closing the window or a termination signal keeps the player's place like the exit does: at
// once when the level is quiet, else in its first quiet frame while the quit waits.
TEST_F(LevelUITest, EveryWayOutSavesTheLevel) {
  const std::filesystem::path file = std::filesystem::path(eng::dataDir()) / (std::string(kScene) + ".json");
  std::filesystem::remove(file);
  start();
  w.applicationQuit();
  EXPECT_TRUE(std::filesystem::exists(file)) << "quiet: saved at once";
  EXPECT_FALSE(w.quitHeld());

  std::filesystem::remove(file);
  CP::StartCoroutine2(&ui(), holdFor(1.0));  // a level rule half-way through its steps
  w.applicationQuit();
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing half-finished is stored";
  EXPECT_TRUE(w.quitHeld());
  EXPECT_TRUE(app::finishBeforeQuit(w));
  EXPECT_TRUE(std::filesystem::exists(file)) << "saved in the first quiet frame";
  EXPECT_FALSE(w.quitHeld());

  // A hint running at the quit is stopped, and the player's level is what gets saved.
  std::filesystem::remove(file);
  Global::Process->Tasks = {{"door", false}};
  ui().ButtonHelp();
  ASSERT_TRUE(Global::Recorder->play);
  EXPECT_TRUE(app::finishBeforeQuit(w));
  EXPECT_FALSE(Global::Recorder->play);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(Global::Level->name, "Level");
}

// A task done is written in the next quiet frame; a level that ends loses its snapshot, so
// the next visit starts afresh, and nothing writes it again on the way out.
TEST_F(LevelUITest, TasksAreSavedAsTheyAreDoneAndAFinishedLevelStartsFresh) {
  const std::filesystem::path file = std::filesystem::path(eng::dataDir()) / (std::string(kScene) + ".json");
  std::filesystem::remove(file);
  start();
  Global::Process->Tasks = {{"door", false}, {"chest", false}};
  frames(2);
  EXPECT_FALSE(std::filesystem::exists(file));
  CP::StartCoroutine2(&ui(), holdFor(0.5));
  Global::Process->CompleteTask("door");
  frames(2);
  EXPECT_FALSE(std::filesystem::exists(file)) << "the task waits for a quiet frame";
  seconds(0.6);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_NE(Utils::LoadString(kScene).value_or("").find(R"({"key":"door","value":true})"), std::string::npos);

  static_cast<LevelScript*>(Global::Process.get())->EndLevel();
  EXPECT_FALSE(std::filesystem::exists(file)) << "the end removes it";
  w.applicationPause(true);
  w.applicationQuit();
  Global::Process->ForceCompleteTask("chest");
  frames(3);
  EXPECT_FALSE(std::filesystem::exists(file)) << "and nothing brings it back";
  Global::gotolevel = false;
}

TEST_F(LevelUITest, HintReplaysTheCurrentTaskOrSaysAllIsDone) {
  start();
  LevelUI& u = ui();
  Global::Process->Tasks = {{"door", true}, {"chest", false}, {"boat", false}};
  tap("HelpButton");
  Recorder& rec = *Global::Recorder;
  EXPECT_TRUE(rec.play);
  EXPECT_TRUE(u.cgOldfilm->activeSelf());
  EXPECT_TRUE(u.cgBreak->activeSelf());
  for (const char* b : {"HelpButton", "BackButton", "MenuButton"}) EXPECT_FALSE(find(b)->activeSelf()) << b;
  frames(1);
  EXPECT_TRUE(u.freeze);
  EXPECT_FALSE(u.cgUI->blocksRaycasts);
  tap("BreakButton");  // outside "UI", so it takes taps while the rest does not
  EXPECT_TRUE(rec.playbreak);
  EXPECT_FALSE(rec.play) << "the level is back in the frame of the tap";
  EXPECT_FALSE(u.cgOldfilm->activeSelf());
  EXPECT_FALSE(u.cgBreak->activeSelf());
  for (const char* b : {"HelpButton", "BackButton", "MenuButton"}) EXPECT_TRUE(find(b)->activeSelf()) << b;
  EXPECT_TRUE(hidden(u.cgDone));

  for (auto& t : Global::Process->Tasks) t.value = true;
  frames(1);
  tap("HelpButton");
  EXPECT_FALSE(rec.play);
  seconds(0.5);
  EXPECT_TRUE(shown(u.cgDone));
  u.ButtonHelp();  // no guard: the panel fades in again from the start
  EXPECT_LT(u.cgDone->alpha, 1.f);
  seconds(0.5);
  tap(Utils::FindChild(u.cgDone->node(), "OkButton"));
  seconds(0.6);
  EXPECT_TRUE(hidden(u.cgDone));
}

TEST_F(LevelUITest, BackKeyPausesResumesAndStopsAPlayback) {
  BackKey& key = w.ensureService<BackKey>();
  ++key.presses;  // before the level is ready: not replayed later
  start();
  LevelUI& u = ui();
  frames(2);
  EXPECT_EQ(u.cgPause->alpha, 0.f);
  ++key.presses;  // as the platform reports Escape or the phone's back button
  frames(1);
  seconds(0.5);
  EXPECT_TRUE(shown(u.cgPause));
  u.ButtonConfirmExitMenu();
  u.ButtonEscape();  // the confirmation is still fading in: nothing closes
  seconds(0.5);
  u.ButtonEscape();
  EXPECT_TRUE(hidden(u.cgConfex)) << "the top-most panel closes first";
  EXPECT_TRUE(shown(u.cgPause));
  u.ButtonEscape();
  seconds(0.6);
  EXPECT_TRUE(hidden(u.cgPause));

  Global::CC->inshow = true;
  frames(1);
  u.ButtonEscape();
  EXPECT_EQ(u.cgPause->alpha, 0.f) << "ignored while busy";
  Global::CC->inshow = false;
  Global::Process->Tasks = {{"door", false}};
  u.ButtonHelp();
  u.ButtonEscape();
  EXPECT_TRUE(Global::Recorder->playbreak);
  frames(1);
  EXPECT_FALSE(Global::Recorder->play) << "the back key stops a replay within a frame";
}

TEST_F(LevelUITest, GoBackAsksTheCamera) {
  start();
  // The camera enables the button once it has somewhere to go back to, and takes the request.
  Global::CC->setEnabled(false);
  find("BackButton")->get<Button>()->interactable = true;
  tap("BackButton");
  EXPECT_TRUE(Global::CC->back);
}

TEST_F(LevelUITest, TappingASlotSelectsItsItem) {
  start();
  Node* slot = find("slot2");
  Node* item = slot->createChild("Key");
  auto* d = item->add<DragableSimple>();
  d->dtype = DragableSimple::DType::isPickable;
  frames(1);
  tap("slot2");
  EXPECT_TRUE(d->select);
  EXPECT_EQ(slot->get<Image>()->color, Inventory::kYellow);
  EXPECT_GT(slot->get<Image>()->frame, 0.f) << "a frame, so the item in it stays in sight";
  tap("slot4");
  EXPECT_TRUE(d->select) << "an empty slot keeps the selection";
  tap("slot2");
  EXPECT_FALSE(d->select) << "a second tap deselects";
  EXPECT_EQ(slot->get<Image>()->frame, 0.f);
}

// Every button and panel window stays on screen, no two targets shown together overlap, and
// every target stays finger-sized, from a 9:21 phone to a super-wide monitor.
TEST_F(LevelUITest, LayoutFitsEveryAspect) {
  start();
  LevelUI& u = ui();
  std::vector<Node*> panels{u.cgDone->node(), u.cgPause->node(), u.cgConfex->node(), u.cgConfres->node()};
  for (Node* g : panels) {
    g->setActive(true);
    g->get<CanvasGroup>()->alpha = 1;
  }
  u.cgBreak->setActive(true);
  find("SkipButton")->setActive(true);
  // What is on screen at the same time: a panel's buttons; the skip button alone (a cutscene
  // hides the rest); everything else, the stop button of a hint among it.
  auto shownWith = [&](Node* n) -> std::string {
    for (Node* g : panels)
      if (g->isAncestorOf(n)) return g->name;
    return n->name == "SkipButton" ? "skip" : "level";
  };
  auto inside = [](Rect r, Vec2 s) {
    return r.x >= -0.01f && r.y >= -0.01f && r.x + r.w <= s.x + 0.01f && r.y + r.h <= s.y + 0.01f;
  };
  auto overlap = [](Rect a, Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  for (Vec2 screen : {Vec2(1280, 720), Vec2(1920, 1080), Vec2(1024, 768), Vec2(2048, 1536),
                      Vec2(800, 480), Vec2(2340, 1080), Vec2(2520, 1080), Vec2(2560, 720),
                      Vec2(3840, 1080), Vec2(768, 1024), Vec2(720, 1280), Vec2(405, 720),
                      Vec2(390, 844), Vec2(412, 915), Vec2(360, 800), Vec2(360, 840),
                      Vec2(1080, 2520)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    w.screenSize = screen;
    w.ensureService<UIEvents>().layoutAll();
    struct Target {
      Node* n;
      Rect r;
      std::string group;
    };
    std::vector<Target> targets;
    for (Button* b : ui().node()->getAllInChildren<Button>(true)) {
      // Hidden parts are not laid out (the hint's copy of the inventory bar among them).
      if (!b->node()->activeInHierarchy()) continue;
      Rect r = b->node()->get<UIRect>()->screenRect();
      EXPECT_TRUE(inside(r, screen)) << b->node()->name;
      EXPECT_GE(std::min(r.w, r.h), 44.f) << b->node()->name;
      targets.push_back({b->node(), r, shownWith(b->node())});
    }
    EXPECT_GE(targets.size(), 20u);
    for (size_t i = 0; i < targets.size(); ++i)
      for (size_t j = i + 1; j < targets.size(); ++j)
        if (targets[i].group == targets[j].group) {
          EXPECT_FALSE(overlap(targets[i].r, targets[j].r)) << targets[i].n->name << " and " << targets[j].n->name;
        }
    for (Node* win : panels) {
      Rect r = win->findChild("Window")->get<UIRect>()->screenRect();
      EXPECT_TRUE(inside(r, screen)) << win->name;
    }
  }
}

// Every text of the level UI, themed as the level shows it and with every panel open, reads at
// 4.5:1 or better against what the UI draws behind it, wherever the 3D picture shows through.
TEST_F(LevelUITest, EveryLabelHasReadableContrast) {
  start();
  LevelUI& u = ui();
  for (CanvasGroup* g : {u.cgDone.get(), u.cgPause.get(), u.cgConfex.get(), u.cgConfres.get()}) {
    g->node()->setActive(true);
    g->alpha = 1;
  }
  u.cgBreak->setActive(true);
  find("SkipButton")->setActive(true);
  w.ensureService<UIEvents>().layoutAll();
  Canvas& canvas = *ui().node()->get<Canvas>();
  int checked = 0;
  for (Text* t : ui().node()->getAllInChildren<Text>(false)) {
    // A button that is switched off is dimmed on purpose.
    const Button* b = t->node()->parent() ? t->node()->parent()->get<Button>() : nullptr;
    if (t->text.empty() || (b && !b->interactable)) continue;
    contrast::Behind behind = contrast::behind(canvas, *t);
    EXPECT_TRUE(behind.known()) << t->node()->parent()->name << " '" << t->text << "' lies on the 3D picture";
    EXPECT_GE(behind.worst(t->color), 4.5) << t->node()->parent()->name << " '" << t->text << "'";
    ++checked;
  }
  EXPECT_GT(checked, 15);
}

TEST_F(LevelUITest, AMissingPanelIsNamedAndItsButtonsDoNothing) {
  Templates::SetLoader([](const std::string& path) -> std::unique_ptr<Node> {
    if (path != "Prefabs/CameraUI") return testlevel::makeTemplate(path);
    auto t = shippedContent()->prefab("Prefabs/CameraUI")->cloneTree();
    t->findChild("PauseMenu")->name = "OldPauseMenu";
    return t;
  });
  LogCapture log;
  start();
  EXPECT_TRUE(log.contains("lacks PauseMenu")) << "the fault names the node";
  LevelUI& u = ui();
  EXPECT_FALSE(u.cgPause);
  u.ButtonPause();
  u.ButtonEscape();
  u.ButtonPauseHide(false);
  frames(2);
  EXPECT_FALSE(u.freeze);
  u.ButtonConfirmExitMenu();
  seconds(0.5);
  EXPECT_TRUE(shown(u.cgConfex)) << "the rest of the UI works";
}

TEST(CameraUITemplate, ButtonsCallRegisteredOperations) {
  const Node* t = shippedContent()->prefab("Prefabs/CameraUI");
  ASSERT_TRUE(t);
  auto copy = t->cloneTree();
  const TypeInfo* inv = TypeRegistry::instance().find("Inventory");
  const bool selectReady = inv && inv->method("Select");
  int slots = 0;
  for (Button* b : copy->getAllInChildren<Button>(true)) {
    for (const ClickBinding& c : b->onClick) {
      if (c.method == "Select") {
        ++slots;
        EXPECT_EQ(c.component, "Inventory");
        EXPECT_EQ(c.target.get(), copy->findChild("Inventory"));
      } else {
        EXPECT_EQ(c.target.get(), copy.get()) << b->node()->name << " calls the copy's LevelUI";
      }
    }
    if (selectReady || b->node()->name.find("slot") == std::string::npos) {
      auto problems = b->bindingProblems();
      EXPECT_TRUE(problems.empty()) << b->node()->name << ": " << problems.front();
    }
  }
  EXPECT_GE(slots, 5);
  EXPECT_EQ(copy->findChild("Inventory")->childCount(), static_cast<size_t>(slots));
  // Words are keys of both text tables, shown through Localize; symbols are left alone.
  std::vector<Locale> tables(2);
  for (int i = 0; i < 2; ++i) {
    auto text = eng::readFile(std::string(PAPER_SOURCE_DIR) + "/content/Text/" + (i ? "ru" : "en") + ".txt");
    ASSERT_TRUE(text);
    tables[i].Parse(*text, i ? "ru" : "en");
  }
  for (Text* t : copy->getAllInChildren<Text>(true)) {
    // A key: lower-case letters, with underscores and digits after the first ("shadows_high").
    bool word = t->text.size() >= 2 && std::islower(static_cast<unsigned char>(t->text[0])) &&
                std::all_of(t->text.begin(), t->text.end(), [](unsigned char c) {
                  return std::islower(c) || std::isdigit(c) || c == '_';
                });
    EXPECT_EQ(t->node()->get<Localize>() != nullptr, word) << t->node()->name << " '" << t->text << "'";
    if (word) {
      for (auto& table : tables) EXPECT_TRUE(table.items.count(t->text)) << t->text;
    }
  }
  for (const char* outside : {"Oldfilm", "BreakButton", "Fade"})
    EXPECT_EQ(copy->findChild(outside)->parent(), copy.get()) << outside << " lies outside UI";
}

}  // namespace
