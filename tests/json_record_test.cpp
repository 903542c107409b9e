// Records to JSON and back: key order, exact numbers, defaults and error paths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/json_record.hpp"
#include "util/utils.hpp"

using namespace eng;

namespace {
enum class Kind { None = 0, Drag = 1, Turn = 2 };

struct SS {
  std::string key;
  bool value = false;
  template <class V>
  void fields(V& v) {
    v("key", key);
    v("value", value);
  }
};

struct Obj {
  std::string name;
  Quat rot{1, 0, 0, 0};
  Vec3 pos{0.f};
  bool act = false;
  Kind kind = Kind::None;
  float angle = 0;
  float transient = 5;  // not serialised
  template <class V>
  void fields(V& v) {
    v("name", name);
    v("rot", rot);
    v("pos", pos);
    v("act", act);
    v("kind", kind);
    v("angle", angle);
  }
};

struct All {
  int version = 1;
  std::vector<Obj> level;
  std::vector<std::string> triggers;
  std::vector<SS> tasks;
  Utils::Vector3d cp;
  Utils::Quaterniond cr;
  double t = 0;
  template <class V>
  void fields(V& v) {
    v("version", version);
    v("level", level);
    v("triggers", triggers);
    v("tasks", tasks);
    v("cp", cp);
    v("cr", cr);
    v("t", t);
  }
};
}  // namespace

TEST(JsonRecord, CompactTextInDeclaredOrder) {
  All a;
  a.level.push_back({"Box", Quat(1, 0, 0, 0), Vec3(0.1f, -2.f, 3.5f), true, Kind::Turn, 90.f});
  a.triggers = {"door.open"};
  a.tasks = {{"key", true}};
  a.cp = {1.5, 0, -0.001};
  EXPECT_EQ(toJsonText(a),
            "{\"version\":1,\"level\":[{\"name\":\"Box\",\"rot\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,"
            "\"w\":1.0},\"pos\":{\"x\":0.1,\"y\":-2.0,\"z\":3.5},\"act\":true,\"kind\":2,"
            "\"angle\":90.0}],\"triggers\":[\"door.open\"],\"tasks\":[{\"key\":\"key\",\"value\":"
            "true}],\"cp\":{\"x\":1.5,\"y\":0.0,\"z\":-0.001},\"cr\":{\"x\":0.0,\"y\":0.0,\"z\":"
            "0.0,\"w\":0.0},\"t\":0.0}");
}

TEST(JsonRecord, RoundTripIsBitExact) {
  // Awkward values: shortest texts of floats, subnormals, extremes, and doubles with 17 digits.
  const float fs[] = {0.1f,     1.f / 3.f, -0.f,    1e-45f, 3.4028235e38f, 16777217.f,
                      1.17549435e-38f, 123.456f, -7.0000005f};
  All a;
  for (float f : fs) {
    Obj o;
    o.pos = Vec3(f, -f, f * 0.5f);
    o.rot = Quat(f, 0.70710677f, -0.70710677f, f);
    o.angle = f;
    a.level.push_back(o);
  }
  a.cp = {0.1 + 0.2, 1.0 / 3.0, 5e-324};
  a.t = 1.7976931348623157e308;
  All b = parseRecord<All>(toJsonText(a));
  ASSERT_EQ(b.level.size(), a.level.size());
  for (size_t i = 0; i < a.level.size(); ++i) {
    EXPECT_EQ(std::memcmp(&a.level[i].pos, &b.level[i].pos, sizeof(Vec3)), 0) << i;
    EXPECT_EQ(std::memcmp(&a.level[i].rot, &b.level[i].rot, sizeof(Quat)), 0) << i;
    EXPECT_EQ(std::signbit(a.level[i].angle), std::signbit(b.level[i].angle));
    EXPECT_EQ(a.level[i].angle, b.level[i].angle);
  }
  EXPECT_TRUE(a.cp == b.cp);
  EXPECT_EQ(a.t, b.t);
}

TEST(JsonRecord, FloatsUseTheirShortestText) {
  Obj o;
  o.angle = 0.1f;  // as a double this is 0.10000000149011612
  EXPECT_NE(toJsonText(o).find("\"angle\":0.1}"), std::string::npos);
}

TEST(JsonRecord, NonFiniteBecomesNullAndReadsAsNaN) {
  Obj o;
  o.angle = std::numeric_limits<float>::infinity();
  std::string text = toJsonText(o);
  EXPECT_NE(text.find("\"angle\":null"), std::string::npos);
  EXPECT_TRUE(std::isnan(parseRecord<Obj>(text).angle));
}

TEST(JsonRecord, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  All a = parseRecord<All>(R"({"level":[{"name":"A","pos":{"y":2},"extra":[1]}],"other":1})");
  EXPECT_EQ(a.version, 1);
  ASSERT_EQ(a.level.size(), 1u);
  EXPECT_EQ(a.level[0].pos, Vec3(0, 2, 0));
  EXPECT_EQ(a.level[0].rot, Quat(1, 0, 0, 0));
  EXPECT_EQ(a.level[0].transient, 5.f);
}

TEST(JsonRecord, ErrorsNameTheFieldPath) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"tasks":[{},{},{},{"value":1}]})", "tasks[3].value: expected a boolean"},
      {R"({"version":"1"})", "version: expected an integer"},
      {R"({"version":1.5})", "version: expected an integer"},
      {R"({"version":4294967296})", "version: integer out of range"},
      {R"({"level":{}})", "level: expected an array"},
      {R"({"level":[{"pos":{"x":"a"}}]})", "level[0].pos.x: expected a number"},
      {R"({"level":[{"rot":[1]}]})", "level[0].rot: expected an object"},
      {R"({"triggers":[1]})", "triggers[0]: expected a string"},
      {R"({"cp":{"z":true}})", "cp.z: expected a number"},
      {R"([])", "expected an object"},
  };
  for (auto& c : cases) {
    try {
      parseRecord<All>(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const RecordError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
  EXPECT_THROW(parseRecord<All>("{\"version\":"), RecordError);
}

TEST(JsonRecord, IntegralFloatsReadAsIntegers) {
  EXPECT_EQ(parseRecord<All>(R"({"version":2.0})").version, 2);
}
