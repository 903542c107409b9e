// The game's shared helpers: rounding, angles, names, bounds, tree searches and saved files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <limits>

#include "engine/render.hpp"
#include "engine/resources.hpp"
#include "temp_dir.hpp"
#include "util/utils.hpp"

using namespace eng;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}

// Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. The digit count may run from 0
// to 15; 16 and -1 throw out_of_range instead of being clamped.
TEST(UtilsMath, RoundingTiesToEven) {
  EXPECT_EQ(Utils::Truncate(2.5f, 0), 2.f);
  EXPECT_EQ(Utils::Truncate(3.5f, 0), 4.f);
  EXPECT_EQ(Utils::Truncate(-2.5f, 0), -2.f);
  // 0.125 has an exact binary form, so scaling by 100 gives a true tie at 12.5, which goes to 12.
  EXPECT_EQ(Utils::Truncated(0.125, 2), 0.12);
  EXPECT_EQ(Utils::Truncated(1.23456, 3), 1.235);
  EXPECT_EQ(Utils::Truncate(0.1f, 1), 0.1f);  // nearest float to the rounded double
  EXPECT_EQ(Utils::Truncated(3e16, 2), 3e16);  // too large to scale: unchanged
  EXPECT_EQ(Utils::Truncated(0.5, 15), 0.5);
  EXPECT_THROW(Utils::Truncated(1.0, 16), std::out_of_range);
  EXPECT_THROW(Utils::Truncate(1.f, -1), std::out_of_range);
}

TEST(UtilsMath, RecordsRoundInPlace) {
  Utils::Vector3d v(1.23456, -0.0005, 2.0);
  // The record overload changes its argument and returns a reference to that same object, so
  // callers must copy first if they still need the unrounded values.
  Utils::Vector3d& same = Utils::Truncated(v, 3);
  EXPECT_EQ(&same, &v);
  // -0.0005 scales to about -0.5 and rounds to negative zero, which compares equal to zero under
  // ==.
  EXPECT_TRUE(v == Utils::Vector3d(1.235, -0.0, 2.0));
  Utils::Quaterniond q(Quat(0.70710677f, 0.f, 0.70710677f, 0.f));
  Utils::Truncated(q, 3);
  EXPECT_EQ(q.y, 0.707);
  EXPECT_EQ(q.w, 0.707);
  EXPECT_EQ(q.Qf(), Quat(0.707f, 0.f, 0.707f, 0.f));
  // Every float fits in a double exactly, so the trip through Vector3d must give back the same
  // floats.
  EXPECT_EQ(Utils::Vector3d(Vec3(0.1f, 2, 3)).V3f(), Vec3(0.1f, 2, 3));
  // Equality has no tolerance: a difference of 1e-7 already makes two vectors unequal.
  EXPECT_FALSE(Utils::Vector3d(0, 0, 1) == Utils::Vector3d(0, 0, 1.0000001));
}

TEST(UtilsMath, CountFloatAndComparisons) {
  // Counts the digits after the point in the short decimal form: 0.1f counts as 1, although the
  // stored binary value has a longer expansion. 3 and 1e-7 are refused rather than reported as 0
  // digits.
  EXPECT_EQ(Utils::CountFloat(0.125f), 3);
  EXPECT_EQ(Utils::CountFloat(0.1f), 1);
  EXPECT_EQ(Utils::CountFloat(-12.75f), 2);
  EXPECT_THROW(Utils::CountFloat(3.f), std::invalid_argument);
  EXPECT_THROW(Utils::CountFloat(1e-7f), std::invalid_argument);
  EXPECT_EQ(Utils::Sign(0.f), 0.f);
  // NaN compares false with everything, so it must come out as 0 and not as a direction.
  EXPECT_EQ(Utils::Sign(kNaN), 0.f);
  EXPECT_EQ(Utils::Sign(-0.5f), -1.f);
  EXPECT_EQ(Utils::getMaxElement(Vec3(-1, 7, 3)), 7.f);
  // Approx excludes a difference equal to the tolerance (1.5 - 1 = 0.5 fails), whereas Vec3Approx
  // below accepts a distance of exactly 0.5.
  EXPECT_FALSE(Utils::Approx(1.f, 1.5f, 0.5f));
  EXPECT_TRUE(Utils::Approx(1.f, 1.4f, 0.5f));
  EXPECT_TRUE(Utils::Vec3Approx(Vec3(1, 0, 0), Vec3(1.5f, 0, 0), 0.5f));
  EXPECT_FALSE(Utils::Vec3Approx(Vec3(1, 0, 0), Vec3(1, 0, 0.02f), 0.01f));
}

