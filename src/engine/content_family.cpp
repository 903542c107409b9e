// Families: a node written once and built many times, each member named with its number and
// placed by a layout rule (a line, a grid, a circle), with per-member changes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "engine/content_builder.hpp"
#include "engine/node.hpp"

namespace eng {
namespace {

// Upper bound for a family's "count" and for a grid's "columns".
constexpr long kMaxMembers = 10000;

const std::vector<std::string> kFamilyKeys{"family", "count",  "first", "line",   "grid",
                                           "circle", "node",   "skip",  "members"};
// There is no "name" here: a member's name comes from the family's pattern. memberOverride applies
// only keys in this list.
const std::vector<std::string> kMemberKeys{"active",   "tag",   "layer",      "position",
                                           "rotation", "scale", "components", "overrides"};

// The number's place in a family name: "{n}", or "{n:2}" for at least two digits.
struct Placeholder {
  std::string var;
  // 0 means no padding.
  int width = 0;
};

// The one placeholder of a family name; nullopt when there is none or more than one.
std::optional<Placeholder> placeholderOf(const std::string& pattern) {
  // One letter, then optionally a colon and one digit from 1 to 9. "{nn}" and "{n:0}" do not match
  // and count as plain text.
  static const std::regex re(R"(\{([A-Za-z])(?::([1-9]))?\})");
  auto begin = std::sregex_iterator(pattern.begin(), pattern.end(), re);
  if (std::distance(begin, std::sregex_iterator()) != 1) return std::nullopt;
  Placeholder p;
  p.var = (*begin)[1];
  if ((*begin)[2].matched) p.width = std::stoi((*begin)[2]);
  return p;
}

std::string numbered(long value, int width) {
  std::string s = std::to_string(value);
  // Pads with zeros but never cuts: 7 at width 2 is "07", 123 stays "123".
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// Every "{var}" and "{var:W}" of that letter in s replaced by the member's number.
std::string substitute(const std::string& s, const std::string& var, long value) {
  if (s.find('{') == std::string::npos) return s;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A brace followed by another letter falls through and is copied as it stands, so "{m}"
    // survives in a family that counts with n.
    if (s[i] == '{' && i + 2 < s.size() && s.compare(i + 1, var.size(), var) == 0) {
      size_t after = i + 1 + var.size();
      if (after < s.size() && s[after] == '}') {
        out += numbered(value, 0);
        // Leaves i on the closing brace; the loop's own step then moves past it.
        i = after;
        continue;
      }
      // The same width digits that placeholderOf accepts: "tile{t:2}" with t at 5 becomes
      // "tile05".
      if (after + 2 < s.size() && s[after] == ':' && s[after + 1] >= '1' && s[after + 1] <= '9' &&
          s[after + 2] == '}') {
        out += numbered(value, s[after + 1] - '0');
        i = after + 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The template with the member's number in every string and key, so names, references and
// override paths inside it follow the member.
Json substituteAll(const Json& j, const std::string& var, long value) {
  // Strings stay strings: "{n}" for member 3 becomes "3", not the number 3. Numbers, booleans and
  // null are copied unchanged at the end.
  if (j.is_string()) return substitute(j.get<std::string>(), var, value);
  if (j.is_array()) {
    Json a = Json::array();
    for (auto& e : j) a.push_back(substituteAll(e, var, value));
    return a;
  }
  if (j.is_object()) {
    Json o = Json::object();
    for (auto it = j.begin(); it != j.end(); ++it)
      o[substitute(it.key(), var, value)] = substituteAll(it.value(), var, value);
    return o;
  }
  return j;
}

long wholeNumber(const Json& v, long lo, long hi, const char* what) {
  if (!v.is_number_integer())
    throw FieldError(std::string("expected ") + what + " (a whole number), got " + v.dump());
  // A huge unsigned value is cut to hi + 1 before the cast, so it still fails the range test
  // instead of wrapping into range. With hi at 10000, 18446744073709551615 becomes 10001 and is
  // refused, while the message shows the number as written.
  long n = v.is_number_unsigned() ? static_cast<long>(std::min<unsigned long long>(
                                        v.get<unsigned long long>(), static_cast<unsigned long long>(hi) + 1))
                                  : static_cast<long>(v.get<long long>());
  if (n < lo || n > hi)
    throw FieldError(std::string(what) + " must be " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", got " + v.dump());
  return n;
}

float number(const Json& v, const char* what) {
  if (!fitsFloat(v)) throw FieldError(std::string("expected a number for ") + what + ", got " + v.dump());
  return v.get<float>();
}

// Where member k (0-based) stands relative to the first, and how it is turned.
struct Layout {
  enum class Kind { Same, Line, Grid, Circle } kind = Kind::Same;
  // Unless told otherwise, a grid runs one unit along +x per column and one unit along -y per row.
  Vec3 step{0.f}, across{1.f, 0.f, 0.f}, down{0.f, -1.f, 0.f};
  long columns = 1;
  float radius = 1, from = 0, stepDeg = 0;
  // start is the direction of the member at angle 0 and must stand at a right angle to axis;
  // otherwise turning it would not trace the full circle of that radius.
  Vec3 axis{0.f, 1.f, 0.f}, start{0.f, 0.f, 1.f};
  bool face = false;

  Vec3 offset(long k) const {
    switch (kind) {
      case Kind::Line: return step * static_cast<float>(k);
      case Kind::Grid:
        // With 3 columns, member 4 stands in column 1 of row 1, one across and one down. columns
        // is at least 1 once wholeNumber has checked it, so the division is defined.
        return across * static_cast<float>(k % columns) + down * static_cast<float>(k / columns);
      case Kind::Circle: return turn(k) * (start * radius);
      default: return Vec3(0.f);
    }
  }
  // Used both to place a member on the circle and, with "face", to turn the member itself, so the
  // two agree.
  Quat turn(long k) const { return angleAxis(from + stepDeg * static_cast<float>(k), axis); }
};

}  // namespace

// Checks the whole description before building: a fault in the family's own fields returns with
// nothing added to out. Bad entries in "members" are the exception; they are reported and passed
// over, and the family is still built.
void ContentBuilder::family(std::vector<std::unique_ptr<Node>>& out, const Document& doc,
                            const Json& j, const std::string& ptr, const std::string& parentPath,
                            int depth) {
  // operator[] on a const object needs the key to exist, so the caller must already have found
  // "family" in j.
  const Json& fj = j["family"];
  // A name that is not a string still needs a path for its faults to show; the placeholder check
  // below then ends the work.
  std::string pattern = fj.is_string() ? fj.get<std::string>() : std::string("#family");
  std::string path = parentPath.empty() ? pattern : parentPath + "/" + pattern;
  Place p{&doc, ptr, path, "", ""};
  auto fieldFault = [&](const std::string& key, const std::string& message) {
    // A missing key has no recorded offset, so its fault is placed at the family object: a missing
    // "count" points to the family itself.
    Place q = p.at(j.contains(key) ? pointerAppend(ptr, key) : ptr);
    q.field = key;
    fault(q, message);
  };
  if (!checkKeys(j, kFamilyKeys, p, "a family")) return;
  std::optional<Placeholder> ph = fj.is_string() ? placeholderOf(pattern) : std::nullopt;
  if (!ph) {
    fieldFault("family", "a family's name holds its number once, like \"Jbutton{n}\" or "
                         "\"tile{t:2}\", got " + fj.dump());
    return;
  }
  long count = 0, first = 1;
  try {
    if (!j.contains("count")) throw FieldError("a family needs a \"count\"");
    // The lower bound of 1 also keeps the circle's 360 / count defined.
    count = wholeNumber(j["count"], 1, kMaxMembers, "the count");
  } catch (const FieldError& e) {
    fieldFault("count", e.what());
    return;
  }
  if (auto it = j.find("first"); it != j.end()) try {
      // With the largest first and count, the highest number is 1009999, well inside a 32-bit
      // long.
      first = wholeNumber(*it, 0, 1000000, "the first number");
    } catch (const FieldError& e) {
      fieldFault("first", e.what());
      return;
    }
  auto node = j.find("node");
  if (node == j.end() || !node->is_object()) {
    fieldFault("node", node == j.end() ? "a family needs a \"node\": the node each member is"
                                       : "\"node\" must be a node (an object), got " + jsonTypeName(*node));
    return;
  }
  // The name would be replaced for each member further down, so it is reported rather than
  // silently lost.
  if (node->contains("name")) {
    Place q = p.at(pointerAppend(ptr, "node") + "/name");
    q.field = "name";
    fault(q, "a family's node takes its name from the family (\"" + pattern + "\"); drop \"name\"");
    return;
  }

  Layout lay;
  int layouts = 0;
  for (const char* key : {"line", "grid", "circle"}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    // The second layout found is the one reported, in the order line, grid, circle. With none at
    // all the kind stays Same and each member keeps the node's own pose.
    if (++layouts > 1) {
      fieldFault(key, "a family has one layout: line, grid or circle");
      return;
    }
    try {
      if (!it->is_object()) throw FieldError("expected an object, got " + jsonTypeName(*it));
      const Json& o = *it;
      std::string k = key;
      // Unknown keys are looked for before missing ones, so a grid with "colums" gets a suggestion
      // instead of being told that it lacks "columns".
      std::vector<std::string> known = k == "line"   ? std::vector<std::string>{"step"}
                                       : k == "grid" ? std::vector<std::string>{"columns", "across", "down"}
                                                     : std::vector<std::string>{"radius", "axis", "from", "step", "face"};
      for (auto f = o.begin(); f != o.end(); ++f)
        if (std::find(known.begin(), known.end(), f.key()) == known.end())
          throw FieldError("unknown key '" + f.key() + "'" + didYouMean(f.key(), known));
      if (k == "line") {
        lay.kind = Layout::Kind::Line;
        if (!o.contains("step")) throw FieldError("a line needs a \"step\" between members, [x, y, z]");
        lay.step = readVec3(o["step"]);
      } else if (k == "grid") {
        lay.kind = Layout::Kind::Grid;
        if (!o.contains("columns")) throw FieldError("a grid needs its \"columns\"");
        lay.columns = wholeNumber(o["columns"], 1, kMaxMembers, "columns");
        if (o.contains("across")) lay.across = readVec3(o["across"]);
        if (o.contains("down")) lay.down = readVec3(o["down"]);
      } else {
        lay.kind = Layout::Kind::Circle;
        if (!o.contains("radius")) throw FieldError("a circle needs a \"radius\"");
        lay.radius = number(o["radius"], "the radius");
        if (!(lay.radius > 0)) throw FieldError("the radius must be above 0, got " + o["radius"].dump());
        std::string axis = o.value("axis", std::string("y"));
        if (!o.value("axis", Json("y")).is_string() || (axis != "x" && axis != "y" && axis != "z"))
          throw FieldError("\"axis\" is \"x\", \"y\" or \"z\", got " + o["axis"].dump());
        lay.axis = axis == "x" ? Vec3(1, 0, 0) : axis == "y" ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
        // Picks a direction at a right angle to the axis: z for the y axis, y for the other two.
        lay.start = axis == "y" ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        if (o.contains("from")) lay.from = number(o["from"], "from");
        // By default the members share the full turn: 8 members stand 45 degrees apart and the
        // last stops one step short of the first. Skipped members count too, so their places stay
        // open.
        lay.stepDeg = o.contains("step") ? number(o["step"], "step") : 360.f / static_cast<float>(count);
        if (o.contains("face")) {
          if (!o["face"].is_boolean()) throw FieldError("\"face\" is true or false");
          lay.face = o["face"].get<bool>();
        }
      }
    } catch (const std::exception& e) {
      // The JSON library's own exceptions land here as well as FieldError, such as the one value()
      // throws for an "axis" that is not a string.
      fieldFault(key, e.what());
      return;
    }
  }

  auto memberName = [&](long number) { return substitute(pattern, ph->var, number); };
  auto numberOf = [&](const std::string& key, long& number) {
    long n = 0;
    auto r = std::from_chars(key.data(), key.data() + key.size(), n);
    // The number has to fill the whole key, so "", "3x" and " 3" are refused.
    if (r.ec != std::errc() || r.ptr != key.data() + key.size()) return false;
    number = n;
    // With first 1 and count 3, the numbers 1 to 3 pass. number is written even when this is
    // false, so callers may use it only on true.
    return n >= first && n < first + count;
  };
  std::string range = std::to_string(first) + " to " + std::to_string(first + count - 1);
  std::set<long> skipped;
  if (auto it = j.find("skip"); it != j.end()) {
    bool ok = it->is_array();
    if (ok)
      for (auto& e : *it) {
        long n = 0;
        // Sent through text so that "skip" and the keys of "members" share one range test.
        if (!e.is_number_integer() || !numberOf(std::to_string(e.get<long long>()), n)) {
          ok = false;
          break;
        }
        skipped.insert(n);
      }
    if (!ok) {
      fieldFault("skip", "\"skip\" lists member numbers (" + range + "), got " + it->dump());
      return;
    }
  }
  // Each change keeps its JSON pointer for faults and a pointer to its value inside j, which
  // outlives the map.
  std::map<long, std::pair<std::string, const Json*>> changes;
  if (auto it = j.find("members"); it != j.end()) {
    if (!it->is_object()) {
      fieldFault("members", "\"members\" is an object keyed by member number, got " + jsonTypeName(*it));
      return;
    }
    for (auto m = it->begin(); m != it->end(); ++m) {
      long n = 0;
      // A change for a skipped member is a fault as well, since no such node will exist to take
      // it.
      if (!numberOf(m.key(), n) || skipped.count(n)) {
        Place q = p.at(pointerAppend(ptr + "/members", m.key()));
        q.field = "members";
        fault(q, "'" + m.key() + "' is not a member of the family (" + range +
                     (skipped.empty() ? "" : ", skipped ones aside") + ")");
        continue;
      }
      changes[n] = {pointerAppend(ptr + "/members", m.key()), &m.value()};
    }
  }

  // The layout starts from the node's own pose, which every member is built with: taken from
  // the first member built, since the first of the family may be skipped.
  Vec3 basePos = Vec3(0.f);
  Quat baseRot = identityQuat();
  bool based = false;
  std::string nodePtr = ptr + "/node";
  // k counts skipped members too, so skipping leaves a gap in the layout rather than closing it
  // up: of four members with the second skipped, k runs 0, 2, 3.
  for (long k = 0; k < count; ++k) {
    long number = first + k;
    if (skipped.count(number)) continue;
    std::string name = memberName(number);
    // Each member is built from its own copy. They all share nodePtr, so a fault in any of them
    // points to the one node in the text.
    Json member = substituteAll(*node, ph->var, number);
    member["name"] = name;
    std::unique_ptr<Node> n = build(doc, member, nodePtr, parentPath, static_cast<size_t>(k), depth);
    if (!based) {
      basePos = n->localPosition();
      baseRot = n->localRotation();
      based = true;
    }
    if (lay.kind != Layout::Kind::Same) {
      n->setLocalPosition(basePos + lay.offset(k));
      // The node's own rotation applies first, then the turn around the circle.
      if (lay.face) n->setLocalRotation(lay.turn(k) * baseRot);
    }
    // Has to follow the layout, whose setLocalPosition would otherwise overwrite a member's own
    // "position".
    if (auto c = changes.find(number); c != changes.end()) {
      // Faults in a change name the member itself, such as "Jbutton3", not the family's pattern.
      std::string mpath = parentPath.empty() ? name : parentPath + "/" + name;
      memberOverride(*n, doc, *c->second.second, c->second.first, mpath);
    }
    out.push_back(std::move(n));
  }
}

void ContentBuilder::memberOverride(Node& n, const Document& doc, const Json& obj,
                                    const std::string& ptr, const std::string& path) {
  Place p{&doc, ptr, path, "", ""};
  if (!obj.is_object()) {
    fault(p, "a member's change is an object of node properties, got " + jsonTypeName(obj));
    return;
  }
  // The result is ignored here, unlike in family(): the known keys still apply and the loop below
  // passes over the others.
  checkKeys(obj, kMemberKeys, p, "a family member");
  // Plain properties go first, then components, then overrides, whatever their order in the text.
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (it.key() != "components" && it.key() != "overrides" &&
        std::find(kMemberKeys.begin(), kMemberKeys.end(), it.key()) != kMemberKeys.end())
      property(n, it.key(), it.value(), p.at(pointerAppend(ptr, it.key())));
  if (auto c = obj.find("components"); c != obj.end())
    componentOverrides(n, doc, *c, ptr + "/components", path);
  if (auto c = obj.find("overrides"); c != obj.end())
    overrides(n, n.name, doc, *c, ptr + "/overrides", path);
}

}  // namespace eng
