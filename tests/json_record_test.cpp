// Records to JSON and back: key order, exact numbers, defaults and error paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "record_fixture.hpp"
#include "engine/json_record.hpp"
#include "util/utils.hpp"

using namespace eng;
using snapshot::AllData;
using snapshot::Obj;

namespace {
// The numbers are what reaches the text: Turn is written as 2, and a name such as "Turn" is
// refused on reading.
enum class Kind { None = 0, Drag = 1, Turn = 2 };

// Shaped like a recorded sample: doubles, double-precision records, an enum, a field kept out.
struct Step {
  double tm = 0;
  Utils::Vector3d cp;
  // Starts with w at 0, unlike the Quat in Obj, whose default is the identity with w at 1. The
  // expected texts in the first test show both.
  Utils::Quaterniond cr;
  Kind kind = Kind::None;
  // Left out of fields(), so it is neither written nor read and a parsed Step keeps the 5 set
  // here.
  float tmf = 5;  // in memory only
  // One list serves both directions: the writer reads through these references and the reader
  // assigns through them, which is why v takes the members themselves. The order of the calls is
  // the order of the keys in the text, so moving a line changes the expected string for Step.
  template <class V>
  void fields(V& v) {
    v("tm", tm);
    v("cp", cp);
    v("cr", cr);
    v("kind", kind);
  }
};
}  // namespace

TEST(JsonRecord, CompactTextInDeclaredOrder) {
  AllData a;
  Obj o;
  o.name = "Box";
  o.pos = Vec3(0.1f, -2.f, 3.5f);
  o.ds.Angle = 90.f;
  a.level.push_back(o);
  a.triggers = {"door.open"};
  a.tasks = {{"key", true}};
  // Pins the whole text, defaults included. Whole floating-point values keep a ".0" while integers
  // and enums do not, and the task pair becomes an object with "key" and "value".
  EXPECT_EQ(toJsonText(a),
            "{\"version\":1,\"level\":[{\"name\":\"Box\",\"parent\":\"\",\"rot\":{\"x\":0.0,"
            "\"y\":0.0,\"z\":0.0,\"w\":1.0},\"pos\":{\"x\":0.1,\"y\":-2.0,\"z\":3.5},\"scale\":{"
            "\"x\":1.0,\"y\":1.0,\"z\":1.0},\"act\":true,\"col\":false,\"ds\":{\"dtype\":0,"
            "\"startLocalPosition\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"startLocalRotation\":{"
            "\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0},\"Angle\":90.0,\"rotAxis\":0,\"snap\":0,"
            "\"press\":false,\"minAngle\":0.0,\"maxAngle\":0.0,\"boundsMin\":{\"x\":0.0,\"y\":0.0,"
            "\"z\":0.0},\"boundsMax\":{\"x\":0.0,\"y\":0.0,\"z\":0.0}}}],\"triggers\":["
            "\"door.open\"],\"tasks\":[{\"key\":\"key\",\"value\":true}],\"camrot\":{\"x\":0.0,"
            "\"y\":0.0,\"z\":0.0,\"w\":1.0}}");
  Step s;
  s.tm = 1.5;
  s.cp = {1.5, 0, -0.001};
  s.kind = Kind::Turn;
  EXPECT_EQ(toJsonText(s),
            "{\"tm\":1.5,\"cp\":{\"x\":1.5,\"y\":0.0,\"z\":-0.001},\"cr\":{\"x\":0.0,\"y\":0.0,"
            "\"z\":0.0,\"w\":0.0},\"kind\":2}");
}

