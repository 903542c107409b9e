// The main menu on the real "Title" scene, driven by taps at the buttons' places on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "contrast.hpp"
#include "autoplay/autoplayer.hpp"
#include "engine/render.hpp"
#include "engine/back_key.hpp"
#include "engine/camera.hpp"
#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/image_write.hpp"
#include "engine/json.hpp"
#include "engine/links.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "frontend/locale.hpp"
#include "frontend/menu_controller.hpp"
#include "frontend/sound.hpp"
#include "runtime/global.hpp"
#include "startup/run_state.hpp"
#include "temp_dir.hpp"

using namespace eng;
using game::Global;
using game::MenuController;

namespace {

std::filesystem::path contentDir() { return std::filesystem::path(PAPER_SOURCE_DIR) / "content"; }

// The Title scene with `previews` level pictures (levels 0 .. previews-1) in a resources folder
// of its own and a data folder of its own. Level scenes are only recorded, never built.
struct MenuWorld {
  TempDir res, data;
  std::string oldRes = resourcesDir(), oldData = dataDir();
  World w;
  std::vector<std::string> opened;  // level scenes asked for
  int titleLoads = 0;

  std::shared_ptr<ContentLibrary> lib;
  bool buildLevels = false;  // load level scenes for real instead of only recording them

  explicit MenuWorld(int previews, bool freshPrefs = true) {
    if (freshPrefs) prefs().deleteAll();
    game::ResetRunState();
    setResourcesDir(res.path);
    setDataDir(data.path);
    for (int i = 0; i < previews; ++i) addPreview(i);
    w.fixedDeltaTime = 0.05;
    lib = std::make_shared<ContentLibrary>(contentDir(), "content");
    app::installGameContent(w, lib);
    auto loader = w.sceneLoader;
    w.sceneLoader = [this, loader](World& wd, const std::string& n) {
      if (n != "Title") {
        opened.push_back(n);
        return buildLevels ? loader(wd, n) : true;
      }
      ++titleLoads;
      return loader(wd, n);
    };
  }
  ~MenuWorld() {
    setResourcesDir(oldRes);
    setDataDir(oldData);
  }

  void addPreview(int i) {
    std::vector<unsigned char> px(4 * 4 * 4, 200);
    std::string err, dir = res / ("Level" + std::to_string(i));
    makeDirs(dir);
    ASSERT_TRUE(writePng(dir + "/preview.png", 4, 4, px, false, err)) << err;
  }

  bool start() {
    if (!w.loadSceneNow("Title")) return false;
    run(0.1);
    return menu() != nullptr;
  }
  MenuController* menu() {
    Node* cam = w.find("Main Camera");
    return cam ? cam->get<MenuController>() : nullptr;
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.05) w.tick(0.05);
  }
  Node* node(const std::string& name) { return w.find(name); }
  bool active(const std::string& name) {
    Node* n = node(name);
    return n && n->activeInHierarchy();
  }

  // The centre of a UI node on screen, for screen-space and world-space canvases alike.
  Vec2 screenPoint(Node* n) {
    w.ensureService<UIEvents>().layoutAll();
    auto* rect = n->get<UIRect>();
    Canvas* c = rootCanvasOf(n);
    if (c && c->screenSpace()) {
      Rect r = rect->screenRect();
      return {r.x + r.w / 2, r.y + r.h / 2};
    }
    auto k = rect->worldCorners();
    Vec3 p = Global::Camera->worldToScreenPoint((k[0] + k[2]) * 0.5f);
    return {p.x, p.y};
  }
  // A press and a release at the node's centre, over two frames.
  void tap(const std::string& name) {
    Node* n = node(name);
    ASSERT_NE(n, nullptr) << name;
    Vec2 p = screenPoint(n);
    w.pointer().press(p);
    w.pointer().release(p);
    w.tick(0.05);
    w.tick(0.05);
  }
  void tapCard(int level) {
    Node* card = node("Level" + std::to_string(level));
    ASSERT_TRUE(card && card->childCount());
    Vec2 p = screenPoint(card->child(0));
    w.pointer().press(p);
    w.pointer().release(p);
    w.tick(0.05);
    w.tick(0.05);
  }
  int cards() {
    Node* c = node("ContentPreview");
    int n = 0;
    for (size_t i = 0; i < c->childCount(); ++i) n += c->child(i)->activeSelf();
    return n;
  }
  bool cardOpen(int level) {
    Node* b = node("Level" + std::to_string(level))->child(0);
    return b->get<Button>()->interactable && b->child(0)->activeSelf();
  }
  // Filled indicators of a card, in order radio1, radio2, ...
  std::vector<bool> marks(int level) {
    Node* card = node("Level" + std::to_string(level));
    std::vector<bool> out;
    for (int j = 1;; ++j) {
      Node* r = card->findChild("radio" + std::to_string(j));
      if (!r) break;
      out.push_back(r->child(0)->activeSelf());
    }
    return out;
  }
  // Play used once before, then the list is opened and the flight waited for.
  void openList() {
    prefs().setInt("launchfirst", 1);
    tap("ButtonPlay");
    run(1.2);
  }
};

}  // namespace

