// The level snapshot: a full round trip through the start-up, and damaged or hostile files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/ui.hpp"
#include "runtime/cp.hpp"
#include "state_fixture.hpp"
#include "temp_dir.hpp"

using namespace statelevel;

namespace statelevel {
PAPER_REGISTER(StateLevel) { t.base("LevelScript"); }

void addNumberDisplay(Node* n, const std::string& text) {
  n->tag = "texter";
  n->add<Text>()->text = text;
}
}  // namespace statelevel

namespace {

// The name does double duty: it is the level that gets started and the stem of its snapshot's file
// name. The log checks further down spell it out as "StateLevel' is not usable", so a change here
// has to be made there too.
const char* kScene = "StateLevel";

// The tests read and write the raw file through this path, so it has to match where a save under
// kScene puts its file.
std::string snapshotPath() { return eng::dataDir() + "/" + kScene + ".json"; }

// Returns bare file names, so callers put the data directory in front again. Directory order is
// unspecified; the tests therefore look at the first element only after they have checked that
// there is exactly one.
std::vector<std::string> keptAside() {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(eng::dataDir())) {
    std::string n = e.path().filename();
    // A search for the last match that may begin no later than position 0 is a prefix test. The
    // live "StateLevel.json" fails it, and so does a name that merely contains the text further
    // on.
    if (n.rfind(std::string(kScene) + ".json.bad-", 0) == 0) out.push_back(n);
  }
  return out;
}

// Removes the live snapshot and the files put aside. Tests expect exactly one kept file per
// damaged snapshot, so a leftover from an earlier case would make the count 2. The names are
// collected in full before the first removal, so the directory does not change while it is being
// walked.
void clearSnapshots() {
  Utils::DeleteSaved(kScene);
  for (auto& n : keptAside()) std::filesystem::remove(eng::dataDir() + "/" + n);
}

// q and -q are the same rotation, hence the absolute value. For unit quaternions the dot product
// is the cosine of half the angle between them, so 0.99999 lets through a difference of about half
// a degree. Quaternions of another length would make the limit meaningless.
bool same(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 0.99999f; }

// A hand-made snapshot of the fixture level that passes its checks: its tasks, the camera's
// rotation, and entries (added with `add`) at rest, shown and of unit rotation.
struct HandMade {
  LevelSaver::AllData d;
  HandMade() {
    d.version = 1;
    d.tasks = {{"t1", false}, {"t2", false}, {"t3", false}};
    d.triggers = {"FirstLaunch"};
    d.camrot = identityQuat();
  }
  // The returned reference points into the vector, so it is good only until the next add, which
  // may move the entries. Entries keep the order in which they were added, and the tests rely on
  // that.
  LevelSaver::Obj& add(const std::string& name, const std::string& parent) {
    LevelSaver::Obj o;
    o.name = name;
    o.parent = parent;
    o.rot = identityQuat();
    o.pos = Vec3(0);
    o.scale = Vec3(1);
    o.act = true;
    o.ds = {};  // locked, which fits any object
    d.level.push_back(o);
    return d.level.back();
  }
  // The level start looks for the file, so this has to run before startLevel and after the last
  // edit of d.
  void save() const { Utils::SaveJSON(d, kScene); }
};

}  // namespace

