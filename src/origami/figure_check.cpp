// The content check of origami figures: the naming the fold rules and the match test rely on, a
// figure file entry for every piece, the board and the reference holder, and the match test's
// samples seen against a copy of the level with every reference figure built, so a sample that
// would see nothing, or a figure that already matches, is found before anyone plays it.
#include <algorithm>
#include <set>

#include "engine/content.hpp"
#include "engine/content_errors.hpp"
#include "engine/json_record.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "origami/fold_hinge.hpp"
#include "origami/origami.hpp"
#include "origami/origami_samples.hpp"
#include "origami/registered.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

using eng::Node;

// rfind with start 0 can match only at the front, so a long name is not searched through.
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool hasMesh(const Node& n) {
  auto* mf = n.get<eng::MeshFilter>();
  return mf && mf->mesh;
}

// A piece without an oparent is no root either, since null never equals its node; checkFigures
// reports that case by itself.
bool isRoot(const Origami& o) { return o.oparent.get() == o.node(); }

// Faults go to c.errors and checking carries on, so one run reports as much as it can. level must
// be set before figure or samples is called: without it each figure lacks its holder and no
// samples are cast.
struct FigureChecker {
  const eng::SceneCheck& c;
  Node* level = nullptr;

  void fault(const std::string& figure, const std::string& message) const {
    c.errors.add(c.file, 0, "origami figure '" + figure + "': " + message);
  }

  // The figure file's entries, or nothing (with the fault said) when there is no usable file.
  std::optional<Origami::Shapes> shapes(const std::string& root) const {
    const std::string file = c.scene + "/" + root + ".shape.json";
    std::optional<std::string> text = c.library.text(file);
    if (!text) {
      fault(root, "has no figure file " + c.library.shown(file) +
                      " (papershards --make-shapes --scene " + c.scene + " makes it)");
      return std::nullopt;
    }
    // A malformed file becomes a fault of this figure, so the remaining figures are still checked.
    // A file that parses but lists no pieces counts as no file.
    try {
      Origami::Shapes s = eng::parseRecord<Origami::Shapes>(*text);
      if (s.shapes.empty()) fault(root, c.library.shown(file) + " holds no pieces");
      return s.shapes.empty() ? std::nullopt : std::optional(s);
    } catch (const eng::RecordError& e) {
      fault(root, c.library.shown(file) + " is not a figure file: " + e.what());
      return std::nullopt;
    }
  }

  // Names, pieces, board, holder and file; true when the figure can be built for the samples.
  bool figure(Origami& root, std::optional<Origami::Shapes>& file) const {
    Node* r = root.node();
    const std::string name = r->name;
    // ok falls only for what building and sampling the reference need. Wrong names or missing
    // piece colliders are reported but leave it true, so such a figure still reaches the samples.
    bool ok = true;
    // The prefix is 13 characters long, so "origamiFigure12" leaves "12" to be read as the number.
    // The prefix test comes first because substr throws on a name shorter than 13.
    if (!startsWith(name, "origamiFigure") || Utils::GetNums(name.substr(13)) <= 0)
      fault(name, "a root's name is \"origamiFigure\" followed by its number");
    if (!r->get<eng::Collider>()) fault(name, "the root needs a collider of its own");
    if (!hasMesh(*r)) {
      fault(name, "the root needs a mesh (the match samples are spaced by its depth)");
      ok = false;
    }
    Node* board = r->parent();
    if (!board || board->name.find("Board") == std::string::npos || !hasMesh(*board) ||
        !board->get<eng::Collider>()) {
      fault(name, "the root's parent is its board: named with \"Board\", with a mesh and a collider");
      ok = false;
    }
    Node* holder = level ? Utils::FindChild(level, "Reference_" + name) : nullptr;
    if (!holder || !hasMesh(*holder) || !holder->get<eng::Collider>()) {
      fault(name, "needs a reference holder 'Reference_" + name + "' under 'Level' with a mesh and " +
                      "a collider");
      ok = false;
    }

    std::vector<Origami*> pieces;
    for (Origami* o : r->getAllInChildren<Origami>(true))
      if (o != &root) pieces.push_back(o);
    std::set<std::string> names;
    for (Origami* o : pieces) {
      const std::string& p = o->node()->name;
      if (o->oparent.get() != r)
        fault(name, "the piece '" + p + "' names another root as its figure (oparent)");
      if (!startsWith(p, "origami.")) fault(name, "the piece '" + p + "' must be named \"origami.\"...");
      // insert refuses a name already in the set, so three pieces of one name give two faults.
      if (!names.insert(p).second) fault(name, "two pieces are named '" + p + "'");
      if (!o->node()->get<eng::Collider>()) fault(name, "the piece '" + p + "' needs a collider");
      if (!hasMesh(*o->node())) fault(name, "the piece '" + p + "' needs a mesh (its sheet)");
      if (!o->node()->get<FoldHinge>()) {
        fault(name, "the piece '" + p + "' needs a turnable draggable");
      } else {
        // Without these the piece turns like any dial: no fold rules, or the wrong hinge.
        eng::Json kind = RegisteredField(*o->node(), "DragableSimple", "dtype");
        eng::Json axis = RegisteredField(*o->node(), "DragableSimple", "rotAxis");
        eng::Json paper = RegisteredField(*o->node(), "DragableSimple", "isOrigami");
        if (kind != "isRotable" || axis != 2 || paper != true)
          fault(name, "the piece '" + p + "' needs a draggable of kind isRotable with rotAxis 2 " +
                          "(its hinge) and isOrigami set");
      }
    }
    // The pairs are tried in both orders because containment has a direction: "origami.A" is part
    // of "origami.A1" but not the reverse. Equal names contain each other and are reported here as
    // well.
    for (Origami* a : pieces)
      for (Origami* b : pieces)
        if (a != b && b->node()->name.find(a->node()->name) != std::string::npos)
          fault(name, "the piece name '" + a->node()->name + "' is part of '" + b->node()->name +
                          "': the match test would take one for the other");

    // The file is handed out through the parameter even when a piece has no entry, so the caller
    // must look at the result as well as at file.
    file = shapes(name);
    if (!file) return false;
    // The root needs no entry, as ShowShape places it itself. A piece without one would keep its
    // starting pose in the reference figure, so the samples would test a wrong target. Entries
    // that fit no piece are not reported.
    for (Origami* o : pieces) {
      const std::string& p = o->node()->name;
      bool found = std::any_of(file->shapes.begin(), file->shapes.end(),
                               [&](const Origami::Shape& s) { return s.name == p; });
      if (!found) fault(name, "its figure file has no entry for the piece '" + p + "'");
      ok = ok && found;
    }
    return ok;
  }