// Min 300 with max 60 is a range that wraps through 0, so 330 lies inside it; in the gap from 60
// to 300 the nearer limit wins, 90 going to 60 and 250 to 300. Clamp4 stops on the limit and
// Clamp10 stops 0.001 inside it. Clamp3 adds its second argument first and stops 0.01 inside: 55 +
// 10 = 65 becomes 59.99. Some inputs pass through unclamped: Clamp2 leaves 200 alone, Clamp3 turns
// 100 into 110, and a NaN limit leaves 5 + 10 = 15.
TEST(UtilsAngles, Table) {
  struct Case {
    const char* what;
    float got, want;
  } cases[] = {
      {"NormAngle(-360)", Utils::NormAngle(-360), 360},
      {"NormAngle(-90)", Utils::NormAngle(-90), 270},
      {"NormAngle(720)", Utils::NormAngle(720), 0},
      {"NormAngle(360)", Utils::NormAngle(360), 0},
      {"NormAngle2(180)", Utils::NormAngle2(180), 180},
      {"NormAngle2(180.5)", Utils::NormAngle2(180.5f), -179.5f},
      {"NormAngle2(-400)", Utils::NormAngle2(-400), -400},
      {"ClampAngle(350,-30,60)", Utils::ClampAngle(350, -30, 60), -10},
      {"ClampAngle(100,-30,60)", Utils::ClampAngle(100, -30, 60), 60},
      {"Clamp10(70,0,60)", Utils::Clamp10(70, 0, 60), 59.999f},
      {"Clamp10(-5,0,60)", Utils::Clamp10(-5, 0, 60), 0.001f},
      {"Clamp10(330,300,60)", Utils::Clamp10(330, 300, 60), 330},
      {"Clamp10(200,300,60)", Utils::Clamp10(200, 300, 60), 300.001f},
      {"Clamp4(70,0,60)", Utils::Clamp4(70, 0, 60), 60},
      {"Clamp4(350,300,60)", Utils::Clamp4(350, 300, 60), 350},
      {"Clamp4(90,300,60)", Utils::Clamp4(90, 300, 60), 60},
      {"Clamp4(250,300,60)", Utils::Clamp4(250, 300, 60), 300},
      {"Clamp3(55,10,0,60)", Utils::Clamp3(55, 10, 0, 60), 59.99f},
      {"Clamp3(5,-10,0,60)", Utils::Clamp3(5, -10, 0, 60), 0.01f},
      {"Clamp3(20,10,0,60)", Utils::Clamp3(20, 10, 0, 60), 30},
      {"Clamp3(305,-10,300,60)", Utils::Clamp3(305, -10, 300, 60), 300.01f},
      {"Clamp3(55,10,300,60)", Utils::Clamp3(55, 10, 300, 60), 59.99f},
      {"Clamp3(100,10,300,60)", Utils::Clamp3(100, 10, 300, 60), 110},
      {"Clamp3(5,10,nan,60)", Utils::Clamp3(5, 10, kNaN, 60), 15},
      {"Clamp2(-10,0,60)", Utils::Clamp2(-10, 0, 60), 0},
      {"Clamp2(70,0,60)", Utils::Clamp2(70, 0, 60), 60},
      {"Clamp2(30,0,60)", Utils::Clamp2(30, 0, 60), 30},
      {"Clamp2(200,0,60)", Utils::Clamp2(200, 0, 60), 200},
  };
  // The tolerance is smaller than the 0.001 inset, so a result of 60 cannot pass for 59.999.
  for (auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f) << c.what;
}

TEST(UtilsAngles, IsClampTreatsAZeroStepAsPositive) {
  EXPECT_TRUE(Utils::IsClamp(59.995f, 0, 0, 60));
  EXPECT_FALSE(Utils::IsClamp(59.995f, -1, 0, 60));
  EXPECT_TRUE(Utils::IsClamp(0.005f, -1, 0, 60));
  EXPECT_FALSE(Utils::IsClamp(30, 1, 0, 60));
  // Wrapped range 300..60: inside means not clamped.
  EXPECT_FALSE(Utils::IsClamp(330, 1, 300, 60));
  EXPECT_TRUE(Utils::IsClamp(100, 1, 300, 60));
}