TEST(Menu, FirstPlayOpensLevelZeroLaterPlaysOpenTheList) {
  {
    MenuWorld m(2);
    ASSERT_TRUE(m.start());
    m.tap("ButtonPlay");
    EXPECT_FALSE(m.active("ButtonPlay"));
    m.run(2.5);
    EXPECT_EQ(m.opened, std::vector<std::string>{"Level0"});
    EXPECT_EQ(prefs().getInt("launchfirst", 0), 1);
  }
  MenuWorld m(2, false);
  ASSERT_TRUE(m.start());
  m.tap("ButtonPlay");
  m.run(2.5);
  EXPECT_TRUE(m.opened.empty());
  EXPECT_TRUE(m.active("LevelMenu"));
  EXPECT_FALSE(m.active("Effects"));
  EXPECT_EQ(m.cards(), 2);
}

TEST(Menu, AFinishedLevelOpensTheListByItself) {
  MenuWorld m(3);
  prefs().setInt("launchfirst", 1);
  prefs().setInt("level", 2);
  prefs().setInt("Level1.shard2", 1);
  Global::gotolevel = true;
  Global::donelevel = 1;
  ASSERT_TRUE(m.start());
  EXPECT_FALSE(Global::gotolevel);
  EXPECT_EQ(Global::curlevel, 2);
  // First a short word on the level just finished: its name and the shards found.
  ASSERT_TRUE(m.active("LevelDone"));
  EXPECT_NE(m.node("DoneLevel")->get<Text>()->text.find(" 1"), std::string::npos);
  EXPECT_NE(m.node("DoneShards")->get<Text>()->text.find("1 / 2"), std::string::npos);
  EXPECT_FALSE(m.menu()->infly);
  m.run(MenuController::kLevelDoneSeconds + 0.1);
  EXPECT_FALSE(m.active("LevelDone"));
  EXPECT_TRUE(m.menu()->infly);
  m.run(1.2);
  EXPECT_TRUE(m.active("LevelMenu"));
  EXPECT_EQ(m.cards(), 3);
}

TEST(Menu, CardsShowFoundShardsLocksAndEndAtTheFirstMissingPreview) {
  MenuWorld m(4);
  m.addPreview(5);  // after the gap at 4: never shown
  prefs().setInt("level", 2);
  prefs().setInt("Level3.shard1", 1);  // level 3 has 3 shards; the first and third are found
  prefs().setInt("Level3.shard3", 1);
  prefs().setInt("Level1.shard2", 1);
  ASSERT_TRUE(m.start());
  m.openList();
  ASSERT_EQ(m.cards(), 4);
  EXPECT_EQ(m.node("Level5"), nullptr);
  EXPECT_EQ(m.marks(0), std::vector<bool>{false});
  EXPECT_EQ(m.marks(1), (std::vector<bool>{true, false}));
  EXPECT_EQ(m.marks(3), (std::vector<bool>{true, true, false}));
  // The count says it in words too, and a card carries its level's number.
  auto text = [&](const std::string& card, const char* part) {
    return m.node(card)->findChild(part)->get<Text>()->text;
  };
  EXPECT_EQ(text("Level3", "ShardCount"), "2 / 3");
  EXPECT_EQ(text("Level0", "ShardCount"), "0 / 1");
  EXPECT_EQ(text("Level3", "NumberText"), "3");
  EXPECT_GT(m.node("Level3")->findChild("radio3")->get<Image>()->frame, 0.f) << "not found: hollow";
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(m.cardOpen(i), i <= 2) << i;
  EXPECT_EQ(m.node("Level3")->child(0)->get<Image>()->sprite, "Level3/preview");

  m.tapCard(3);  // locked
  m.run(0.5);
  EXPECT_FALSE(m.menu()->go);
  // The highest open level, tapped twice in quick succession at the same spot.
  Vec2 p = m.screenPoint(m.node("Level2")->child(0));
  for (int i = 0; i < 2; ++i) {
    m.w.pointer().press(p);
    m.w.pointer().release(p);
    m.w.tick(0.05);
    m.w.tick(0.05);
  }
  EXPECT_TRUE(m.menu()->go);
  m.run(2.5);
  EXPECT_EQ(m.opened, std::vector<std::string>{"Level2"});
}

