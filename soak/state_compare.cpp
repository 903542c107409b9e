/*
 * Reduces two JSON captures of a level to the first place where they disagree, or to the names of
 * the nodes that do. Both entry points index the `level` entries by name, so the order of entries
 * does not matter, bring rotations to one sign with canonical(), and leave the comparison to the
 * recursive differ(). The names from movingNodes() can be handed to snapshotDifference(), which
 * then passes over those nodes.
 */
#include "soak/state_compare.hpp"

#include <cmath>
#include <map>

namespace soak {

namespace {

// The snapshot's level entries by name; they point into the snapshot.
std::map<std::string, const eng::RecordJson*> byName(const eng::RecordJson& snapshot) {
  std::map<std::string, const eng::RecordJson*> out;
  if (!snapshot.contains("level")) return out;
  const eng::RecordJson& level = snapshot["level"];
  // Entries without a string name are left out and so go uncompared; of two with the same name the
  // later one stays.
  if (level.is_array())
    for (const auto& e : level)
      if (e.is_object() && e.contains("name") && e["name"].is_string())
        out[e["name"].get<std::string>()] = &e;
  return out;
}

std::string differ(const eng::RecordJson& a, const eng::RecordJson& b, const std::string& path) {
  if (a.is_number() && b.is_number()) {
    double x = a.get<double>(), y = b.get<double>();
    // The margin is 0.001 up to size 1 and grows with a's value beyond that: 1000 and 1000.9 agree
    // (margin 1), 2 and 2.01 do not (margin 0.002).
    if (std::fabs(x - y) <= 1e-3 * std::max(1.0, std::fabs(x))) return "";
    return path + ": " + a.dump() + " vs " + b.dump();
  }
  // Comes after the number case, so two numbers stored as different types are still compared by
  // value.
  if (a.type() != b.type()) return path + ": " + a.dump() + " vs " + b.dump();
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      if (!b.contains(it.key())) return path + "." + it.key() + ": missing in the second";
      if (auto d = differ(it.value(), b[it.key()], path + "." + it.key()); !d.empty()) return d;
    }
    for (auto it = b.begin(); it != b.end(); ++it)
      if (!a.contains(it.key())) return path + "." + it.key() + ": missing in the first";
    return "";
  }
  if (a.is_array()) {
    if (a.size() != b.size())
      return path + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " entries";
    for (size_t i = 0; i < a.size(); ++i)
      if (auto d = differ(a[i], b[i], path + "[" + std::to_string(i) + "]"); !d.empty()) return d;
    return "";
  }
  return a == b ? "" : path + ": " + a.dump() + " vs " + b.dump();
}

// A rotation and its negation are the same turn.
eng::RecordJson canonical(eng::RecordJson e) {
  // (0, 0.6, 0, -0.8) becomes (0, -0.6, 0, 0.8), so both forms of one turn compare equal.
  if (e.contains("rot") && e["rot"].is_object() && e["rot"].contains("w") &&
      e["rot"]["w"].is_number() && e["rot"]["w"].get<double>() < 0)
    for (const char* k : {"x", "y", "z", "w"})
      if (e["rot"][k].is_number()) e["rot"][k] = -e["rot"][k].get<double>();
  return e;
}

}  // namespace

std::set<std::string> movingNodes(const eng::RecordJson& a, const eng::RecordJson& b) {
  std::set<std::string> out;
  auto ma = byName(a);
  auto mb = byName(b);
  for (auto& [name, e] : ma) {
    auto it = mb.find(name);
    if (it == mb.end() || !differ(canonical(*e), canonical(*it->second), name).empty())
      out.insert(name);
  }
  return out;
}

std::string snapshotDifference(const eng::RecordJson& a, const eng::RecordJson& b,
                               const std::set<std::string>& moving) {
  for (auto it = a.begin(); it != a.end(); ++it) {
    // Compared by name further down; differ() would pair the array's entries by index.
    if (it.key() == "level") continue;
    if (!b.contains(it.key())) return it.key() + ": missing in the second";
    eng::RecordJson x = it.value(), y = b[it.key()];
    // The camera's rotation is a bare quaternion, so it is wrapped as `rot` for canonical() to
    // find it.
    if (it.key() == "camrot") x = canonical({{"rot", x}})["rot"], y = canonical({{"rot", y}})["rot"];
    if (auto d = differ(x, y, it.key()); !d.empty()) return d;
  }
  auto ma = byName(a);
  auto mb = byName(b);
  for (auto& [name, e] : ma) {
    if (moving.count(name)) continue;
    auto f = mb.find(name);
    if (f == mb.end()) return "level[" + name + "]: missing in the second";
    if (auto d = differ(canonical(*e), canonical(*f->second), "level[" + name + "]"); !d.empty())
      return d;
  }
  for (auto& [name, e] : mb)
    if (!moving.count(name) && !ma.count(name)) return "level[" + name + "]: missing in the first";
  return "";
}

}  // namespace soak
