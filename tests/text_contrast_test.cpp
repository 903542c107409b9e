// Texts that lie over the 3D picture rather than a button or a panel, measured where they are
// drawn: the title's heading and subtitle over the sky, the sea and the set, rendered offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "contrast.hpp"
#include "engine/camera.hpp"
#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/prefs.hpp"
#include "engine/ui.hpp"
#include "pixels.hpp"
#include "runtime/global.hpp"
#include "startup/run_state.hpp"
#include "temp_dir.hpp"

using namespace eng;

namespace {

// The world-space texts of the title, their ink found as the pixels that change when the texts
// are switched off, and each ink pixel's background read from the frame without them.
template <int W, int H>
class TitleContrast : public pixels::OffscreenTest<W, H> {
 protected:
  TempDir data;
  std::string oldData = dataDir();
  ~TitleContrast() override { setDataDir(oldData); }

  void check() {
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    setDataDir(data.path);
    prefs().deleteAll();
    game::ResetRunState();
    World& w = this->world_;
    w.fixedDeltaTime = 0.05;
    auto lib = std::make_shared<ContentLibrary>(std::filesystem::path(PAPER_SOURCE_DIR) / "content", "content");
    app::installGameContent(w, lib);
    ASSERT_TRUE(w.loadSceneNow("Title"));
    for (int i = 0; i < 60; ++i) w.tick(0.05);  // past the fade from black
    std::vector<Text*> texts;
    for (Text* t : w.find("CanvasTitle")->getAllInChildren<Text>(false))
      if (t->enabled() && !t->text.empty()) texts.push_back(t);
    ASSERT_EQ(texts.size(), 2u) << "the heading and the subtitle";
    this->render();
    const std::vector<unsigned char> with = this->pixels_;
    for (Text* t : texts) t->setEnabled(false);
    this->render();
    for (Text* t : texts) t->setEnabled(true);
    for (Text* t : texts) {
      // The text's rect on screen: ink is looked for there only.
      auto k = t->node()->get<UIRect>()->worldCorners();
      float x0 = W, y0 = H, x1 = 0, y1 = 0;
      for (const Vec3& c : k) {
        Vec3 p = game::Global::Camera->worldToScreenPoint(c);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      const double lt = contrast::luminance(t->color.r, t->color.g, t->color.b);
      int ink = 0, poor = 0;
      double worst = 21;
      for (int y = std::max(0, int(y0)); y < std::min(H, int(y1) + 1); ++y)
        for (int x = std::max(0, int(x0)); x < std::min(W, int(x1) + 1); ++x) {
          const size_t i = (static_cast<size_t>(y) * W + x) * 4;
          int d = 0;
          for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(int(with[i + ch]) - int(this->pixels_[i + ch])));
          if (d < 24) continue;  // not ink (or the faintest edge of a glyph)
          ++ink;
          const unsigned char* b = &this->pixels_[i];
          double c = contrast::ratio(lt, contrast::luminance(b[0] / 255.0, b[1] / 255.0, b[2] / 255.0));
          worst = std::min(worst, c);
          poor += c < 4.5;
        }
      SCOPED_TRACE(testing::Message() << W << "x" << H << " '" << t->text << "'");
      EXPECT_GT(ink, 200) << "the text is drawn";
      EXPECT_GE(worst, 4.5) << poor << " of " << ink << " ink pixels lie on a background below 4.5:1";
    }
  }
};

using TitleContrastPhone = TitleContrast<390, 844>;
using TitleContrastWide = TitleContrast<1280, 720>;

TEST_F(TitleContrastPhone, TheHeadingAndSubtitleReadAgainstWhatIsDrawnBehindThem) { check(); }
TEST_F(TitleContrastWide, TheHeadingAndSubtitleReadAgainstWhatIsDrawnBehindThem) { check(); }

}  // namespace