// The list opens on the highest open level's card, whole in view, wherever it stands in the row.
TEST(Menu, TheListOpensWithTheCurrentLevelsCardInView) {
  for (int level : {0, 2, 4}) {
    MenuWorld m(5);
    prefs().setInt("level", level);
    ASSERT_TRUE(m.start());
    m.openList();
    m.run(0.5);
    ASSERT_EQ(m.cards(), 5);
    m.w.ensureService<UIEvents>().layoutAll();
    Rect v = m.node("LevScroll")->get<ScrollRect>()->viewRect()->canvasRect();
    Rect r = m.node("Level" + std::to_string(level))->get<UIRect>()->canvasRect();
    EXPECT_GE(r.x, v.x - 0.5f) << "level " << level;
    EXPECT_LE(r.x + r.w, v.x + v.w + 0.5f) << "level " << level;
  }
}

TEST(Menu, NoPreviewsMakeNoCards) {
  MenuWorld m(0);
  ASSERT_TRUE(m.start());
  m.openList();
  EXPECT_TRUE(m.active("LevelMenu"));
  EXPECT_EQ(m.cards(), 0);
}

TEST(Menu, ResetClearsProgressAndSavedLevelsButKeepsTheSettings) {
  MenuWorld m(3);
  prefs().setInt("launchfirst", 1);
  prefs().setInt("level", 2);
  prefs().setInt("sound", 0);
  prefs().setInt("music", 1);
  prefs().setInt("Level0.shard1", 1);
  prefs().setInt("Level10.shard10", 1);
  for (const char* f : {"Level0.json", "Level2.json", "Level10.json", "Notes.json"})
    m.data.write(f, "{}");
  ASSERT_TRUE(m.start());
  m.tap("ButtonSettings");
  EXPECT_FALSE(m.active("TextSound"));
  EXPECT_TRUE(m.active("TextMusic"));
  m.tap("ButtonReset");
  ASSERT_TRUE(m.active("ConfirmReset"));
  m.tap("ButtonCloseReset");  // "no" keeps everything
  EXPECT_FALSE(m.active("ConfirmReset"));
  EXPECT_EQ(prefs().getInt("level", 0), 2);
  m.tap("ButtonReset");
  m.tap("ButtonDoReset");
  m.run(0.2);

  EXPECT_EQ(m.titleLoads, 2);
  EXPECT_FALSE(prefs().hasKey("level"));
  EXPECT_FALSE(prefs().hasKey("Level0.shard1"));
  EXPECT_FALSE(prefs().hasKey("Level10.shard10"));
  EXPECT_EQ(prefs().getInt("launchfirst", 0), 1);
  EXPECT_EQ(prefs().getInt("sound", 1), 0);
  EXPECT_EQ(prefs().getInt("music", 0), 1);
  EXPECT_EQ(m.data.names(), std::vector<std::string>{"Notes.json"});

  EXPECT_EQ(Global::curlevel, 0);
  m.openList();
  ASSERT_EQ(m.cards(), 3);
  EXPECT_TRUE(m.cardOpen(0));
  EXPECT_FALSE(m.cardOpen(1));
  EXPECT_FALSE(m.cardOpen(2));
}

