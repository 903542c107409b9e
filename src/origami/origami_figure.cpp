// A figure's set-up: its target from the figure file, the reference figure built from it, the
// close-up point and the board obstacle, the reset, and the fold arrows.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "origami/fold_hinge.hpp"
#include "origami/origami.hpp"
#include "origami/paper_edges.hpp"
#include "origami/registered.hpp"
#include "runtime/container.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

// Removes each occurrence, searching from the front again after every cut: "origamiFigure3"
// without "origami" is "Figure3". The part must not be empty, since an empty one is found at 0
// forever.
std::string without(std::string s, const std::string& part) {
  for (size_t at; (at = s.find(part)) != std::string::npos;) s.erase(at, part.size());
  return s;
}

// A node under `parent` with that name, made when there is none: a second set-up (the
// recorder's rebuild) poses the same point and board again instead of doubling them.
eng::Node* childNamed(eng::Node& parent, const std::string& name) {
  // A child already marked for destruction is passed over, as what is set up on it would vanish
  // with it.
  for (const auto& c : parent.children())
    if (c->name == name && !c->pendingDestroy()) return c.get();
  return parent.createChild(name);
}

eng::BoxCollider& boxOn(eng::Node& n) {
  auto* b = n.get<eng::BoxCollider>();
  return b ? *b : *n.add<eng::BoxCollider>();
}

}  // namespace

bool Origami::IsDecoration(const std::string& name) {
  return name == "backTri" || name == "frontTri" || name == "POV";
}

bool Origami::IsRoot() const { return oparent && oparent.get() == node(); }

Origami* Origami::Root() const { return oparent ? oparent->get<Origami>() : nullptr; }

// The search starts at the figure's root, so any piece gives the same list, with the root itself
// in it; callers that want only the flaps must skip it.
std::vector<Origami*> Origami::Pieces() const {
  if (!oparent) return {};
  return oparent->getAllInChildren<Origami>();
}

FoldHinge* Origami::Hinge() const { return node() ? node()->get<FoldHinge>() : nullptr; }

// For "origamiFigure1" these are "PointFigure1" and "BoardFigure1". GenBounds uses the entries by
// index, the point first and the obstacle second, so the order matters.
std::vector<std::string> Origami::NamesMadeAtStart(const std::string& rootName) {
  std::string suffix = without(rootName, "origami");
  return {"Point" + suffix, "Board" + suffix};
}

std::string Origami::Suffix() const {
  return oparent ? without(oparent->name, "origami") : std::string();
}

std::string Origami::ShapeResource() const {
  eng::World* w = world();
  std::string scene = w ? w->sceneName() : std::string();
  return scene + "/" + (oparent ? oparent->name : node()->name) + ".shape";
}

void Origami::Init(eng::World& w) {
  (void)w;
  if (!Global::Level) return;
  for (Origami* o : Global::Level->getAllInChildren<Origami>()) {
    if (!o->IsRoot()) continue;
    // The edges go on before GetShape because ShowShape clones these nodes, so the reference
    // figure is built from pieces that already have them.
    for (Origami* piece : o->Pieces()) AddPaperEdges(*piece->node());
    o->GetShape();
    o->GenBounds();
  }
}

void Origami::GetShape() {
  if (!IsRoot()) return;
  const std::string res = ShapeResource();
  // The old target is cleared before reading, so any failure below leaves the figure without a
  // target instead of with a stale one.
  hasShapes = false;
  shapes = {};
  std::optional<std::string> text;
  try {
    text = eng::loadResourceText(res);
  } catch (const eng::ResourceError& e) {
    eng::logError("content: the figure file '" + res + "' cannot be read: " + e.what());
  }
  if (text) {
    try {
      shapes = eng::parseRecord<Shapes>(*text);
      hasShapes = !shapes.shapes.empty();
    } catch (const eng::RecordError& e) {
      eng::logError("content: the figure file '" + res + "' is not a figure: " + e.what());
      shapes = {};
    }
  }
  if (hasShapes) {
    ShowShape();
  } else if (eng::World* w = world(); w && oshape) {
    // No target now: a reference figure from before would still let the figure match.
    w->destroyNow(oshape.get());
    oshape = nullptr;
  }
}

