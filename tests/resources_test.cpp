// Resource names, resolution order, JSON with comments, pictures and confinement.
#include <gtest/gtest.h>

#include "engine/resources.hpp"
#include "temp_dir.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

using namespace eng;

namespace {
// Drives the resource loader with real files in a temporary folder. The fixture makes that folder
// the root through setResourcesDir, put writes the inputs below it, and the tests ask for them by
// name, mostly without an extension. The root is shared state that outlives a test, so TearDown
// sets it back to the empty string, which the last test shows to mean the folder beside the
// executable.
struct Res : ::testing::Test {
  TempDir d;
  std::string res = d / "resources";
  void SetUp() override {
    makeDirs(res);
    setResourcesDir(res);
  }
  void TearDown() override { setResourcesDir(""); }
  void put(const std::string& name, const std::string& text) {
    makeDirs(parentPath(res + "/" + name));
    writeFileAtomic(res + "/" + name, text);
  }
};
}  // namespace

TEST_F(Res, NamesResolveByExtensionOrder) {
  put("Text/en.json", "{}");
  put("Text/en.txt", "plain");
  put("Level0/track.json", "[1]");
  put("Fonts/Face.ttf", "font");
  put("Origami/Level5/p1.shape.json", "{\"a\":1}");
  // Both en.json and en.txt exist, and the .txt file wins.
  EXPECT_EQ(loadResourceText("Text/en").value(), "plain");
  EXPECT_EQ(resolveResource("Level0/track").value(), res + "/Level0/track.json");
  EXPECT_EQ(loadResourceText("Fonts/Face.ttf").value(), "font");
  // The ".shape" part is not taken for a finished extension: .json is still added, which finds
  // p1.shape.json.
  EXPECT_EQ(loadResourceJson("Origami/Level5/p1.shape").value()["a"], 1);
  EXPECT_FALSE(loadResourceText("Text/ru").has_value());
  EXPECT_FALSE(loadResourceText("Level0").has_value());  // a folder is not a resource
}

TEST_F(Res, EscapingNamesYieldNothingAndWarn) {
  put("inside.txt", "ok");
  TempDir outside;
  outside.write("secret.txt", "no");
  // "../sib/secret" names a file that exists, one level above the resources folder.
  std::filesystem::create_symlink(outside.path, d / "sib");
  for (std::string name : {"../../etc/passwd", "../sib/secret", "/etc/passwd", "a\\..\\..\\x"}) {
    // A new capture for each name, so every refusal has to log its own warning.
    LogCapture log;
    EXPECT_FALSE(loadResourceText(name).has_value()) << name;
    EXPECT_TRUE(log.contains("refused")) << name;
  }
  EXPECT_EQ(loadResourceText("inside").value(), "ok");
}

TEST_F(Res, JsonAllowsCommentsAndNamesTheFault) {
  put("a.jsonc", "// header\n{\"k\": /* inline */ 2}\n");
  put("bad.json", "{\"k\": 2,,}");
  put("huge.json", "{\"k\": 1e400}");  // past a double: the parser throws another kind
  EXPECT_EQ(loadResourceJson("a").value()["k"], 2);
  for (const char* name : {"bad", "huge"}) {
    try {
      loadResourceJson(name);
      // Reached when nothing was thrown. An exception of another type would pass the catch below
      // and fail the test too.
      ADD_FAILURE() << name << ": accepted";
    } catch (const ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("resource ") + name), std::string::npos);
    }
  }
}

TEST_F(Res, CacheHoldsUntilCleared) {
  put("t.txt", "one");
  EXPECT_EQ(loadResourceText("t").value(), "one");
  put("t.txt", "two");
  // The file already says "two", but the cached text is returned until forgetResource drops it.
  EXPECT_EQ(loadResourceText("t").value(), "one");
  forgetResource("t");
  EXPECT_EQ(loadResourceText("t").value(), "two");
}

TEST_F(Res, PngDecodesToRgba) {
  const unsigned char px[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  int len = 0;
  // The stride is 6 bytes: 2 pixels of 3 channels, with no padding between rows.
  unsigned char* png = stbi_write_png_to_mem(px, 2 * 3, 2, 2, 3, &len);
  ASSERT_NE(png, nullptr);
  put("Sprites/dot.png", std::string(reinterpret_cast<char*>(png), len));
  STBIW_FREE(png);
  auto img = loadResourceImage("Sprites/dot");
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->height, 2);
  // The source has no alpha, so 255 follows each three bytes.
  std::vector<uint8_t> want = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
  EXPECT_EQ(img->rgba, want);
  EXPECT_EQ(loadResourceImage("Sprites/dot"), img);  // cached
  // A missing picture gives null, while one that exists but cannot be decoded throws.
  EXPECT_EQ(loadResourceImage("Sprites/none"), nullptr);
  put("Sprites/broken.png", "not a picture");
  EXPECT_THROW(loadResourceImage("Sprites/broken"), ResourceError);
}

TEST(Resources, DefaultFolderIsNextToTheExecutable) {
  setResourcesDir("");
  EXPECT_EQ(resourcesDir(), executableDir() + "resources");
}