TEST(Menu, SoundAndMusicSwitchesFlipTheirMarkVolumeAndPreference) {
  MenuWorld m(1);
  ASSERT_TRUE(m.start());
  ASSERT_TRUE(Global::Sound);
  m.tap("ButtonSettings");
  m.tap("ButtonSound");
  EXPECT_FALSE(m.active("TextSound"));
  EXPECT_EQ(Global::Sound->svolume, 0.f);
  EXPECT_EQ(prefs().getInt("sound", 1), 0);
  m.tap("ButtonMusic");
  m.tap("ButtonMusic");
  EXPECT_TRUE(m.active("TextMusic"));
  EXPECT_EQ(Global::Sound->mvolume, 1.f);
  EXPECT_EQ(prefs().getInt("music", 0), 1);
  m.tap("ButtonSound");
  EXPECT_EQ(Global::Sound->svolume, 1.f);
  m.tap("ButtonSettingsClose");
  EXPECT_FALSE(m.active("SettingsMenu"));
}

// The shadows button steps high, low, off and round, keeps the choice in the preferences and
// tells the renderer's side by the preference service.
TEST(Menu, TheShadowsButtonStepsThroughTheQualitiesAndRemembersTheChoice) {
  MenuWorld m(1);
  ASSERT_TRUE(m.start());
  auto& pref = m.w.ensureService<ShadowPreference>();
  EXPECT_EQ(m.node("ButtonShadowsLabel")->get<Text>()->text, "shadows_high");
  m.tap("ButtonSettings");
  int changes = pref.changes;
  for (int quality : {1, 0, 2}) {
    m.tap("ButtonShadows");
    EXPECT_EQ(pref.quality, quality);
    EXPECT_EQ(pref.changes, ++changes);
    EXPECT_EQ(prefs().getInt(ShadowPreference::kPrefKey, -1), quality);
  }
}

TEST(Menu, BackDuringTheFlightDoesNothingAfterItReturnsToTheTitle) {
  MenuWorld m(1);
  prefs().setInt("launchfirst", 1);
  ASSERT_TRUE(m.start());
  Vec3 title = m.menu()->ipos;
  m.tap("ButtonPlay");
  ASSERT_TRUE(m.menu()->infly);
  m.menu()->ButtonBack();  // the back button is still far away: called as a tap would
  m.run(1.2);
  EXPECT_FALSE(m.menu()->infly);
  EXPECT_TRUE(m.active("LevelMenu"));
  Vec3 atMenu = m.node("Main Camera")->position();
  EXPECT_GT(glm::length(atMenu - title), 5.f);

  m.tap("ButtonBack");
  EXPECT_TRUE(m.menu()->infly);
  m.run(1.2);
  EXPECT_LT(glm::length(m.node("Main Camera")->position() - title), 1e-3f);
  EXPECT_FALSE(m.active("LevelMenu"));
  EXPECT_TRUE(m.active("ButtonPlay"));
  EXPECT_TRUE(m.active("Effects"));
}

// At the flight's end the list just fills the screen: by height on a wide screen, by width on
// a narrow one.
TEST(Menu, TheListFillsTheScreenByHeightWhenWideAndByWidthWhenNarrow) {
  struct Case {
    Vec2 screen;
    bool byHeight;
  };
  for (Case c : {Case{{2400, 1080}, true}, Case{{1080, 1080}, false}, Case{{720, 1280}, false}}) {
    MenuWorld m(1);
    m.w.screenSize = c.screen;
    prefs().setInt("launchfirst", 1);
    ASSERT_TRUE(m.start());
    m.tap("ButtonPlay");
    while (m.menu()->infly) m.w.tick(0.05);  // measured before the sway moves the camera
    auto k = m.node("LevelMenu")->get<UIRect>()->worldCorners();
    Vec3 lo = Global::Camera->worldToScreenPoint(k[0]);
    Vec3 hi = Global::Camera->worldToScreenPoint(k[2]);
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    if (c.byHeight) {
      EXPECT_NEAR(lo.y, 0, 2);
      EXPECT_NEAR(hi.y, c.screen.y, 2);
      EXPECT_GT(lo.x, 0);
    } else {
      EXPECT_NEAR(lo.x, 0, 2);
      EXPECT_NEAR(hi.x, c.screen.x, 2);
      EXPECT_GT(lo.y, 0);
    }
  }
  // The rule itself: a 1280 x 720 menu at scale 0.005 under a 60 degree view.
  float t = std::tan(3.14159265f / 6);
  EXPECT_NEAR(MenuController::MenuDistance({1280, 720}, {0.005f, 0.005f}, 2.f, 60), 3.6f / (2 * t), 1e-4);
  EXPECT_NEAR(MenuController::MenuDistance({1280, 720}, {0.005f, 0.005f}, 1.f, 60), 6.4f / (2 * t), 1e-4);
}