void Origami::ShowShape() {
  if (!IsRoot() || !hasShapes) return;
  eng::World* w = world();
  if (!w) return;
  // The previous reference is destroyed at once, so that two of them never stand on the holder
  // together. If the holder turns out to be missing, the figure is left with none.
  if (oshape) w->destroyNow(oshape.get());
  oshape = nullptr;

  eng::Node* holder = Utils::FindChild(Global::Level.get(), "Reference_" + node()->name);
  if (!holder) {
    eng::logError("content: the figure '" + node()->name + "' has no reference holder 'Reference_" +
                  node()->name + "'");
    return;
  }

  std::unique_ptr<eng::Node> copy = node()->cloneTree();
  // The copy is for looking at only: no folding, no turning, no points of view.
  std::vector<eng::Node*> pieces;
  // Nodes to remove are only noted during the visit, since taking them out would change the tree
  // being walked. Returning from the callback skips just that node, so pieces below it can still
  // be collected and are weeded out afterwards.
  std::vector<eng::Node*> doomed;
  copy->visit([&](eng::Node& n) {
    if (IsDecoration(n.name) || HasRegistered(n, "POV")) {
      doomed.push_back(&n);
      return;
    }
    // Every name gets ".shape", not only the pieces': names under the level stay unique, and
    // a reference name still contains the name of what it copies.
    n.name += ".shape";
    // Without its Origami the copy is not found as another figure when the level is searched for
    // them.
    if (Origami* o = n.get<Origami>()) {
      n.removeComponentNow(o);
      pieces.push_back(&n);
    }
    for (auto* c : n.getAll<eng::Component>())
      if (dynamic_cast<FoldHinge*>(c)) n.removeComponentNow(c);
  });
  // The outermost doomed nodes go, with what is below them, before the copy joins the world.
  std::vector<eng::Node*> drop;
  for (eng::Node* n : doomed) {
    if (n == copy.get()) continue;
    // A piece inside a removed branch would be a dangling pointer in the pose loop below.
    std::erase_if(pieces, [n](eng::Node* p) { return p == n || n->isAncestorOf(p); });
    // When a doomed node lies below another one already in drop, destroying the upper one takes it
    // along, and a second destroyNow would get a node that is gone.
    if (std::find_if(drop.begin(), drop.end(), [n](eng::Node* d) { return d->isAncestorOf(n); }) !=
        drop.end())
      continue;
    drop.push_back(n);
  }
  for (eng::Node* n : drop) w->destroyNow(n);
  // Index 0 is the copied root, which is placed on the holder further down; the others get their
  // target poses relative to their parents. A piece without an entry is logged and keeps the pose
  // it had when cloned.
  for (size_t i = 1; i < pieces.size(); ++i) {
    eng::Node* p = pieces[i];
    const Shape* found = nullptr;
    for (const Shape& s : shapes.shapes)
      if (s.name + ".shape" == p->name) {
        found = &s;
        break;
      }
    if (!found) {
      eng::logError("content: the figure file '" + ShapeResource() + "' has no entry for '" +
                    without(p->name, ".shape") + "'");
      continue;
    }
    p->setLocalRotation(found->rot);
    p->setLocalPosition(found->pos);
  }

  eng::Node* s = w->adopt(std::move(copy), holder);
  // The bounds are taken before the scale is set, which is why the centre is multiplied by it
  // below: a centre of (0.2, 0.01, 0.4) becomes (0.1, 0.05, 0.2).
  eng::Bounds box = Utils::GetAllBounds(*s);
  // Width and depth are halved while height grows fivefold, so layers 0.001 apart end up 0.005
  // apart in the holder's space.
  const eng::Vec3 scale(0.5f, 5.f, 0.5f);
  s->setLocalPosition(eng::Vec3(0.f));
  s->setLocalScale(scale);
  s->setLocalEulerAngles({180, 0, 90});
  // The figure moves 0.01 in world units against the holder's right axis first; the next line then
  // works in local space to bring the centre of its bounds to the holder.
  s->setPosition(s->position() - holder->right() * 0.01f);
  s->setLocalPosition(s->localPosition() - node()->localRotation() * (box.center() * scale));
  s->name = node()->name + ".shape";
  oshape = s;
}