// Play a little, leave through a save, come back: every kind of saved state is back, the
// level's opening does not run again, and the trigger replay runs at speed 0.
TEST(Snapshot, RoundTripThroughTheStartUp) {
  clearSnapshots();
  StateWorld sw;
  ASSERT_TRUE(sw.startLevel(kScene));
  ASSERT_EQ(StateLevel::firsts, 1);
  Process* p = Global::Process.get();
  p->CompleteTask("t1");
  sw.ticks(3);
  p->SetTrigger("opened");
  p->SetTriggerInt2("count", 3);
  // This is a copy, because the second start brings a new process and the old list cannot be
  // relied on by then.
  const auto triggers = p->Triggers;

  Node* door = sw.at("Door");
  auto* dd = door->get<DragableSimple>();
  dd->Angle = 90;
  // Setting Angle changes only the number; Rotate brings the node's rotation in line with it. The
  // snapshot holds both, and both are compared after the load.
  dd->Rotate();
  dd->press = true;
  Node* slider = sw.at("Slider");
  slider->setLocalPosition({1, 0, 0});
  Node* key = sw.at("Key");
  key->setParent(Global::Inventory->node()->findChild("slot2"), false);
  key->layer = 5;
  key->setLocalScale({0.5f, 0.5f, 0.5f});
  Node* box = sw.at("Box");
  box->setActive(false);
  box->get<Collider>()->setEnabled(false);
  // 1e-7 has no exact binary form and would become 0 if printed with six decimals, so it shows
  // whether floats are written with enough digits to read back bit for bit.
  box->setLocalPosition({0.25f, -1.5f, 1e-7f});
  sw.w.destroy(sw.at("Lamp"));
  Node* gear = sw.w.instantiate(*Global::Container->Get("Gear"), sw.level());
  // The template's name followed by a number is the form that lets the load find "Gear" again and
  // make the copy anew; the started level has no such node of its own.
  gear->name = "Gear7";
  gear->setLocalPosition({3, 2, 1});
  Node* p3 = Global::Points->findChild("point3");
  p3->setActive(false);
  Global::Points->findChild("pointStart")->get<POV>()->was = true;
  sw.at("povA")->get<POV>()->was = true;
  CP::StartCoroutine2(Global::CC.get(), Global::CC->Fly(Global::Points->findChild("point2")));
  sw.ticks(6);
  ASSERT_EQ(Global::CC->target.get(), Global::Points->findChild("point2"));
  Global::Points->findChild("point2")->get<POV>()->was = true;  // as its tap does
  // The camera is turned only after the flight has reached point2, so the flight cannot overwrite
  // it. The saved rotation is then the camera's own and not the point's, and the load has to bring
  // it back after its own flight.
  Quat camrot = eulerToQuat({10, 200, 0});
  Global::Camera->node()->setRotation(camrot);
  sw.ticks(1);

  ASSERT_TRUE(Global::LevelSaver->Save(kScene));
  auto text = eng::readFile(snapshotPath());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find('\n'), std::string::npos) << "compact";
  // From here the checks pin the text itself: key order, no spaces, 0 written as 0.0. A renamed or
  // moved field would still survive a round trip through the same code, but it would make older
  // files unreadable or different, and it fails here.
  EXPECT_EQ(text->rfind(R"({"version":1,"level":[{"name":"Level","parent":"","rot":{"x":0.0,)", 0),
            0u)
      << text->substr(0, 120);
  EXPECT_NE(text->find(R"("points":[{"name":"pointStart","act":true,"col":true},)"),
            std::string::npos);
  EXPECT_NE(text->find(R"("lhleft":0,"lhcurrent":0,"camtar":"point2","camrot":{)"),
            std::string::npos);
  // camhis leaves out point2, the current target, which camtar holds; the flight made on load adds
  // it. The order of povwas is not the order of setting: pointStart was marked before povA, yet
  // povA is listed first.
  EXPECT_NE(text->find(R"("camhis":["pointStart"],"povwas":["povA","pointStart","point2"]})"),
            std::string::npos);
  EXPECT_NE(text->find(R"("tasks":[{"key":"t1","value":true},{"key":"t2","value":false})"),
            std::string::npos);
  EXPECT_NE(text->find(R"("ds":{"dtype":2,"startLocalPosition":)"), std::string::npos);

  // The first start may have left replays here; without the clear, front() below could be one of
  // those and not the one made by the restore.
  StateLevel::replays.clear();
  ASSERT_TRUE(sw.startLevel(kScene));
  sw.ticks(1);
  // The count carries over from the first start in this world, so a second opening would make it
  // 2.
  EXPECT_EQ(StateLevel::firsts, 1) << "the opening runs once per play-through";
  // The second start builds the level anew, so each pointer used below is looked up again first;
  // those taken before it belong to the old level.
  p = Global::Process.get();
  EXPECT_EQ(p->Triggers, triggers);
  ASSERT_EQ(p->Tasks.size(), 3u);
  EXPECT_TRUE(p->Tasks[0].value);
  EXPECT_FALSE(p->Tasks[1].value);
  ASSERT_FALSE(StateLevel::replays.empty());
  EXPECT_EQ(StateLevel::replays.front().speed, 0.f);
  EXPECT_EQ(StateLevel::replays.front().triggers, triggers);

  door = sw.at("Door");
  dd = door->get<DragableSimple>();
  EXPECT_EQ(dd->Angle, 90.f);
  EXPECT_TRUE(dd->press);
  EXPECT_TRUE(same(door->localRotation(), eulerToQuat({0, 90, 0})));
  EXPECT_EQ(sw.at("Slider")->localPosition(), Vec3(1, 0, 0));
  box = sw.at("Box");
  EXPECT_FALSE(box->activeSelf());
  EXPECT_FALSE(box->get<Collider>()->enabled());
  EXPECT_EQ(box->localPosition(), Vec3(0.25f, -1.5f, 1e-7f)) << "floats read back exactly";
  EXPECT_EQ(Utils::FindChild(Global::Recorder->lcopy.get(), "Box")->localPosition(), Vec3(0))
      << "the hint copy was taken before the restore";
  EXPECT_EQ(sw.at("Lamp"), nullptr) << "destroyed before the save, destroyed on load";
  key = Utils::FindChild(Global::Inventory->node(), "Key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->parent()->name, "slot2");
  EXPECT_EQ(key->layer, 5) << "an item in a slot is on the UI layer";
  EXPECT_EQ(key->localScale(), Vec3(0.5f));
  EXPECT_EQ(sw.at("Key"), nullptr) << "an item in the inventory is no longer under the level";
  ASSERT_NE(key->findChild("Bow"), nullptr) << "an item keeps what it carries";
  EXPECT_EQ(key->findChild("Bow")->localPosition(), Vec3(0, 0.5f, 0));
  gear = sw.at("Gear7");
  ASSERT_NE(gear, nullptr) << "a numbered copy is made again from its template";
  EXPECT_EQ(gear->localPosition(), Vec3(3, 2, 1));
  EXPECT_NE(gear->get<DragableSimple>(), nullptr);
  EXPECT_NE(gear->findChild("Tooth"), nullptr);
  EXPECT_FALSE(Global::Points->findChild("point3")->activeSelf());

  CameraController* cc = Global::CC.get();
  EXPECT_EQ(cc->target.get(), Global::Points->findChild("point2"));
  ASSERT_EQ(cc->history.size(), 2u);
  EXPECT_EQ(cc->history[0]->name, "pointStart");
  EXPECT_EQ(cc->history[1]->name, "point2") << "the restoring flight puts the target on top";
  EXPECT_EQ(Global::Camera->node()->position(), Global::Points->findChild("point2")->position());
  EXPECT_TRUE(same(Global::Camera->node()->rotation(), camrot));
  std::vector<std::string> was;
  for (POV* v : sw.w.findAll<POV>(true))
    if (v->was) was.push_back(v->node()->name);
  // Sorting takes the order of findAll out of the comparison. "point2" comes before "pointStart"
  // because digits sort before capital letters.
  std::sort(was.begin(), was.end());
  EXPECT_EQ(was, (std::vector<std::string>{"point2", "pointStart", "povA"}));

  // An item taken back into the level leaves the UI layer.
  Global::LevelSaver->Save(kScene);
  // Only the key's parent is edited in the file, so layer 0 below has to follow from the new
  // parent. This load runs on the live level without a start in between, which is why the key
  // pointer found above is still the one to check.
  auto data = eng::parseRecord<LevelSaver::AllData>(*eng::readFile(snapshotPath()));
  for (auto& o : data.level)
    if (o.name == "Key") o.parent = "Level";
  Utils::SaveJSON(data, kScene);
  ASSERT_TRUE(Global::LevelSaver->Load(kScene));
  EXPECT_EQ(key->parent(), sw.level());
  EXPECT_EQ(key->layer, 0);
  clearSnapshots();
}