// The heading and its subtitle stay on screen through the sway at every aspect from a wide
// monitor to a tall phone, and keep their authored size where they fit.
TEST(Menu, TheTitleStaysInViewAtEveryAspect) {
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{1024, 768}, Vec2{2400, 1080}, Vec2{720, 1280},
                      Vec2{390, 844}, Vec2{360, 800}, Vec2{360, 840}}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    MenuWorld m(1);
    m.w.screenSize = screen;
    ASSERT_TRUE(m.start());
    const float scale = m.node("CanvasTitle")->localScale().x;
    if (screen.x > screen.y) {
      EXPECT_EQ(scale, 0.005f) << "the authored size where it fits";
    }
    float left = screen.x, right = 0;
    // The sway is a slow circle (4 pi seconds); every half second of one turn.
    for (int i = 0; i < 26; ++i, m.run(0.5)) {
      auto k = m.node("CanvasTitle")->get<UIRect>()->worldCorners();
      for (const Vec3& c : k) {
        Vec3 p = Global::Camera->worldToScreenPoint(c);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
      }
    }
    EXPECT_GT(left, 0.f);
    EXPECT_LT(right, screen.x);
  }
}

// Every text of the menu on a button, a panel or a card reads at 4.5:1 or better against what its
// canvas draws behind it, with every panel open and the cards built. Only the title's heading and
// subtitle lie on the 3D picture alone; they are measured rendered (text_contrast_test.cpp).
TEST(Menu, EveryTextReadsAgainstWhatItLiesOn) {
  MenuWorld m(2);
  prefs().setInt("launchfirst", 1);
  ASSERT_TRUE(m.start());
  m.tap("ButtonPlay");  // builds the level cards
  m.run(1.5);
  for (const char* panel : {"SettingsMenu", "ConfirmReset", "ButtonRate", "ButtonMore", "LevelDone"})
    m.node(panel)->setActive(true);
  m.w.ensureService<UIEvents>().layoutAll();
  std::set<std::string> overPicture;
  int checked = 0;
  for (const char* name : {"CanvasMenu", "CanvasLevels", "CanvasTitle"}) {
    Node* root = m.node(name);
    for (Text* t : root->getAllInChildren<Text>(false)) {
      if (t->text.empty()) continue;
      contrast::Behind b = contrast::behind(*root->get<Canvas>(), *t);
      if (!b.known()) {
        overPicture.insert(t->node()->name);
        continue;
      }
      EXPECT_GE(b.worst(t->color), 4.5) << t->node()->name << " '" << t->text << "'";
      ++checked;
    }
  }
  EXPECT_GT(checked, 12);
  EXPECT_EQ(overPicture, (std::set<std::string>{"Title", "Subtitle"}));
}

TEST(Menu, TheSwayRestartsFromZeroAfterAFlightAndIsFullAfterOneSecond) {
  MenuWorld m(1);
  prefs().setInt("launchfirst", 1);
  ASSERT_TRUE(m.start());
  m.run(2);
  EXPECT_EQ(m.menu()->d, 1.f);
  m.tap("ButtonPlay");
  while (m.menu()->infly) m.w.tick(0.05);
  Vec3 r = m.menu()->r;
  m.w.tick(0.05);
  EXPECT_NEAR(m.menu()->d, 0.05f, 1e-4);
  Vec3 e = m.node("Main Camera")->localEulerAngles();
  EXPECT_NEAR(std::remainder(e.x - r.x, 360.f), std::cos(0.025f) * 0.05f, 1e-3);
  m.run(0.9);
  EXPECT_LT(m.menu()->d, 1.f);
  m.run(0.2);
  EXPECT_EQ(m.menu()->d, 1.f);
}