void Origami::GenBounds() {
  if (!IsRoot()) return;
  eng::Node* board = node()->parent();
  eng::Node* holder = Utils::FindChild(Global::Level.get(), "Reference_" + node()->name);
  if (!board || !holder) {
    eng::logError("content: the figure '" + node()->name + "' needs a board (its parent) and a " +
                  "reference holder 'Reference_" + node()->name + "'");
    return;
  }
  eng::Bounds b = Utils::GetBounds(*board);
  b.encapsulate(eng::Vec3(0.f));
  eng::Bounds r = Utils::GetBounds(*holder);
  const eng::Vec3 root = node()->localPosition();

  const std::vector<std::string> made = NamesMadeAtStart(node()->name);
  eng::Node* point = childNamed(*board, made[0]);
  eng::Vec3 size(0.05f, b.size().y, b.size().z + r.size().z);
  // The box reaches past the board by the holder's depth on the low z side. A board from -1 to 1
  // and a holder 1 deep give centre -0.5 and size 3, so it spans -2 to 1.
  point->setLocalPosition({root.x, b.center().y, b.center().z - r.size().z / 2});
  point->setLocalRotation(eng::identityQuat());
  eng::BoxCollider& pc = boxOn(*point);
  pc.size = size;
  pc.center = eng::Vec3(0.f);
  pc.shapeChanged();
  // On a second set-up the point is reused and already has its POV, so no second one is added.
  if (!HasRegistered(*point, "POV"))
    AddRegistered(*point, "POV", {{"orbit", true}, {"tarlook", {-1, 0, 0}}});

  eng::Node* obstacle = childNamed(*board, made[1]);
  // With a width of 0.05 and this offset, the box spans x from 0.005 to 0.055 beyond the root, so
  // it begins just off the root's own plane.
  obstacle->setLocalPosition({root.x + 0.03f, r.center().y, r.center().z});
  obstacle->setLocalRotation(eng::identityQuat());
  eng::BoxCollider& bc = boxOn(*obstacle);
  bc.size = {0.05f, r.size().y, r.size().z};
  bc.center = eng::Vec3(0.f);
  bc.shapeChanged();
}

void Origami::ResetAll() {
  if (!IsRoot()) return;
  for (Origami* o : Pieces()) {
    if (o == this) continue;
    eng::Node* n = o->node();
    eng::Vec3 p = n->localPosition();
    // Folding may have lifted the piece, so its height goes back to 0 along with its angle; x and
    // z are kept because they place it against its parent. A piece without a hinge only has its
    // height reset.
    n->setLocalPosition({p.x, 0.f, p.z});
    if (FoldHinge* h = o->Hinge()) h->SetFoldAngle(0);
  }
}

void Origami::ShowLine() {
  eng::Node* n = node();
  // Both arrows are made together, so finding the first is enough to know they are there, and a
  // repeated call adds none.
  for (const auto& c : n->children())
    if (c->name == "Arrow1") return;
  const eng::Node* arrow = Global::Container ? Global::Container->Get("Arrow") : nullptr;
  eng::World* w = world();
  if (!arrow || !w) {
    eng::logError("content: the template 'Prefabs/Arrow' is missing");
    return;
  }
  auto* mf = n->get<eng::MeshFilter>();
  // The arrows are sized from half the mesh depth: a depth of 0.4 gives a scale of 0.2 and an
  // offset of -0.1 along x. Without a mesh they are created with no size.
  float a = mf && mf->mesh ? mf->mesh->bounds.size().z / 2 : 0.f;
  const char* names[] = {"Arrow1", "Arrow2"};
  // One arrow lies just above the sheet and one just below, each off by half the default ostep, so
  // they do not coincide with the paper.
  const float lift[] = {0.0005f, -0.0005f};
  for (int i = 0; i < 2; ++i) {
    eng::Node* c = w->instantiate(*arrow, n);
    c->name = names[i];
    c->setLocalPosition({-a / 2, lift[i], 0});
    c->setLocalEulerAngles({90, -90, 0});
    c->setLocalScale({a, a, 1});
  }
}

void Origami::HideLine() {
  eng::World* w = world();
  if (!w) return;
  for (const char* name : {"Arrow1", "Arrow2"})
    for (const auto& c : node()->children())
      if (c->name == name) {
        w->destroy(c.get());
        // Leaves the child loop right after the destroy, so the list is not walked further once it
        // may have changed.
        break;
      }
}

Origami::Shapes Origami::GenShape() const {
  Shapes out;
  for (Origami* o : Pieces()) {
    const eng::Node* n = o->node();
    FoldHinge* h = o->Hinge();
    float angle = h ? Utils::Truncate(h->FoldAngle(), 0) : 0.f;
    // Poses are stored relative to the parent, the same space in which ShowShape sets them on the
    // reference pieces.
    out.shapes.emplace_back(n->name, n->localPosition(), n->localRotation(), angle);
  }
  return out;
}

PAPER_REGISTER(Origami) {
  // The target is not among the registered fields: GetShape fills it from the figure file.
  t.field("oparent", &Origami::oparent).field("oshape", &Origami::oshape).field("ostep", &Origami::ostep);
}

}  // namespace game
