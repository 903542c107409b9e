// Level 0: the island. A chest with a key, an oar that turns to show the shard viewer, a case
// and a spyglass that ends the level.
#include "camera/camera_controller.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/sound.hpp"
#include "levels/level_needs.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"

namespace game {

namespace {
void play(const char* clip) {
  if (Global::Sound) Global::Sound->Play(clip, false, false, 1.f);
}

// Everything the rules below look up by name.
const bool kNeeds = RegisterLevelNeeds(
    "Level0", {.level = {{"Pnt"},
                         {"veslo", NeedKind::Turnable, 2},
                         {"Pleer1", NeedKind::Trigger},
                         {"cbot", NeedKind::PointOfView},
                         {"ocase1", NeedKind::Draggable},
                         {"Dirs"},
                         {"Byashik", NeedKind::Draggable, 2},
                         {"ArrowQ"},
                         {"Key1", NeedKind::Pickable},
                         {"KeyHole1", NeedKind::Trigger},
                         {"Spyglass", NeedKind::Pickable},
                         {"Spy", NeedKind::Trigger},
                         {"shard1", NeedKind::Shard}},
               .points = {"pointIsland"},
               .effects = {"Spark"},
               .clips = {"boat", "arrowhint", "bottle", "kryshka"},
               .cutscenes = {"csIntro", "csEnd"},
               .sounds = {"metal", "unlock", "stinger1"}});
}  // namespace

class Level0 : public eng::ComponentT<Level0, LevelScript> {
 public:
  void Init() override {
    TasksFromArray({"sunduk", "setkey", "openkey", "spyglass"});
    if (eng::Node* pnt = BN("Pnt")) pnt->setActive(false);
    if (Global::Effects)
      if (eng::Node* spark = Global::Effects->findChild("Spark")) spark->setActive(false);
    SetTrigger("boat");
    SetTrigger("arrowhint");
    SetTrigger("bottle");
    SetAngleSnap(BN("veslo"), 0);
    if (eng::Node* p = BN("Pleer1")) p->setActive(false);
    if (eng::Node* c = BN("cbot")) c->setActive(false);
    Dslock("ocase1");
  }

  void First() override { Cutscene::Play("csIntro", false); }

  void ProcessTrigger(const std::string& name, float /*speed*/) override {
    int layer = name == "boat" ? 1 : name == "arrowhint" ? 2 : name == "bottle" ? 3 : 0;
    if (layer == 0 || !Global::Animator) return;
    Global::Animator->setLayer(name, layer);
    Global::Animator->play(name, layer);
  }

  void update() override {
    // The direction hints go once the player has looked around.
    if (Global::CC && Global::CC->moved)
      if (eng::Node* dirs = BN("Dirs"); dirs && !dirs->pendingDestroy()) world()->destroy(dirs);
  }

  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override {
    if (t2 && t2->name == "Pleer1") {
      co_await CP::StartCoroutine2(this, IPleerShow(t2, true));
      Dsunlock_d("ocase1");
    }
    if (t1 == t2) {
      if (t1 && t1->name == "veslo" && GetAngleSnap(t1) == 1) {
        play("metal");
        Lock("veslo");
        eng::Node* cbot = BN("cbot");
        if (cbot) cbot->setActive(true);
        co_await eng::waitSeconds(1);
        if (Global::CC && cbot) co_await CP::StartCoroutine2(Global::CC.get(), Global::CC->Fly(cbot));
        if (eng::Node* p = BN("Pleer1")) p->setActive(true);
        if (Global::CC) Global::CC->moved = false;
      }
    } else {
      if (t1 && t2 && t1->name == "Key1" && t2->name == "KeyHole1") {
        SetObjFromInv(t1, t2);
        if (auto* ds = t1->get<DragableSimple>()) {
          ds->dtype = DragableSimple::DType::isRotable;
          ds->snap = 1;
          ds->minAngle = 180;
          ds->maxAngle = 360;
          ds->Angle = 360;
          ds->rotAxis = 0;
          ds->startLocalRotation = t1->localRotation();
        }
        CompleteTask("setkey");
      } else if (t1 && t2 && t1->name == "Spyglass" && t2->name == "Spy") {
        SetObjFromInv(t1, t2);
        if (auto* ds = t1->get<DragableSimple>()) ds->dtype = DragableSimple::DType::isNone;
        ForceCompleteTask("spyglass");
        co_await eng::waitSeconds(2);
        play("stinger1");
        if (eng::Node* pnt = BN("Pnt")) pnt->setActive(true);
        if (Global::Effects)
          if (eng::Node* spark = Global::Effects->findChild("Spark")) spark->setActive(true);
        eng::Node* island = Global::Points ? Global::Points->findChild("pointIsland") : nullptr;
        if (Global::CC && island)
          co_await CP::StartCoroutine2(Global::CC.get(),
                                       Global::CC->Show(island, nullptr, 6, 0, false));
        Cutscene::Play("csEnd", false);
        co_await eng::waitWhile([] { return Cutscene::isPlaying; });
        EndLevel();
        co_return;
      } else {
        co_await eng::nextFrame();
        co_return;
      }
    }
    if (t1 && t1->name == "Byashik" && GetPos(t1) == 0) {
      Lock("Byashik");
      if (eng::Node* arrow = BN("ArrowQ")) world()->destroy(arrow);
      CompleteTask("sunduk");
    }
    if (t1 && t1->name == "Key1" && GetAngle(t1) == 180) {
      Lock(t1);
      if (Global::Animator) Global::Animator->play("kryshka");
      CompleteTask("openkey");
      play("unlock");
    }
    co_await eng::nextFrame();
  }
};

PAPER_REGISTER(Level0) { t.base("LevelScript"); }

}  // namespace game