TEST(Menu, StoreLinksOpenOnlyPlainWebAddresses) {
  MenuWorld m(1);
  m.res.write("Settings/links.json",
              R"({"rate": "https://store.invalid/app/paper-shards", "more": "file:///etc/passwd"})");
  std::vector<std::string> asked;
  auto old = setLinkOpener([&](const std::string& url) {
    asked.push_back(url);
    return true;
  });
  LogCapture log;
  ASSERT_TRUE(m.start());
  m.tap("ButtonSettings");
  EXPECT_TRUE(m.active("ButtonRate"));
  m.tap("ButtonRate");
  m.tap("ButtonMore");
  EXPECT_EQ(asked, std::vector<std::string>{"https://store.invalid/app/paper-shards"});
  EXPECT_TRUE(log.contains("link refused"));

  m.res.write("Settings/links.json", "{ broken");
  clearResourceCache();
  m.tap("ButtonRate");
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(log.contains("store links cannot be read"));
  setLinkOpener(old);
}

TEST(Menu, StoreButtonsWithoutAnAddressAreHidden) {
  MenuWorld m(1);
  m.res.write("Settings/links.json", R"({"rate": "", "more": "https://store.invalid/dev"})");
  ASSERT_TRUE(m.start());
  m.tap("ButtonSettings");
  EXPECT_FALSE(m.active("ButtonRate"));
  EXPECT_TRUE(m.active("ButtonMore"));
}

TEST(Menu, ADamagedPreviewIsReportedAndKeepsTheLevelsAfterIt) {
  MenuWorld m(3);
  m.res.write("Level1/preview.png", "not a picture");
  LogCapture log;
  ASSERT_TRUE(m.start());
  m.openList();
  EXPECT_EQ(m.cards(), 3);
  EXPECT_TRUE(log.contains("level preview cannot be shown"));
}

// Every translated text of the menu scene has an entry in both tables.
TEST(Menu, EveryMenuTextHasBothTranslations) {
  std::ifstream f(contentDir() / "Scenes" / "Title.jsonc");
  std::stringstream ss;
  ss << f.rdbuf();
  Json scene = Json::parse(ss.str(), nullptr, true, true);
  std::set<std::string> keys;
  std::function<void(const Json&)> walk = [&](const Json& n) {
    std::string text;
    bool localized = false;
    for (auto& c : n.value("components", Json::array())) {
      if (c.value("type", "") == "Text") text = c.value("text", "");
      if (c.value("type", "") == "Localize") localized = true;
    }
    if (localized) keys.insert(text);
    for (auto& ch : n.value("children", Json::array())) walk(ch);
  };
  for (auto& r : scene["roots"]) walk(r);
  EXPECT_GE(keys.size(), 12u);
  for (const char* lang : {"en", "ru"}) {
    std::ifstream t(contentDir() / "Text" / (std::string(lang) + ".txt"));
    std::stringstream ts;
    ts << t.rdbuf();
    game::Locale table;
    EXPECT_TRUE(table.Parse(ts.str(), lang).empty());
    for (auto& k : keys) EXPECT_TRUE(table.items.count(k)) << lang << ": " << k;
  }
}

TEST(Menu, TheBackKeyClosesTheTopPanelThenLeavesTheList) {
  MenuWorld m(1);
  prefs().setInt("launchfirst", 1);
  ASSERT_TRUE(m.start());
  auto back = [&] {
    m.w.ensureService<BackKey>().pressed = true;
    m.w.tick(0.05);
    m.w.ensureService<BackKey>().pressed = false;
  };
  m.tap("ButtonSettings");
  m.tap("ButtonReset");
  back();
  EXPECT_FALSE(m.active("ConfirmReset"));
  EXPECT_TRUE(m.active("SettingsMenu"));
  back();
  EXPECT_FALSE(m.active("SettingsMenu"));
  back();  // the title view: nothing to leave
  EXPECT_FALSE(m.menu()->infly);

  m.tap("ButtonPlay");
  m.run(1.2);
  back();
  EXPECT_TRUE(m.menu()->infly);
  m.run(1.2);
  EXPECT_FALSE(m.active("LevelMenu"));
}

// On phone screens from small to long, in either orientation, every menu button and panel is on
// screen and big enough for a finger.
TEST(Menu, ScreenMenusFitEveryScreenWithFingerSizedButtons) {
  for (Vec2 screen : {Vec2{800, 480}, Vec2{1280, 720}, Vec2{2400, 1080}, Vec2{1024, 768},
                      Vec2{720, 1280}, Vec2{1080, 2400}}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    MenuWorld m(1);
    m.w.screenSize = screen;
    ASSERT_TRUE(m.start());
    m.node("SettingsMenu")->setActive(true);
    m.node("ConfirmReset")->setActive(true);
    m.node("ButtonRate")->setActive(true);  // shown in builds with store links
    m.node("ButtonMore")->setActive(true);
    m.node("LevelDone")->setActive(true);  // after a level's end
    m.w.ensureService<UIEvents>().layoutAll();
    int buttons = 0;
    m.node("CanvasMenu")->visit([&](Node& n) {
      bool panel = n.name == "SettingsPanel" || n.name == "ConfirmPanel" || n.name == "DoneWindow";
      if (!n.get<Button>() && !panel) return;
      buttons += !panel;
      Rect r = n.get<UIRect>()->screenRect();
      EXPECT_GE(r.x, 0) << n.name;
      EXPECT_GE(r.y, 0) << n.name;
      EXPECT_LE(r.x + r.w, screen.x + 0.5f) << n.name;
      EXPECT_LE(r.y + r.h, screen.y + 0.5f) << n.name;
      if (!panel) {
        EXPECT_GE(std::min(r.w, r.h), 48.f) << n.name;
      }
    });
    EXPECT_EQ(buttons, 12);
  }
}

// A level opened while the menu's own fade-in still runs still goes dark before it loads.
TEST(Menu, OpeningALevelDuringTheFadeInEndsOnBlack) {
  MenuWorld m(1);
  prefs().setInt("launchfirst", 1);
  Global::gotolevel = true;
  ASSERT_TRUE(m.start());
  m.run(1.1);
  m.tapCard(0);
  ASSERT_TRUE(m.menu()->go);
  bool shown = false;
  float alpha = 0;
  for (int i = 0; i < 100 && m.opened.empty(); ++i) {
    Node* fade = m.node("Fade");
    shown = fade->activeSelf();
    alpha = fade->get<Image>()->color.a;
    m.w.tick(0.05);
  }
  EXPECT_EQ(m.opened, std::vector<std::string>{"Level0"});
  EXPECT_TRUE(shown);
  EXPECT_GT(alpha, 0.9f);
}

// The whole loop: the first play opens Level 0, the level is played to its end by its
// walkthrough, the menu comes back with the list open, the shard shown and the next level open;
// a later play opens the list; the reset leaves only level 0 open and deletes the saved levels.
TEST(Menu, TheWholeLoopFromTheTitleThroughLevelZeroAndBack) {
  MenuWorld m(2);
  m.buildLevels = true;
  m.w.fixedDeltaTime = 1.0 / 60.0;
  ASSERT_TRUE(m.start());
  m.tap("ButtonPlay");
  for (int i = 0; i < 400 && m.w.sceneName() != "Level0"; ++i) m.w.tick(0);
  ASSERT_EQ(m.w.sceneName(), "Level0") << "the very first play goes straight into level 0";

  ContentErrors errors;
  auto wt = autoplay::loadWalkthrough(*m.lib, "Level0", errors);
  ASSERT_TRUE(wt);
  Ref<autoplay::Autoplayer> ap(autoplay::Autoplayer::Start(m.w, wt));
  for (int i = 0; i < 60 * 600 && ap && ap->running(); ++i) m.w.tick(0);
  ASSERT_TRUE(ap);
  ASSERT_EQ(ap->result(), autoplay::Autoplayer::Result::LevelEnded) << ap->finalLine();
  for (int i = 0; i < 300 && !(m.menu() && m.active("LevelMenu") && !m.menu()->infly); ++i)
    m.w.tick(0);
  ASSERT_EQ(m.w.sceneName(), "Title");
  EXPECT_TRUE(m.active("LevelMenu")) << "a finished level opens the list by itself";
  EXPECT_EQ(Global::curlevel, 1);
  EXPECT_TRUE(m.cardOpen(1)) << "level 1 is open";
  EXPECT_EQ(m.marks(0), std::vector<bool>{true}) << "level 0's one shard is shown found";

  m.tap("ButtonBack");
  m.run(1.2);
  m.tap("ButtonPlay");
  m.run(1.2);
  EXPECT_TRUE(m.active("LevelMenu")) << "a later play opens the list";
  EXPECT_EQ(m.w.sceneName(), "Title");

  writeFileAtomic(m.data / "Level0.json", "{}");
  m.tap("ButtonBack");
  m.run(1.2);
  m.tap("ButtonSettings");
  m.tap("ButtonReset");
  m.tap("ButtonDoReset");
  m.run(0.2);
  EXPECT_FALSE(prefs().hasKey("level"));
  EXPECT_FALSE(std::filesystem::exists(m.data / "Level0.json"));
  EXPECT_EQ(Global::curlevel, 0);
}