TEST(JsonRecord, RoundTripIsBitExact) {
  // Awkward values: shortest texts of floats, subnormals, extremes, and doubles with 17 digits.
  const float fs[] = {0.1f,     1.f / 3.f, -0.f,    1e-45f, 3.4028235e38f, 16777217.f,
                      1.17549435e-38f, 123.456f, -7.0000005f};
  AllData a;
  for (float f : fs) {
    Obj o;
    // The negated and halved copies widen the range: 1.17549435e-38f is the smallest normal float,
    // so half of it is subnormal.
    o.pos = Vec3(f, -f, f * 0.5f);
    o.rot = Quat(f, 0.70710677f, -0.70710677f, f);
    o.ds.Angle = f;
    a.level.push_back(o);
  }
  AllData b = parseRecord<AllData>(toJsonText(a));
  // Fatal on purpose, since the loop below indexes both lists by the size of the first.
  ASSERT_EQ(b.level.size(), a.level.size());
  for (size_t i = 0; i < a.level.size(); ++i) {
    // Compares bytes because == treats -0 and 0 as equal and would let a lost sign pass.
    EXPECT_EQ(std::memcmp(&a.level[i].pos, &b.level[i].pos, sizeof(Vec3)), 0) << i;
    EXPECT_EQ(std::memcmp(&a.level[i].rot, &b.level[i].rot, sizeof(Quat)), 0) << i;
    EXPECT_EQ(std::memcmp(&a.level[i].ds.Angle, &b.level[i].ds.Angle, sizeof(float)), 0) << i;
  }
  // 0.1 + 0.2 is 0.30000000000000004, which needs all 17 digits; 5e-324 and 1.7976931348623157e308
  // are the smallest and largest positive finite doubles.
  for (double d : {0.1 + 0.2, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -0.0}) {
    Step s;
    s.tm = d;
    s.cp = {d, -d, d / 7};
    Step t = parseRecord<Step>(toJsonText(s));
    EXPECT_EQ(std::memcmp(&s.tm, &t.tm, sizeof(double)), 0) << d;
    EXPECT_TRUE(s.cp == t.cp) << d;
  }
}

TEST(JsonRecord, FloatsUseTheirShortestText) {
  Obj o;
  o.ds.Angle = 0.1f;  // as a double this is 0.10000000149011612
  // The comma belongs to the check: without it "0.1" would also match the start of
  // 0.10000000149011612.
  EXPECT_NE(toJsonText(o).find("\"Angle\":0.1,"), std::string::npos);
}

TEST(JsonRecord, NonFiniteBecomesNullAndReadsAsNaN) {
  Obj o;
  // JSON has no way to write infinity, so it shares null with NaN. Reading cannot tell them apart,
  // and the infinity does not survive the round trip.
  o.ds.Angle = std::numeric_limits<float>::infinity();
  std::string text = toJsonText(o);
  EXPECT_NE(text.find("\"Angle\":null"), std::string::npos);
  EXPECT_TRUE(std::isnan(parseRecord<Obj>(text).ds.Angle));
}

TEST(JsonRecord, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  // "pos" gives y alone, so x and z must stay 0. Unknown keys stand both inside a list element and
  // at the top level, one of them holding an array that has to be skipped whole.
  AllData a = parseRecord<AllData>(R"({"level":[{"name":"A","pos":{"y":2},"extra":[1]}],"x":1})");
  EXPECT_EQ(a.version, 1);
  ASSERT_EQ(a.level.size(), 1u);
  EXPECT_EQ(a.level[0].pos, Vec3(0, 2, 0));
  // Quat takes w first, so this is the identity.
  EXPECT_EQ(a.level[0].rot, Quat(1, 0, 0, 0));
  EXPECT_EQ(a.level[0].scale, Vec3(1));
  EXPECT_EQ(parseRecord<Step>(R"({"tm":2})").tmf, 5.f);
}