  // The match samples against a copy of the level that holds only what the rays can see.
  void samples(const std::vector<std::pair<std::string, Origami::Shapes>>& figures) const {
    if (figures.empty() || !level) return;
    // The world is a local one, so the reference figures built here and the stripped components
    // never touch the level being checked.
    eng::World w;
    w.setSceneName(c.scene);
    std::unique_ptr<Node> copy = level->cloneTree();
    copy->visit([](Node& n) {
      // The components are collected first and removed after the loop, because removing one while
      // walking the node's component list would upset the iteration.
      std::vector<eng::Component*> drop;
      // Colliders are what the rays hit, mesh filters give the bounds and sample depth, and
      // Origami is needed to call ShowShape. The casts keep derived collider types too.
      for (auto& comp : n.components())
        if (!dynamic_cast<eng::Collider*>(comp.get()) && !dynamic_cast<eng::MeshFilter*>(comp.get()) &&
            !dynamic_cast<Origami*>(comp.get()))
          drop.push_back(comp.get());
      for (eng::Component* d : drop) n.removeComponentNow(d);
    });
    Node* probe = w.adopt(std::move(copy));
    eng::Ref<Node> saved = Global::Level;
    // ShowShape looks for the reference holder under Global::Level, so the copy stands in for the
    // level until the loop is done and the saved one is put back.
    Global::Level = probe;
    for (const auto& [name, file] : figures) {
      Node* r = probe->findChild(name);
      Origami* o = r ? r->get<Origami>() : nullptr;
      if (!o) continue;
      // GetShape is not run on the copy, so the target and its flag are set by hand; ShowShape
      // returns at once while hasShapes is false.
      o->shapes = file;
      o->hasShapes = true;
      o->ShowShape();
      // ShowShape leaves oshape null when it could not build the figure, and then there is nothing
      // to cast against.
      if (!o->oshape) continue;
      int refMiss = 0, realMiss = 0, agree = 0;
      for (const eng::Vec3& q : MatchSamples(SampleHalfDepth(*o->oshape))) {
        eng::RaycastHit h1, h2;
        // Both rays use the same sample point q, one placed by the reference figure and one by the
        // real root, so each pair compares corresponding spots.
        bool a = eng::physics::raycast(w, SampleRay(*o->oshape, q), h1, 4.f);
        bool b = eng::physics::raycast(w, SampleRay(*r, q), h2, 4.f);
        refMiss += !a;
        realMiss += !b;
        // A sample agrees only when both rays hit, and the && order keeps the names from being
        // read off an empty hit. With 3 misses on the reference side agree is at most 97, so the
        // figure cannot also be reported as already matching.
        agree += a && b && SampleAgrees(h1.node()->name, h2.node()->name);
      }
      if (realMiss)
        fault(name, std::to_string(realMiss) + " of the 100 match samples see nothing on the figure's " +
                        "side: its board must lie under the whole sample grid");
      if (refMiss)
        fault(name, std::to_string(refMiss) + " of the 100 match samples see nothing on the reference " +
                        "figure: its holder must lie under the whole sample grid");
      if (agree == 100) fault(name, "already matches its target as it starts");
    }
    Global::Level = saved;
  }
};

void checkFigures(const eng::SceneCheck& c) {
  FigureChecker k{c};
  // The level is found in a pass of its own, since a figure may stand under a root listed before
  // "Level" and its check needs the level. If several roots have that name, the last one is used.
  for (Node* r : c.roots)
    if (r->name == "Level") k.level = r;
  std::vector<std::pair<std::string, Origami::Shapes>> buildable;
  for (Node* r : c.roots)
    for (Origami* o : r->getAllInChildren<Origami>(true)) {
      // A piece that names a root is skipped here: the pass over that root checks the pieces below
      // it.
      if (!isRoot(*o)) {
        if (!o->oparent) k.fault(o->node()->name, "a piece needs its figure's root as its oparent");
        continue;
      }
      std::optional<Origami::Shapes> file;
      if (k.figure(*o, file) && file) buildable.emplace_back(o->node()->name, *file);
    }
  // Sampling waits until every figure has been checked, so one copy of the level serves them all.
  k.samples(buildable);
}

// The lambda runs while static objects are initialised and registers the check then; the bool is
// only there to give it something to initialise.
const bool kRegistered = [] {
  eng::registerSceneCheck("origami figures", checkFigures);
  return true;
}();

}  // namespace

}  // namespace game
