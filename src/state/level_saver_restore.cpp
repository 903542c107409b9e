// Rebuilding a level from its snapshot.
#include <unordered_set>

#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/world.hpp"
#include "objects/inventory.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "state/level_saver.hpp"
#include "state/scene_nodes.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

eng::Node* firstNamed(const std::vector<eng::Node*>& nodes, const std::string& name) {
  for (eng::Node* n : nodes)
    if (n->name == name) return n;
  return nullptr;
}

POV* firstPov(const std::vector<POV*>& povs, const std::string& name) {
  for (POV* p : povs)
    if (p->node()->name == name) return p;
  return nullptr;
}

void setCollider(eng::Node& n, bool on) {
  if (auto* c = n.get<eng::Collider>()) c->setEnabled(on);
}

// The saved parent: "Rut" the level root's parent, "" none, else a node found by name.
eng::Node* savedParent(const std::string& name) {
  if (name == "Rut") return Global::Level ? Global::Level->parent() : nullptr;
  if (name.empty()) return nullptr;
  eng::Node* inv = Global::Inventory ? Global::Inventory->node() : nullptr;
  for (eng::Node* root : {Global::Level.get(), Global::Points.get(), inv})
    if (eng::Node* p = Utils::FindChild(root, name)) return p;
  return nullptr;
}

}  // namespace

void LevelSaver::Restore(const AllData& data) {
  eng::World* w = world();
  if (!w) return;
  std::vector<eng::Node*> nodes = scene_nodes::levelAndInventoryItems();
  std::vector<std::string> skipped;

  // Nodes the snapshot does not know were destroyed before it was taken. The destruction is
  // deferred, so they can still serve as sources for copies below.
  std::unordered_set<std::string> saved;
  for (const Obj& o : data.level) saved.insert(o.name);
  for (eng::Node* n : nodes)
    if (!saved.count(n->name)) w->destroy(n);

  for (const Obj& o : data.level) {
    eng::Node* n = firstNamed(nodes, o.name);
    if (!n) {
      // A copy made at run time: its template is its name without the trailing digits.
      std::string base = Utils::ClearNums(o.name);
      n = scene_nodes::copyFromTemplate(*w, o.name, base, firstNamed(nodes, base));
      if (!n) {
        skipped.push_back(o.name);
        continue;
      }
    }
    if (n->parent() && contains(n->parent()->name, "slot")) scene_nodes::setLayer(n, "Default");
    eng::Node* parent = savedParent(o.parent);
    if (parent == n || (parent && n->isAncestorOf(parent))) {
      skipped.push_back(o.name);  // a parent inside its own subtree: keep the node where it is
    } else {
      n->setParent(parent, true);
      if (contains(o.parent, "slot")) scene_nodes::setLayer(n, "UI");
    }
    n->setLocalPosition(o.pos);
    n->setLocalRotation(o.rot);
    n->setLocalScale(o.scale);
    n->setActive(o.act);
    setCollider(*n, o.col);
    if (auto* d = n->get<DragableSimple>()) {
      d->CopyFromDS(o.ds);
      if (d->dtype == DragableSimple::DType::isDragable && d->sPointsD.empty())
        d->SnapPosition(1, false);
      if (d->dtype == DragableSimple::DType::isRotable && d->sPointsR.empty()) {
        d->SnapRotation(0, false);
        d->SnapRotation(1, false);
      }
    }
  }

  std::vector<POV*> points = scene_nodes::povsUnder(Global::Points.get());
  for (const Pnt& p : data.points) {
    POV* pov = firstPov(points, p.name);
    if (!pov) {
      skipped.push_back(p.name);
      continue;
    }
    pov->node()->setActive(p.act);
    setCollider(*pov->node(), p.col);
  }

  if (Process* pr = Global::Process.get()) {
    pr->Triggers = data.triggers;
    pr->ProcessTriggers(0);
    pr->Tasks = data.tasks;
  }

  std::vector<POV*> povs = scene_nodes::povsUnder(Global::Level.get());
  povs.insert(povs.end(), points.begin(), points.end());
  POV* target = firstPov(povs, data.camtar);
  CameraController* cc = Global::CC.get();
  if (cc) {
    cc->history.clear();
    for (const std::string& name : data.camhis)
      if (POV* p = firstPov(povs, name)) cc->history.emplace_back(p->node());
  }
  for (POV* p : povs) p->was = false;
  if (cc) {
    cc->Reset();
    if (target) CP::StartCoroutine2(cc, cc->Fly(target->node()));
  }
  for (const std::string& name : data.povwas)
    if (POV* p = firstPov(povs, name)) p->was = true;
  if (Global::Camera) Global::Camera->node()->setRotation(data.camrot);

  if (!skipped.empty()) {
    std::string list;
    for (size_t i = 0; i < skipped.size() && i < 5; ++i) list += (i ? ", " : "") + skipped[i];
    eng::logWarn("save: the snapshot names " + std::to_string(skipped.size()) +
                    " node(s) the level cannot restore, skipped: " + list +
                    (skipped.size() > 5 ? ", ..." : ""));
  }
}

}  // namespace game
