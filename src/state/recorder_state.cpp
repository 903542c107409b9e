// State capture and comparison for recording solutions.
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "engine/json_record.hpp"
#include "engine/ui.hpp"
#include "objects/inventory.hpp"
#include "runtime/global.hpp"
#include "state/recorder.hpp"
#include "state/scene_nodes.hpp"

namespace game {

namespace {

// Nodes whose changes alone never make a sample: they move all the time.
bool exceptionName(const std::string& n) {
  // The compare functions apply this to changes only: such a node is left out of the change list
  // while it just moves, but is still listed when it appears or disappears.
  return n == "MWheel" || n == "cyleff_uvplus" || n == "mw1";
}

// Name -> first entry. Duplicate names are reported once per recording by Record.
std::unordered_map<std::string, const Recorder::Tfm*> indexByName(
    const std::vector<Recorder::Tfm>& la) {
  // The map points into la, so la must stay alive and unchanged while the map is used. emplace
  // ignores a name already present, which keeps the first entry.
  std::unordered_map<std::string, const Recorder::Tfm*> idx;
  idx.reserve(la.size());
  for (const Recorder::Tfm& t : la) idx.emplace(t.name, &t);
  return idx;
}

bool readNumber(const std::string& s, float& out) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  const char* first = s.data() + b;
  const char* last = s.data() + s.size();
  while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
  return eng::charsToNumber(first, last, out);
}

}  // namespace

std::vector<Recorder::Tfm> Recorder::GetState() const {
  std::vector<eng::Node*> nodes;
  scene_nodes::appendSubtree(Global::Level.get(), nodes);
  if (Global::Inventory) scene_nodes::appendSubtree(Global::Inventory->node(), nodes);
  std::vector<Tfm> out;
  out.reserve(nodes.size());
  for (eng::Node* n : nodes) {
    Tfm t;
    t.name = n->name;
    t.par = n->parent() ? n->parent()->name : "";
    // The node's own flag, not its state in the hierarchy: hiding a parent is one change, not one
    // for each descendant.
    t.act = n->activeSelf();
    t.posf = n->localPosition();
    t.rotf = n->localRotation();
    t.scaf = n->localScale();
    // The shown number is stored in posf.z, so a new number counts as a move in SameState and
    // travels in the track. Blank text leaves the local z.
    if (sn4 && n->tag == "texter")
      if (auto* text = n->getInChildren<eng::Text>(true)) readNumber(text->text, t.posf.z);
    out.push_back(std::move(t));
  }
  return out;
}

// The position and scale limit is on the squared distance: a shift of 0.001 gives 1e-6 and counts
// as a change, one of 0.000005 gives 2.5e-11 and does not.
bool Recorder::SameState(const Tfm& a, const Tfm& b) {
  auto near = [](const eng::Vec3& p, const eng::Vec3& q) {
    eng::Vec3 d = p - q;
    return glm::dot(d, d) < 1e-10f;
  };
  return near(a.posf, b.posf) && near(a.scaf, b.scaf) && glm::dot(a.rotf, b.rotf) > 0.999999f &&
         a.par == b.par && a.act == b.act;
}

std::vector<Recorder::Tfm> Recorder::CompareStates12(const std::vector<Tfm>& la1,
                                                     const std::vector<Tfm>& la2) {
  std::vector<Tfm> out;
  for (const Tfm& n : la2) {
    const Tfm* old = nullptr;
    for (const Tfm& o : la1)
      if (o.name == n.name) {
        old = &o;
        break;
      }
    if (!old || (!SameState(*old, n) && !exceptionName(n.name))) out.push_back(n);
  }
  return out;
}

std::vector<Recorder::Tfm> Recorder::CompareStates34(const std::vector<Tfm>& la1,
                                                     const std::vector<Tfm>& la2) {
  std::vector<Tfm> out;
  for (const Tfm& o : la1) {
    bool found = false;
    for (const Tfm& n : la2)
      if (n.name == o.name) {
        found = true;
        break;
      }
    if (!found) {
      out.push_back(o);
      out.back().par = "del";
    }
  }
  return out;
}

// Gives the result of CompareStates12 followed by that of CompareStates34, with hash lookups in
// place of nested loops. Going from a and b to a moved a and a new c, it returns a, c, then b with
// par set to "del"; the other fields of b are its last known state.
std::vector<Recorder::Tfm> Recorder::CompareStatesH(const std::vector<Tfm>& la1,
                                                    const std::vector<Tfm>& la2) {
  std::vector<Tfm> out;
  auto old = indexByName(la1);
  for (const Tfm& n : la2) {
    auto it = old.find(n.name);
    if (it == old.end() || (!SameState(*it->second, n) && !exceptionName(n.name)))
      out.push_back(n);
  }
  std::unordered_set<std::string> now;
  now.reserve(la2.size());
  for (const Tfm& n : la2) now.insert(n.name);
  for (const Tfm& o : la1)
    if (!now.count(o.name)) {
      out.push_back(o);
      out.back().par = "del";
    }
  return out;
}

Recorder::Steps Recorder::ParseSteps(const std::string& text) {
  return eng::parseRecord<Steps>(text);
}

}  // namespace game