TEST(JsonRecord, ErrorsNameTheFieldPath) {
  // Indexes in a path count from zero: three empty tasks put the bad one at tasks[3]. 4294967296
  // is two to the 32nd, one past what even an unsigned 32-bit integer holds. An error at the root
  // has no path, so its message stands without a prefix.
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
      {R"({"level":[{},{"ds":{"press":0}}]})", "level[1].ds.press: expected a boolean"},
      {R"({"triggers":[1]})", "triggers[0]: expected a string"},
      {R"([])", "expected an object"},
  };
  for (auto& c : cases) {
    try {
      parseRecord<AllData>(c.text);
      // Without this a text that parses quietly would pass. It records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const RecordError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
  EXPECT_THROW(parseRecord<Step>(R"({"cp":{"z":true}})"), RecordError);
  EXPECT_THROW(parseRecord<Step>(R"({"kind":"Turn"})"), RecordError);
  // Text cut short is reported with the same exception type as a wrong field, so callers need a
  // single catch.
  EXPECT_THROW(parseRecord<AllData>("{\"version\":"), RecordError);
}

TEST(JsonRecord, IntegralFloatsReadAsIntegers) {
  // A number written with a fraction is taken when the fraction is zero; 1.5 is refused in the
  // cases above.
  EXPECT_EQ(parseRecord<AllData>(R"({"version":2.0})").version, 2);
}

// The text reader and writer skip the document; on every input they must agree with it.
TEST(JsonRecord, TextPathsAgreeWithTheDocument) {
  // What parseRecord gives when it reads through the document alone.
  auto viaDocument = [](const std::string& text) -> std::string {
    // Runs before the parse, so a text that breaks a limit is reported with this message and not
    // the parser's.
    if (auto f = checkJsonLimits(text, true))
      return "not valid JSON: " + f->what + " at line " + std::to_string(f->line) +
             ", column " + std::to_string(f->column);
    RecordJson j;
    try {
      j = RecordJson::parse(text, nullptr, true, true);
    } catch (const RecordJson::exception& e) {
      return std::string("not valid JSON: ") + e.what();
    }
    try {
      // Writing the record out again turns a successful read into a string, so values and error
      // messages can be compared the same way.
      return toJsonText(fromJson<AllData>(j));
    } catch (const RecordError& e) {
      return e.what();
    }
  };
  // Valid and broken texts are mixed because the messages must agree as well as the values. The
  // explicit lengths keep zero bytes that a plain literal would end at: 14 is the thirteen
  // characters of {"version":1} and the zero after them.
  std::vector<std::string> texts = {
      R"({"version":3,"level":[{"name":"A","pos":{"x":1,"y":-0,"z":2.5e-3}}]})",
      R"( {"camrot":{"w":0.5,"x":-0.25},"version":2.0 } )",                // keys out of order
      "{\"level\":[{\"name\":\"tab\\t\\\"q\\\" \\/ \\\\\",\"parent\":\"caf\xc3\xa9 \xe2\x82\xac\"}]}",
      R"({"level":[{"name":"\u00e9\ud83d\ude00"}]})",                      // \u escapes
      "{\"version\":1 /* note */, \"tasks\":[{\"key\":\"k\"}] // end\n}",
      R"({"extra":{"a":[1,2,{"b":null}],"c":"x"},"version":4,"more":[true,false,-1e5]})",
      R"({"version":1,"version":2})",                                      // repeated keys
      R"({"level":[{"ds":{"Angle":1},"ds":{"snap":2}}]})",
      R"({"camrot":{"x":1,"x":2,"y":3}})",
      R"({"level":[{"pos":{"x":null}}],"version":18446744073709551616})",  // past 64 bits
      R"({"version":-0,"level":[{"ds":{"dtype":-7}}]})",
      R"({"level":[{"pos":{"x":1e999}}]})",                                // overflows a double
      "{\"level\":[{\"name\":\"bad \xc3\x28\"}]}",                         // broken UTF-8
      "{\"level\":[{\"name\":\"ctrl \x01\"}]}",
      "\xef\xbb\xbf{\"version\":5}",                                       // byte order mark
      std::string("{\"version\":1}\0", 14), std::string("{\"version\":1}\0{\"version\":2}", 28),
      "{\"camtar\":\"x\",\"level\":" + std::string(201, '[') + std::string(201, ']') + "}",
      R"({"version":01})", R"({"version":1.})", R"({"version":1,})", R"({"version":1} x)",
      R"({"triggers":["a",]})", R"({"version":tru})", R"({"version":)",
      R"({"tasks":[{"value":1}]})", R"({"version":-1.5})", R"({"version":4294967296})",
  };
  for (const std::string& text : texts) {
    std::string fast;
    try {
      fast = toJsonText(parseRecord<AllData>(text));
    } catch (const RecordError& e) {
      fast = e.what();
    }
    EXPECT_EQ(fast, viaDocument(text)) << text;
  }
}

TEST(JsonRecord, TextWriterMatchesTheDocumentDump) {
  AllData a;
  const float fs[] = {0.f, -0.f, 1e-45f, 3.4028235e38f, 1e7f, 1e16f, 1e-5f, 123456.7f,
                      std::numeric_limits<float>::quiet_NaN()};
  for (float f : fs) {
    Obj o;
    o.name = "quote \" slash \\ tab \t nl \n bell \x07 caf\xc3\xa9 del \x7f";
    // Three times 3.4028235e38f overflows to infinity, so the list covers infinity as well as NaN.
    o.pos = Vec3(f, -f, f * 3);
    o.ds.dtype = -123456;
    a.level.push_back(o);
  }
  a.version = std::numeric_limits<int>::min();
  // Comparing texts also works for NaN, which would not equal itself as a value.
  EXPECT_EQ(toJsonText(a), toJson(a).dump());
  Step s;
  s.tm = 1e300;
  s.cp = {5e-324, -1e-7, 1e21};
  s.kind = Kind::Drag;
  EXPECT_EQ(toJsonText(s), toJson(s).dump());
  // Text that is not UTF-8 is refused the same way.
  Obj bad;
  // The byte 0xff never occurs in UTF-8.
  bad.name = "\xff";
  // Writing throws the JSON library's own type_error, not RecordError.
  EXPECT_THROW(toJsonText(bad), RecordJson::type_error);
}