// An angle put into one axis must be read back in the 0 to 360 form, including those past 180,
// where a signed reading would give 200 as -160.
TEST(UtilsAngles, QuaternionAboutOneAxis) {
  for (int axis = 0; axis < 3; ++axis)
    for (float a : {0.f, 45.f, 90.f, 170.f, 200.f, 300.f})
      EXPECT_NEAR(Utils::DecodeQuaternion(axis, Utils::EncodeQuaternion(axis, a, identityQuat())),
                  a, 1e-3f)
          << "axis " << axis << " angle " << a;
  // 3 names no axis, so decoding gives 0 whatever the quaternion holds.
  EXPECT_EQ(Utils::DecodeQuaternion(3, Utils::EncodeQuaternion(1, 90, identityQuat())), 0.f);
  Quat q = Utils::EncodeQuaternion(3, 90, Quat(2, 1, 0.5f, 0));
  EXPECT_EQ(q, Quat(1, 0.5f, 0.25f, 0));  // divided by w, nothing replaced
}

// Only digits and minus signs are kept, then parsed as one number: "a-1b2" becomes "-12". Names
// without either give 0, but a leftover such as "-" or "1-2" is no number and throws, so a hyphen
// in a node name matters.
TEST(UtilsNames, GetNumsAndClearNums) {
  EXPECT_EQ(Utils::GetNums("Rychag99"), 99);
  EXPECT_EQ(Utils::GetNums("pos1_notcol"), 1);
  EXPECT_EQ(Utils::GetNums("origami"), 0);
  EXPECT_EQ(Utils::GetNums("a-1b2"), -12);
  EXPECT_EQ(Utils::GetNums("w2147483647"), 2147483647);
  EXPECT_THROW(Utils::GetNums("pointStart-pointCave"), std::invalid_argument);
  EXPECT_THROW(Utils::GetNums("a1-2"), std::invalid_argument);
  EXPECT_THROW(Utils::GetNums("--1"), std::invalid_argument);
  // One more than the largest 32-bit int, which must throw and not wrap round.
  EXPECT_THROW(Utils::GetNums("w2147483648"), std::out_of_range);
  // Only digits at the end are removed; the 1 inside "pos1_notcol" stays, and a name made of
  // digits alone becomes empty.
  EXPECT_EQ(Utils::ClearNums("Rychag99"), "Rychag");
  EXPECT_EQ(Utils::ClearNums("gtop11"), "gtop");
  EXPECT_EQ(Utils::ClearNums("pos1_notcol"), "pos1_notcol");
  EXPECT_EQ(Utils::ClearNums("123"), "");
  EXPECT_EQ(Utils::ClearNums(""), "");
}

namespace {
// root ┬ a(inactive) ─ slotA ─ item
//      └ b ─ item
struct Tree {
  std::unique_ptr<Node> root = Node::create("root");
  // Plain pointers into the tree owned by root; they are valid only as long as the Tree lives.
  Node *a, *slotA, *inner, *b, *later;
  Tree() {
    a = root->createChild("a");
    slotA = a->createChild("slotA");
    inner = slotA->createChild("item");
    b = root->createChild("b");
    later = b->createChild("item");
    // Only a is switched off. slotA and its item keep their own active flag, so a search for
    // visible nodes has to take their ancestor into account.
    a->setActive(false);
  }
};
}  // namespace

TEST(UtilsTree, SearchesArePreOrderAndSeeInactiveNodes) {
  Tree t;
  // The start node is itself a candidate. FindChild wants the whole name, while the Con variants
  // accept a part of it, which is why "slot" finds nothing here and slotA two lines on.
  EXPECT_EQ(Utils::FindChild(t.root.get(), "root"), t.root.get());
  EXPECT_EQ(Utils::FindChild(t.root.get(), "item"), t.inner);
  EXPECT_EQ(Utils::FindChild(t.root.get(), "slot"), nullptr);
  EXPECT_EQ(Utils::FindChildCon(t.root.get(), "slot"), t.slotA);
  // The upward search also begins with the node it is given, so "item" returns the item itself.
  EXPECT_EQ(Utils::FindParentCon(t.inner, "slot"), t.slotA);
  EXPECT_EQ(Utils::FindParentCon(t.inner, "item"), t.inner);
  EXPECT_EQ(Utils::FindParentCon(t.later, "slot"), nullptr);
  EXPECT_EQ(Utils::FindChild(nullptr, "x"), nullptr);
  // Only what is seen: the item under the inactive branch is passed over.
  EXPECT_EQ(Utils::FindActiveChild(t.root.get(), "item"), t.later);
  EXPECT_EQ(Utils::FindActiveChild(t.root.get(), "slotA"), nullptr);
  // An inactive start node is not returned even when its own name matches.
  EXPECT_EQ(Utils::FindActiveChild(t.a, "a"), nullptr);
  EXPECT_EQ(Utils::FindActiveChild(nullptr, "x"), nullptr);
}

