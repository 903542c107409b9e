#include "state/level_saver.hpp"

#include <algorithm>
#include <exception>

#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "state/recorder.hpp"
#include "state/scene_nodes.hpp"
#include "util/utils.hpp"

namespace game {

namespace {
bool colliderOn(const eng::Node& n) {
  auto* c = n.get<eng::Collider>();
  return c && c->enabled();
}
}  // namespace

LevelSaver::AllData LevelSaver::Capture() const {
  AllData d;
  d.version = version;
  for (eng::Node* n : scene_nodes::levelAndInventoryItems()) {
    Obj o;
    o.name = n->name;
    o.parent = n->parent() ? n->parent()->name : "";
    o.rot = n->localRotation();
    o.pos = n->localPosition();
    o.scale = n->localScale();
    o.act = n->activeSelf();
    o.col = colliderOn(*n);
    o.ds = {};  // zero values for a node that has no draggable
    if (auto* ds = n->get<DragableSimple>()) {
      ds->CopyToDS(o.ds);
      // A snapshot holds resting poses: an object held or still snapping is kept at the snap
      // it is going to, never half-way.
      DragableSimple::Rest rest = ds->RestingPose();
      o.pos = rest.localPosition;
      o.rot = rest.localRotation;
      o.ds.Angle = rest.Angle;
    }
    d.level.push_back(std::move(o));
  }
  for (POV* p : scene_nodes::povsUnder(Global::Points.get()))
    d.points.push_back({p->node()->name, p->node()->activeSelf(), colliderOn(*p->node())});
  if (Global::Process) {
    d.triggers = Global::Process->Triggers;
    d.tasks = Global::Process->Tasks;
  }
  if (CameraController* cc = Global::CC.get()) {
    d.camtar = cc->target ? cc->target->name : "";
    // Oldest first, without the newest entry: the restoring flight pushes that one again.
    for (const eng::Ref<eng::Node>& h : cc->history) d.camhis.push_back(h ? h->name : "");
    if (!d.camhis.empty()) d.camhis.pop_back();
  }
  for (eng::Node* root : {Global::Level.get(), Global::Points.get()})
    for (POV* p : scene_nodes::povsUnder(root))
      if (p->was) d.povwas.push_back(p->node()->name);
  if (Global::Camera) d.camrot = Global::Camera->node()->rotation();
  return d;
}

bool LevelSaver::Save(const std::string& path) {
  // During a hint the level on show is the replay's copy, not the player's.
  if (level::Replaying()) {
    eng::logWarn("save: no level snapshot during a hint; the last one stays");
    return false;
  }
  try {
    Utils::SaveJSON(Capture(), path);
    return true;
  } catch (const std::exception& e) {
    eng::logError("save: the level snapshot '" + path + "' was not written: " + e.what());
    return false;
  }
}

std::string LevelSaver::Read(const std::string& path, int32_t version, AllData& data, bool& found) {
  found = false;
  try {
    std::optional<std::string> text = Utils::LoadString(path);
    if (!text) return "";
    found = true;
    data = eng::parseRecord<AllData>(*text);
  } catch (const std::exception& e) {
    found = true;
    return e.what();
  }
  if (data.version != version)
    return "it is of version " + std::to_string(data.version) + ", not " + std::to_string(version);
  return "";
}

bool LevelSaver::Load(const std::string& path) {
  AllData data;
  bool found = false;
  std::string problem = Read(path, version, data, found);
  if (!found) return false;
  if (problem.empty()) {
    try {
      problem = Unusable(data);
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  if (problem.empty()) {
    try {
      Restore(data);
    } catch (const std::exception& e) {
      // Too late to start fresh; the level plays on with what was restored.
      eng::logError("save: restoring the level snapshot '" + path + "' stopped part way: " +
                    e.what());
    }
    return true;
  }
  // Keep the file for inspection; the level starts fresh and the next save writes a new one.
  std::string where = "left in place";
  if (auto file = eng::safeJoin(eng::dataDir(), path + ".json")) {
    try {
      where = "kept as " + eng::keepAside(*file);
    } catch (const std::exception& e) {
      where = std::string("could not be moved aside: ") + e.what();
    }
  }
  eng::logError("save: the level snapshot '" + path + "' is not usable (" + problem +
                "); the level starts fresh; the file " + where);
  return false;
}

void LevelSaver::Init() {
  if (eng::World* w = world()) Load(w->sceneName());
}

PAPER_REGISTER(LevelSaver) { t.field("version", &LevelSaver::version); }

}  // namespace game
