// Rebuilding a level from its snapshot.
#include <array>
#include <unordered_map>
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

// The first of each name in a list, so a snapshot of any size is matched in one pass.
template <class T>
class FirstByName {
 public:
  explicit FirstByName(const std::vector<T*>& items) {
    for (T* t : items) first_.emplace(nameOf(t), t);
  }
  T* find(const std::string& name) const {
    auto it = first_.find(name);
    return it == first_.end() ? nullptr : it->second;
  }

 private:
  static const std::string& nameOf(const eng::Node* n) { return n->name; }
  static const std::string& nameOf(const POV* p) { return p->node()->name; }
  std::unordered_map<std::string, T*> first_;
};

void setCollider(eng::Node& n, bool on) {
  if (auto* c = n.get<eng::Collider>()) c->setEnabled(on);
}

// The saved parent: "Rut" the level root's parent, "" none, else the first node of that name
// found depth-first under the level, the points of view, then the inventory. Names are indexed
// once per restore; copies made during it are added as they appear. A name held by more than
// one node is looked up in the trees as they stand, since nodes move while the snapshot is
// applied.
class SavedParents {
 public:
  SavedParents() {
    eng::Node* inv = Global::Inventory ? Global::Inventory->node() : nullptr;
    roots_ = {Global::Level.get(), Global::Points.get(), inv};
    for (eng::Node* root : roots_) add(root);
  }

  void add(eng::Node* subtree) {
    if (!subtree) return;
    subtree->visit([&](eng::Node& n) {
      auto [it, fresh] = byName_.try_emplace(n.name, Entry{&n, 0});
      ++it->second.count;
    });
  }

  eng::Node* find(const std::string& name) const {
    if (name == "Rut") return Global::Level ? Global::Level->parent() : nullptr;
    if (name.empty()) return nullptr;
    auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    if (it->second.count > 1) return search(name);
    eng::Node* n = it->second.node;
    for (eng::Node* root : roots_)
      if (root && (root == n || root->isAncestorOf(n))) return n;
    return nullptr;  // moved out from under every root
  }

 private:
  struct Entry {
    eng::Node* node;
    int count;
  };
  eng::Node* search(const std::string& name) const {
    for (eng::Node* root : roots_)
      if (eng::Node* p = Utils::FindChild(root, name)) return p;
    return nullptr;
  }
  std::array<eng::Node*, 3> roots_{};
  std::unordered_map<std::string, Entry> byName_;
};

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

  FirstByName<eng::Node> byName(nodes);
  SavedParents parents;
  for (const Obj& o : data.level) {
    eng::Node* n = byName.find(o.name);
    if (!n) {
      // A copy made at run time: its template is its name without the trailing digits.
      std::string base = Utils::ClearNums(o.name);
      n = scene_nodes::copyFromTemplate(*w, o.name, base, byName.find(base));
      if (!n) {
        skipped.push_back(o.name);
        continue;
      }
      parents.add(n);
    }
    if (n->parent() && contains(n->parent()->name, "slot")) Utils::SetLayerAll(n, "Default");
    eng::Node* parent = parents.find(o.parent);
    if (parent == n || (parent && n->isAncestorOf(parent))) {
      skipped.push_back(o.name);  // a parent inside its own subtree: keep the node where it is
    } else {
      n->setParent(parent, true);
      if (contains(o.parent, "slot")) Utils::SetLayerAll(n, "UI");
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
  FirstByName<POV> pointByName(points);
  for (const Pnt& p : data.points) {
    POV* pov = pointByName.find(p.name);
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
  FirstByName<POV> povByName(povs);
  POV* target = povByName.find(data.camtar);
  CameraController* cc = Global::CC.get();
  if (cc) {
    cc->history.clear();
    for (const std::string& name : data.camhis)
      if (POV* p = povByName.find(name)) cc->history.emplace_back(p->node());
  }
  for (POV* p : povs) p->was = false;
  if (cc) {
    cc->Reset();
    if (target) CP::StartCoroutine2(cc, cc->Fly(target->node()));
  }
  for (const std::string& name : data.povwas)
    if (POV* p = povByName.find(name)) p->was = true;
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