TEST(UtilsTree, InstprefixRenamesACopy) {
  Tree t;
  t.root->name = " Door (Clone)";
  // Spaces and the "(Clone)" mark are dropped before the suffix is added, and the renaming reaches
  // the whole tree, inactive branches included.
  Utils::Instprefix(t.root.get(), "_hahaha");
  EXPECT_EQ(t.root->name, "Door_hahaha");
  EXPECT_EQ(t.inner->name, "item_hahaha");
  EXPECT_EQ(t.slotA->name, "slotA_hahaha");
}

TEST(UtilsGeometry, BoundsAndCenter) {
  auto root = Node::create("root");
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {Vec3(-1, 0, 0), Vec3(1, 2, 0), Vec3(0, 1, 4)};
  root->add<MeshFilter>()->mesh = mesh;
  // The center is the mean of the vertices, here z = (0 + 0 + 4) / 3, whereas the bounds below use
  // the midpoint of the extremes, z = 2.
  EXPECT_EQ(Utils::GetCenter(*root), Vec3(0, 1, 4.f / 3.f));
  Bounds b = Utils::GetBounds(*root);
  EXPECT_EQ(b.center(), Vec3(0, 1, 2));
  EXPECT_EQ(b.size(), Vec3(2, 2, 4));

  Node* empty = root->createChild("empty");
  EXPECT_THROW(Utils::GetCenter(*empty), std::invalid_argument);
  // Without vertices there is no mean, so GetCenter throws, but GetBounds returns an inside-out
  // box: center 0 and size -20000 mean min 10000 and max -10000. Callers have to expect a negative
  // size.
  Bounds none = Utils::GetBounds(*empty);
  EXPECT_EQ(none.center(), Vec3(0));
  EXPECT_EQ(none.size(), Vec3(-20000));

  // Children count through their transforms; inactive children do not.
  Node* moved = root->createChild("moved");
  // Scaled by 2 and moved by 10, the mesh spans x from 8 to 12, y from 0 to 4 and z from 0 to 8.
  // Joined with the root's own mesh this gives the min and max checked below.
  moved->setLocalPosition(Vec3(10, 0, 0));
  moved->setLocalScale(Vec3(2));
  moved->add<MeshFilter>()->mesh = mesh;
  Node* hidden = root->createChild("hidden");
  hidden->add<MeshFilter>()->mesh = mesh;
  // Placed far off so that counting it by mistake would pull min.x to -101.
  hidden->setLocalPosition(Vec3(-100, 0, 0));
  hidden->setActive(false);
  root->setLocalPosition(Vec3(5, 5, 5));  // t's own placement does not matter
  Bounds all = Utils::GetAllBounds(*root);
  EXPECT_EQ(all.min, Vec3(-1, 0, 0));
  EXPECT_EQ(all.max, Vec3(12, 4, 8));
}

namespace {
// One fields function names the members for both writing and reading; the order of its calls is
// the order of the keys in the JSON text.
struct Saved {
  std::string name;
  std::vector<Utils::Vector3d> points;
  template <class V>
  void fields(V& v) {
    v("name", name);
    v("points", points);
  }
};

// Authoring and resources share one folder, so what the authoring calls write can be read back as
// a resource. TearDown sets the folders again before d is destroyed, so no later test keeps a path
// into it.
struct DataFolder : ::testing::Test {
  TempDir d;
  void SetUp() override {
    setDataDir(d / "data");
    setAuthoringDir(d / "content");
    setResourcesDir(d / "content");
  }
  void TearDown() override {
    setDataDir("");
    setAuthoringDir("");
    setResourcesDir("");
  }
};
}  // namespace

TEST_F(DataFolder, SavedFilesAndMissingOnes) {
  EXPECT_FALSE(Utils::LoadString("Level3").has_value());
  Utils::SaveString("", "Empty");
  EXPECT_EQ(Utils::LoadString("Empty").value(), "");  // empty text, not nothing
  Saved s{"Level3", {{1, 2, 3}}};
  Utils::SaveJSON(s, "Level3");
  EXPECT_EQ(readFile(d / "data/Level3.json").value(),
            "{\"name\":\"Level3\",\"points\":[{\"x\":1.0,\"y\":2.0,\"z\":3.0}]}");
  Utils::SaveJSON(s, "Rec/deep/track");  // folders made on the way
  EXPECT_TRUE(Utils::LoadString("Rec/deep/track").has_value());
  EXPECT_TRUE(Utils::DeleteSaved("Level3"));
  EXPECT_FALSE(Utils::LoadString("Level3").has_value());
  EXPECT_THROW(Utils::SaveString("x", "../escape"), std::invalid_argument);
  // A plain file occupies the name needed for the folder, so the folder cannot be made and the
  // save must report FileError.
  d.write("data/Blocked", "a file where a folder should be");
  EXPECT_THROW(Utils::SaveJSON(s, "Blocked/track"), FileError);
  // A path leading out of the data folder throws on writing but simply counts as not found on
  // reading.
  EXPECT_FALSE(Utils::LoadString("../escape").has_value());
}