// A pause while an object is held or still snapping keeps it where it comes to rest, never
// half-way; the live objects are not moved by the save.
TEST(Snapshot, HeldOrSnappingObjectsAreSavedAtTheSnapTheyAreGoingTo) {
  clearSnapshots();
  StateWorld sw;
  ASSERT_TRUE(sw.startLevel(kScene));
  Node* slider = sw.at("Slider");
  Node* door = sw.at("Door");
  auto* ds = slider->get<DragableSimple>();
  auto* dd = door->get<DragableSimple>();
  struct Case {
    const char* what;
    bool held;
    float tm;
    float x, angle;  // where they are
    float savedX, savedAngle;
  };
  // Slider positions snap to whole numbers and door angles to multiples of 90. Held at 1.4 and 130
  // would give 1 and 90, as the released row does. Pressed again at 1.6 and 150, the objects save
  // as 2 and 180: the hold counts, and the older snap target of 90 is ignored. The idle row saves
  // 0.7 and 70 unchanged, because nothing is on its way anywhere.
  const Case cases[] = {
      {"held", true, 10, 0.7f, 70, 1, 90},
      {"snapping", false, 0.5f, 0.85f, 80, 1, 90},
      {"released, the snap not begun", false, 0, 1.4f, 130, 1, 90},
      {"pressed again during a snap", true, 0.5f, 1.6f, 150, 2, 180},
      {"idle", false, 10, 0.7f, 70, 0.7f, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // drag and tm together select the state: a held object goes by drag whatever tm says, tm 0 or
    // 0.5 means a snap is due or under way, and 10 is past its end.
    ds->drag = dd->drag = c.held;
    ds->tm = dd->tm = c.tm;
    slider->setLocalPosition({c.x, 0, 0});
    dd->Angle = c.angle;
    dd->Rotate();
    dd->starta = 50;
    dd->snapangle = 90;  // the target the snap took at its first step
    // Capture builds the snapshot in memory, and no tick runs between setting the state and this
    // call, so the objects are seen exactly as the row describes them.
    LevelSaver::AllData d = Global::LevelSaver->Capture();
    // Gives a copy of the entry. The name has to be one that Capture lists, since the search
    // result is used directly.
    auto saved = [&](const char* name) {
      return *std::find_if(d.level.begin(), d.level.end(),
                           [&](const LevelSaver::Obj& o) { return o.name == name; });
    };
    EXPECT_NEAR(saved("Slider").pos.x, c.savedX, 1e-5f);
    EXPECT_NEAR(saved("Door").ds.Angle, c.savedAngle, 1e-3f);
    EXPECT_TRUE(same(saved("Door").rot, eulerToQuat({0, c.savedAngle, 0})));
    // Compared exactly, because Capture may work out the resting place but must leave the live
    // objects untouched; a player who comes back from the pause is still holding them.
    EXPECT_EQ(slider->localPosition().x, c.x);
    EXPECT_EQ(dd->Angle, c.angle);
  }
  clearSnapshots();
}

// A file that cannot be a snapshot of this level: the level starts fresh, the file is kept
// aside under a new name, and one line says so.
TEST(Snapshot, UnusableFilesAreKeptAsideAndTheLevelStartsFresh) {
  // Only the first half of this text is used. The object's closing brace is at the very end, so
  // any shorter piece is incomplete JSON wherever the cut falls.
  const std::string valid = [] {
    LevelSaver::AllData d;
    d.version = 1;
    d.level.push_back({});
    d.level.back().name = "Level";
    d.triggers = {"FirstLaunch", "opened"};
    return eng::toJsonText(d);
  }();
  struct Case {
    const char* what;
    std::string text;
  };
  // The rows fail at different stages: the truncated, garbage and empty texts are not JSON, "yes"
  // stands where act needs a boolean, and the remaining two parse but carry version 2 or a level
  // list without its root.
  const Case cases[] = {
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"another version", R"({"version":2,"level":[{"name":"Level"}],"triggers":["FirstLaunch"]})"},
      {"not JSON", "\x01garbage"},
      {"empty", ""},
      {"wrong type", R"({"version":1,"level":[{"name":"Level","act":"yes"}]})"},
      {"no level root", R"({"version":1,"level":[],"triggers":["FirstLaunch"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearSnapshots();
    TempDir unused;
    eng::writeFileAtomic(snapshotPath(), c.text);
    // Capturing starts before the level does, since the line about the unusable file is written
    // during startLevel.
    LogCapture log;
    StateWorld sw;
    ASSERT_TRUE(sw.startLevel(kScene)) << "the level starts";
    EXPECT_EQ(StateLevel::firsts, 1) << "fresh: the opening runs";
    EXPECT_EQ(Global::Process->Triggers, std::vector<std::string>{"FirstLaunch"});
    EXPECT_NE(sw.at("Box"), nullptr);
    // The file has to leave its old place, or the next start would meet it again.
    EXPECT_FALSE(eng::isRegularFile(snapshotPath()));
    auto kept = keptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(eng::readFile(eng::dataDir() + "/" + kept[0]), c.text) << "kept as it was";
    int lines = 0;
    for (auto& l : log.lines) lines += l.find("StateLevel' is not usable") != std::string::npos;
    EXPECT_EQ(lines, 1);
  }
  clearSnapshots();
}

// Names in a snapshot that would climb out of the resources load nothing: no template outside
// them is asked for, and a snapshot naming what the level cannot make is not used.
TEST(Snapshot, CraftedTemplateNamesLoadNothing) {
  clearSnapshots();
  HandMade h;
  // "Level" comes first as the root, with no parent, and "Box" is a node the level really has. The
  // others need a template: two climb with "..", one is an absolute path, one uses backslashes,
  // and "ghost3" is a harmless name with no template behind it. Those ending in a digit also go
  // through the numbered-copy route.
  for (const char* name : {"Level", "Box", "../../x", "../../x5", "/etc/passwd1", "Gear\\..\\y2",
                           "ghost3"})
    h.add(name, std::string(name) == "Level" ? "" : "Level");
  // Index 1 is Box, the second name added. Its entry is fine in itself, so a restore that applied
  // entries one by one until it met a bad name would leave Box at x = 5.
  h.d.level[1].pos = {5, 0, 0};
  h.save();

  StateWorld sw;
  LogCapture log;
  ASSERT_TRUE(sw.startLevel(kScene));
  for (const std::string& path : sw.requested) {
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
    // A double slash is what joining "Prefabs/" with a name such as "/etc/passwd" would give.
    EXPECT_NE(path.rfind("Prefabs//", 0), 0u) << path;
  }
  for (const char* name : {"../../x", "../../x5", "/etc/passwd1", "ghost3"})
    EXPECT_EQ(sw.w.find(name), nullptr) << name;
  EXPECT_TRUE(log.contains("which the level cannot make"));
  EXPECT_EQ(sw.at("Box")->localPosition(), Vec3(0)) << "nothing of it is applied";
  EXPECT_EQ(StateLevel::firsts, 1) << "the level starts fresh";
  EXPECT_EQ(keptAside().size(), 1u);
  clearSnapshots();
}

namespace {
// The snapshot the fixture level writes after a little play, as an editable document.
eng::RecordJson playedSnapshot() {
  clearSnapshots();
  StateWorld sw;
  // EXPECT is used because gtest's ASSERT macros return without a value, which a function
  // returning a document cannot do.
  EXPECT_TRUE(sw.startLevel(kScene));
  Global::Process->CompleteTask("t1");
  sw.ticks(3);
  Global::Process->SetTrigger("opened");
  sw.at("Slider")->setLocalPosition({1, 0, 0});
  sw.w.instantiate(*Global::Container->Get("Gear"), sw.level())->name = "Gear7";
  sw.ticks(1);
  EXPECT_TRUE(Global::LevelSaver->Save(kScene));
  eng::RecordJson j = eng::RecordJson::parse(*eng::readFile(snapshotPath()));
  // The files are removed once the document is in memory, so the caller starts from an empty place
  // and writes its own variants.
  clearSnapshots();
  return j;
}

// The reference leads into the document, so edits through it change the snapshot. A missing name
// throws, because an edit that hit nothing would leave the snapshot undamaged and the case would
// test nothing.
eng::RecordJson& entry(eng::RecordJson& snap, const std::string& name) {
  for (auto& o : snap["level"])
    if (o["name"] == name) return o;
  throw std::runtime_error("no entry " + name);
}
}  // namespace

// Damage that still parses: the snapshot is checked against the level before anything of it is
// applied, so the level never starts broken, and the damage is never written back.
TEST(Snapshot, DamagedSnapshotsThatParseAreRefusedBeforeAnythingIsApplied) {
  const eng::RecordJson base = playedSnapshot();
  // Each case makes the file's text from the played snapshot.
  using Text = std::function<std::string(eng::RecordJson)>;
  using Edit = std::function<void(eng::RecordJson&)>;
  // The document is taken by value, so each edit works on its own copy and base stays intact for
  // the next case.
  auto edit = [](Edit e) -> Text {
    return [e](eng::RecordJson j) {
      e(j);
      return j.dump();
    };
  };
  struct Case {
    const char* what;
    Text text;
  };
  // The first row is the control and must stay first, as the loop recognises it by address: it
  // shows that the refusals come from the edits. JSON has no NaN, so null takes its place. 1e300
  // is a valid double but overflows a float to infinity, whereas 1e30 fits a float and needs a
  // range check. The NUL row gives its length, 8, because a plain C string would end at the
  // leading NUL.
  const Case cases[] = {
      {"none: the played snapshot restores", edit([](eng::RecordJson&) {})},
      {"a null in the camera's rotation", edit([](eng::RecordJson& j) { j["camrot"]["x"] = nullptr; })},
      {"1e300 in the camera's rotation", edit([](eng::RecordJson& j) { j["camrot"]["w"] = 1e300; })},
      {"a rotation of length 2", edit([](eng::RecordJson& j) {
         // All four numbers are finite and present, so only a check of the length can refuse this.
         entry(j, "Box")["rot"] = {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 2}};
       })},
      {"a missing scale", edit([](eng::RecordJson& j) { entry(j, "Box").erase("scale"); })},
      {"a missing rotation", edit([](eng::RecordJson& j) { entry(j, "Box").erase("rot"); })},
      {"a scale without z", edit([](eng::RecordJson& j) { entry(j, "Box")["scale"].erase("z"); })},
      {"a position far out", edit([](eng::RecordJson& j) { entry(j, "Box")["pos"]["x"] = 1e30; })},
      {"a turnable saved as pickable",
       edit([](eng::RecordJson& j) { entry(j, "Door")["ds"]["dtype"] = 4; })},
      {"no such kind", edit([](eng::RecordJson& j) { entry(j, "Door")["ds"]["dtype"] = 99; })},
      {"a draggable without its state",
       edit([](eng::RecordJson& j) { entry(j, "Slider").erase("ds"); })},
      {"a slider of 100000000 snaps",
       edit([](eng::RecordJson& j) { entry(j, "Slider")["ds"]["snap"] = 100000000; })},
      {"no such axis", edit([](eng::RecordJson& j) { entry(j, "Door")["ds"]["rotAxis"] = 3; })},
      {"a NaN angle", edit([](eng::RecordJson& j) { entry(j, "Door")["ds"]["Angle"] = nullptr; })},
      {"a renamed task", edit([](eng::RecordJson& j) { j["tasks"][1]["key"] = "t2x"; })},
      {"an emptied task list", edit([](eng::RecordJson& j) { j["tasks"] = eng::RecordJson::array(); })},
      {"a long trigger",
       edit([](eng::RecordJson& j) { j["triggers"].push_back(std::string(4096, 'a')); })},
      {"a node the level cannot make",
       edit([](eng::RecordJson& j) { entry(j, "Box")["name"] = "Ghost"; })},
      {"a parent the level lacks",
       edit([](eng::RecordJson& j) { entry(j, "Box")["parent"] = "Nowhere"; })},
      {"a point the level lacks", edit([](eng::RecordJson& j) { j["points"][0]["name"] = "point9"; })},
      {"a camera target the level lacks", edit([](eng::RecordJson& j) { j["camtar"] = "far away"; })},
      {"a NUL and more after the text",
       [](eng::RecordJson j) { return j.dump() + std::string("\0{\"x\":1}", 8); }},
      {"10,000 nested arrays under the first key", [](eng::RecordJson j) {
         // Ten thousand open brackets would cost a recursive parser as many nested calls, enough
         // to threaten the stack.
         std::string deep = std::string(10000, '[') + std::string(10000, ']');
         // substr(1) drops the opening brace of the dump, so the result reads
         // {"version":[[...]],"version":1,... with the key twice. The deep value comes first and
         // has to be dealt with before the good one is seen.
         return "{\"version\":" + deep + "," + j.dump().substr(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearSnapshots();
    const std::string text = c.text(base);
    eng::writeFileAtomic(snapshotPath(), text);
    LogCapture log;
    StateWorld sw;
    ASSERT_TRUE(sw.startLevel(kScene)) << "the level starts";
    sw.ticks(2);
    Process* p = Global::Process.get();
    // The control row expects the opposite of the others: no opening, the task done, the slider at
    // 1 and no file put aside. It leaves the loop body here, before the checks for a refused file.
    if (&c == &cases[0]) {
      EXPECT_EQ(StateLevel::firsts, 0);
      EXPECT_TRUE(p->Tasks[0].value) << "restored";
      EXPECT_EQ(sw.at("Slider")->localPosition(), Vec3(1, 0, 0));
      EXPECT_TRUE(keptAside().empty());
      continue;
    }
    EXPECT_EQ(StateLevel::firsts, 1) << "fresh: the opening runs";
    EXPECT_EQ(p->Triggers, std::vector<std::string>{"FirstLaunch"});
    ASSERT_EQ(p->Tasks.size(), 3u);
    EXPECT_FALSE(p->Tasks[0].value);
    // The played snapshot has the slider at 1 and a Gear7, so either of them showing up here would
    // mean part of the file was applied before the refusal.
    EXPECT_EQ(sw.at("Slider")->localPosition(), Vec3(0)) << "nothing of it is applied";
    EXPECT_EQ(sw.at("Gear7"), nullptr);
    auto kept = keptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(eng::readFile(eng::dataDir() + "/" + kept[0]), text) << "kept as it was";
    int lines = 0;
    for (auto& l : log.lines) lines += l.find("StateLevel' is not usable") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // The fresh level plays and saves a sound snapshot.
    p->CompleteTask("t1");
    sw.ticks(3);
    ASSERT_TRUE(Global::LevelSaver->Save(kScene));
    // A second world starts from the file just saved. The process is read through Global again,
    // since p belongs to the first world.
    StateWorld again;
    ASSERT_TRUE(again.startLevel(kScene));
    EXPECT_TRUE(Global::Process->Tasks[0].value);
    // Still one kept file: the damaged one. A second would mean the new save had been refused as
    // well.
    EXPECT_EQ(keptAside().size(), 1u);
  }
  clearSnapshots();
}

// A snapshot that is not a regular file: a FIFO would block the level start for ever, a link to
// /dev/zero would be read until memory runs out, and an oversized file is not read either.
TEST(Snapshot, OnlyARegularFileOfSaneSizeIsRead) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(snapshotPath().c_str(), 0600), 0); }},
      {"a link to /dev/zero", [] { ASSERT_EQ(::symlink("/dev/zero", snapshotPath().c_str()), 0); }},
      {"a 64 MB trigger",
       [] {
         std::string text = R"({"version":1,"level":[{"name":"Level"}],"triggers":[")";
         // 64 shifted left by 20 is 67,108,864 characters. The text around them is well-formed
         // JSON, so a parser alone would have no reason to stop.
         text.append(size_t(64) << 20, 't');
         text += "\"]}";
         eng::writeFileAtomic(snapshotPath(), text);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path has to be free first, as mkfifo and symlink fail when something already exists
    // there.
    clearSnapshots();
    c.make();
    LogCapture log;
    StateWorld sw;
    ASSERT_TRUE(sw.startLevel(kScene));
    EXPECT_EQ(StateLevel::firsts, 1);
    // The kept entry is only counted, not read back as in the other tests: opening the FIFO would
    // block, and the link to /dev/zero has no end.
    EXPECT_EQ(keptAside().size(), 1u);
    EXPECT_TRUE(log.contains("StateLevel' is not usable"));
  }
  clearSnapshots();
}

