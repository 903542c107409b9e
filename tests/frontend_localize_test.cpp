// Localised UI texts: what a text shows for its key, and when it is looked up again.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "frontend/locale.hpp"
#include "frontend/localize.hpp"

using namespace eng;
using game::Locale;
using game::Localize;

namespace {

struct LocalizeTest : ::testing::Test {
  World w;
  void SetUp() override {
    Locale::SetLanguage("en");
    Locale::SetSource([](const std::string&) -> std::optional<std::string> {
      return std::string("gametitle \"Paper Shards\"\nplay \"Play now\"\nmenu \"Main menu\"\n");
    });
  }
  void TearDown() override {
    Locale::Reset();
    Locale::SetSource(nullptr);
  }
  Text* text(const std::string& content, bool active = true) {
    auto n = Node::create("Label");
    n->setActive(active);
    Text* t = n->add<Text>();
    t->text = content;
    n->add<Localize>();
    w.adopt(std::move(n));
    return t;
  }
};

}  // namespace

TEST_F(LocalizeTest, KeysShowTheirTranslationTitlesInTheTablesCase) {
  struct Case {
    const char* key;
    const char* shown;
  } cases[] = {
      {"play", "PLAY NOW"}, {"gametitle", "Paper Shards"}, {"nokey", "NULL"}, {"subtitle", "null"}, {"", ""}, {"42", "NULL"},
  };
  std::vector<Text*> texts;
  for (auto& c : cases) texts.push_back(text(c.key));
  w.tick(0.1);
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->text, cases[i].shown) << cases[i].key;
  // Nothing changes on later passes: the translated text is not taken for a key.
  w.tick(0.1);
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->text, cases[i].shown) << cases[i].key;
}

TEST_F(LocalizeTest, AKeyWrittenLaterIsTranslatedInTheSameFrame) {
  Text* t = text("play");
  w.tick(0.1);
  t->text = "menu";  // as an update would write it
  w.tick(0.1);
  EXPECT_EQ(t->text, "MAIN MENU");
  t->text = "";
  w.tick(0.1);
  EXPECT_EQ(t->text, "");  // an emptied text is not looked up
}

TEST_F(LocalizeTest, ATextShownMidFrameIsTranslatedBeforeItIsDrawn) {
  Text* t = text("menu", false);
  std::string drawn;
  w.renderHook = [&](World&) { drawn = t->node()->activeInHierarchy() ? t->text : "-"; };
  w.tick(0.1);
  EXPECT_EQ(drawn, "-");
  EXPECT_EQ(t->text, "menu");  // inactive texts are left alone
  struct Opener : BehaviourT<Opener> {
    Node* panel = nullptr;
    void update() override { panel->setActive(true); }
  };
  auto n = Node::create("Opener");
  n->add<Opener>()->panel = t->node();
  w.adopt(std::move(n));
  w.tick(0.1);
  EXPECT_EQ(drawn, "MAIN MENU");
}

TEST_F(LocalizeTest, TranslateLooksUpAgainEvenWhenNothingChanged) {
  Text* t = text("gametitle");
  w.tick(0.1);
  ASSERT_EQ(t->text, "Paper Shards");
  t->node()->get<Localize>()->Translate();
  EXPECT_EQ(t->text, "NULL");  // the shown title is no key
}

TEST(LocalePackaged, TheRunBuildsTheTableFromThePackagedResource) {
  Locale::Reset();
  Locale::SetLanguage("ru");
  EXPECT_EQ(Locale::Instance().Get("play"), "Играть");
  EXPECT_EQ(Locale::Upper(Locale::Instance().Get("sub_l0_end1")), "МАЯК! НА ГОРИЗОНТЕ ЗЕМЛЯ!");
  Locale::Reset();
}