TEST_F(DataFolder, AuthoringWritesAreReadBackAsResources) {
  Saved s{"track", {{0.001, -2.5, 1e-9}}};
  Utils::SaveJSONRes(s, "Level4/track");
  EXPECT_EQ(Utils::LoadStringRes("Level4/track"), toJsonText(s));
  // Saving again over a path that was already read must show in the next read; a kept copy of the
  // first text would fail here.
  Utils::SaveJSONRes(Saved{"changed", {}}, "Level4/track");
  EXPECT_EQ(Utils::LoadStringRes("Level4/track"), "{\"name\":\"changed\",\"points\":[]}");
  Utils::SaveStringRes("{}", "Origami/Level5/p.shape");
  EXPECT_EQ(Utils::LoadStringRes("Origami/Level5/p.shape"), "{}");
  EXPECT_THROW(Utils::LoadStringRes("Level9/track"), ResourceError);

  Utils::SaveBinaryRes({1, 2, 0, 255}, "Previews/Level1.png");
  // The length is given because the data contains a zero byte, at which a plain C string would
  // end.
  EXPECT_EQ(readFile(d / "content/Previews/Level1.png").value(), std::string("\1\2\0\xff", 4));

  // A missing binary resource gives an empty optional, unlike LoadStringRes, which throws
  // ResourceError.
  EXPECT_FALSE(Utils::LoadBFRes<Saved>("Obj").has_value());
  Utils::SaveBFRes(s, "Obj");
  auto back = Utils::LoadBFRes<Saved>("Obj");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->name, "track");
  EXPECT_TRUE(back->points.at(0) == s.points[0]);
}

// The CBOR reader recurses per nesting level: deep bytes must be refused, not overflow the stack.
TEST_F(DataFolder, DamagedBinaryResourcesAreRefusedNamingTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"arrays nested 100000 deep", std::string(100000, '\x81') + '\xf6', "nested deeper than 200"},
      {"maps nested 100000 deep", [] {
         std::string b;
         for (int i = 0; i < 100000; ++i) b += "\xa1\x61k";
         return b + '\xf6';
       }(), "nested deeper than 200"},
      {"cut short", "\xa2\x64name", "not a stored record"},
      {"an array longer than memory", "\x9b\xff\xff\xff\xff\xff\xff\xff\xff", "not a stored record"},
      {"bytes after the record", std::string("\xa0\xa0", 2), "not a stored record"},
      {"points not a list", "\xa1\x66points\x01", "points"},
      {"a name that is not UTF-8", "\xa1\x64name\x62\xc3\x28", "not UTF-8"},
      {"a key that is not UTF-8", "\xa1\x62\xed\xa0\x01", "not UTF-8"},
  };
  for (const Case& c : cases) {
    d.write("content/Bad.bytes", c.bytes);
    try {
      (void)Utils::LoadBFRes<Saved>("Bad");
      // Records the failure without leaving the loop, so the remaining cases still run. An
      // exception of a type other than RecordError is not caught here and fails the test.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const RecordError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("Bad.bytes: ")) << c.what;
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message)) << c.what;
    }
  }
  // 200 levels is within the limit: refused only as the wrong shape for the record.
  d.write("content/Deep.bytes", std::string(199, '\x81') + '\xa0');
  EXPECT_THROW((void)Utils::LoadBFRes<Saved>("Deep"), RecordError);
}

TEST_F(DataFolder, IsFileLocked) {
  d.write("f", "x");
  EXPECT_FALSE(Utils::IsFileLocked(d / "f"));
  int fd = ::open((d / "f").c_str(), O_RDONLY);
  // This waits if the file is still locked, so the check above must not leave a lock behind. flock
  // ties the lock to this open file description, which lets it conflict with another open of the
  // file in the same process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(Utils::IsFileLocked(d / "f"));
  ::close(fd);
  // A file that cannot be found is an error, not an unlocked file.
  EXPECT_THROW(Utils::IsFileLocked(d / "none"), FileError);
}