// Parents are found by name among nodes that move while the snapshot is applied: a copy made
// earlier in the same restore can be a parent, and of two nodes of one name the first in the
// level's order wins, wherever each came from.
TEST(Snapshot, SavedParentsIncludeCopiesMadeOnTheWay) {
  clearSnapshots();
  HandMade h;
  // Gear8 is listed, and so made, before Gear7, but Gear7 goes under Box, which stands earlier in
  // the level. Each copy brings its own Tooth, so Slider's parent is ambiguous by name: the order
  // of making would pick Gear8's, the order of the level picks Gear7's. Door needs Gear8 itself, a
  // node that exists only once this restore has made it.
  const std::pair<const char*, const char*> nodes[] = {
      {"Level", ""}, {"Box", "Level"}, {"Gear8", "Level"}, {"Gear7", "Box"},
      {"Slider", "Tooth"}, {"Door", "Gear8"},
  };
  for (auto [name, parent] : nodes) h.add(name, parent);
  h.save();

  StateWorld sw;
  ASSERT_TRUE(sw.startLevel(kScene));
  Node* gear7 = sw.at("Gear7");
  Node* gear8 = sw.at("Gear8");
  Node* door = sw.w.find("Door");
  Node* slider = sw.w.find("Slider");
  ASSERT_TRUE(gear7 && gear8 && door && slider);
  EXPECT_EQ(gear7->parent(), sw.at("Box"));
  EXPECT_EQ(door->parent(), gear8);
  EXPECT_EQ(slider->parent(), gear7->findChild("Tooth"))
      << "Box, and the copy under it, come before the later copy at the level's end";
  clearSnapshots();
}
