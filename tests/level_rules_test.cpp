// The rule table of level scripts: which rules an interaction reaches, in what order, with the
// waits inside the steps, and how a rule ends the routine or skips ahead.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/world.hpp"
#include "levels/level_rules.hpp"
#include "levels/level_script.hpp"
#include "runtime/cp.hpp"

using namespace eng;
using namespace game;

namespace {

// A level script whose interactions go straight to the table below. Its rules only write notes
// stamped with the frame number, so a test can compare both order and timing.
struct RulesProbe : ComponentT<RulesProbe, LevelScript> {
  std::vector<std::string> log;
  int frame() const { return static_cast<int>(world()->frame()); }
  void note(const std::string& what) { log.push_back(what + " f" + std::to_string(frame())); }
  Routine InteractionLevel(Node* t1, Node* t2) override;
  static const Rules<RulesProbe> kRules;
};

// The hit is taken by value so that it lives in the coroutine across the wait; the probe is a
// reference and must outlive the routine.
Routine slowDoor(RulesProbe& s, Hit h) {
  s.note("door opens cp" + std::to_string(CP::Count()));
  co_await waitSeconds(0.5);
  h.t1->name = "DoorOpen";  // what the next rule looks at is read after the wait
  s.note("door open");
}

// Rules are tried from top to bottom, and a condition left out matches anything. Without `then`,
// the run goes on to the next rule. The order matters: the catch-all for item use must follow the
// lock rule, and "last" must follow "lever", which skips to it.
const Rules<RulesProbe> RulesProbe::kRules{{
    {.name = "viewer", .t2 = Is({"Pleer1", "Pleer2"}), .act = [](RulesProbe& s, const Hit& h) {
       s.note("viewer " + std::to_string(h.n2()));
     }},
    {.name = "door", .on = On::Self, .t1 = Is("Door"), .steps = slowDoor},
    {.name = "door seen open",
     .on = On::Self,
     .t1 = StartsWith("DoorO"),
     .act = [](RulesProbe& s, const Hit&) { s.note("seen open"); }},
    {.name = "lever",
     .on = On::Self,
     .t1 = Contains("ever"),
     .holds = [](RulesProbe&, const Hit& h) { return h.n1() == 2; },
     .act = [](RulesProbe& s, const Hit&) { s.note("lever 2"); },
     .then = Then::Skip("last")},
    {.name = "key on a lock with its number",
     .on = On::Use,
     .t1 = StartsWith("Key"),
     .t2 = StartsWith("Lock"),
     .holds = [](RulesProbe&, const Hit& h) { return h.n1() == h.n2(); },
     .act = [](RulesProbe& s, const Hit&) { s.note("unlocked"); },
     .then = Then::Stop()},
    {.name = "nothing else to use",
     .on = On::Use,
     .act = [](RulesProbe& s, const Hit&) { s.note("no use"); },
     .then = Then::Done()},
    {.name = "skipped over", .act = [](RulesProbe& s, const Hit&) { s.note("between"); }},
    {.name = "last", .act = [](RulesProbe& s, const Hit&) { s.note("last"); }},
}};

Routine RulesProbe::InteractionLevel(Node* t1, Node* t2) { return kRules.Run(*this, t1, t2); }

struct RulesWorld {
  World w;
  RulesProbe* probe = nullptr;
  RulesWorld() {
    // With a step of 0.25 s, the door's wait of 0.5 s takes exactly two frames.
    w.fixedDeltaTime = 0.25;
    probe = w.adopt(Node::create("Cam"))->add<RulesProbe>();
    w.tick(0);
  }
  Node* node(const std::string& name) { return w.adopt(Node::create(name)); }
  // Runs one interaction to its end; the log, and the frame its tracked routine ended in.
  int run(Node* t1, Node* t2) {
    // Drops the notes of an earlier run, so one world can serve several interactions.
    probe->log.clear();
    probe->startRoutine(probe->Interaction(t1, t2));
    // Allows 20 ticks, or 5 s; a routine still tracked after that gives -1.
    for (int i = 0; i < 20; ++i) {
      w.tick(0);
      if (CP::CheckCoroutines()) return probe->frame();
    }
    return -1;
  }
};

}  // namespace

TEST(LevelRules, RulesRunInOrderAndALaterRuleSeesWhatAnEarlierOneDidAfterItsWait) {
  RulesWorld rw;
  Node* door = rw.node("Door");
  int start = rw.probe->frame();
  int end = rw.run(door, door);
  auto at = [&](int f) { return " f" + std::to_string(start + f); };
  // The door opens in frame 1 and its wait ends in frame 3. The remaining rules have no waits, so
  // they all run in frame 3, and "seen open" matches because the name is DoorOpen by then.
  EXPECT_EQ(rw.probe->log, (std::vector<std::string>{"door opens cp1" + at(1), "door open" + at(3),
                                                     "seen open" + at(3), "between" + at(3),
                                                     "last" + at(3)}))
      << "at the end of the reporting frame, one tracked routine; the steps wait inside it";
  EXPECT_EQ(end, start + 4) << "one frame after the last rule";
}

TEST(LevelRules, MatchesByNameKindOfInteractionAndState) {
  struct Case {
    const char* t1;
    const char* t2;
    std::vector<std::string> want;
  };
  // For Lever1 the number is 1, not 2, so the lever rule is passed over together with its skip,
  // and "between" runs. For Key3 on Pleer2 the viewer rule lets the run go on, and the catch-all
  // then ends it before "between".
  for (const Case& c : {
           Case{"Key3", "Pleer2", {"viewer 2", "no use"}},  // t2 alone decides; then the item rules
           Case{"Key3", "Lock3", {"unlocked"}},             // numbers agree: Stop, nothing after
           Case{"Key3", "Lock4", {"no use"}},               // they differ: the catch-all
           Case{"Lever2", "Lever2", {"lever 2", "last"}},   // skips the rule between
           Case{"Lever1", "Lever1", {"between", "last"}},   // state does not hold
           Case{"Pleer1", "Pleer1", {"viewer 1", "between", "last"}},
       }) {
    // A new world for each case keeps nodes and notes from one case out of the next.
    RulesWorld rw;
    Node* a = rw.node(c.t1);
    // Equal names must give one and the same node, so that the interaction counts as On::Self
    // rather than On::Use.
    Node* b = std::string(c.t1) == c.t2 ? a : rw.node(c.t2);
    rw.run(a, b);
    std::vector<std::string> got;
    // Cuts the frame stamp, since only the order counts here: "viewer 2 f2" becomes "viewer 2".
    for (auto& l : rw.probe->log) got.push_back(l.substr(0, l.rfind(" f")));
    EXPECT_EQ(got, c.want) << c.t1 << " on " << c.t2;
  }
}

TEST(LevelRules, StopEndsAtOnceAndDoneAfterOneFrame) {
  RulesWorld rw;
  int start = rw.probe->frame();
  // 1 equals 1, so the lock rule matches and its Stop ends the routine in the first frame.
  EXPECT_EQ(rw.run(rw.node("Key1"), rw.node("Lock1")), start + 1) << "ends in the frame it ran";
  // The first run moved the frame counter on, so the base is read again.
  start = rw.probe->frame();
  // 1 differs from 2, so the catch-all runs, and its Done holds the routine for one more frame.
  EXPECT_EQ(rw.run(rw.node("Key1"), rw.node("Lock2")), start + 2) << "waits one frame first";
}

TEST(LevelRules, AFaultyTableIsRefusedNamingTheRule) {
  using R = Rule<RulesProbe>;
  // Building the table is the whole test, because the constructor checks the rules and throws.
  auto build = [](std::initializer_list<R> rules) { Rules<RulesProbe> t(rules); };
  try {
    // "a" stands before "b", and a skip may only go forward.
    build({{.name = "a"}, {.name = "b", .then = Then::Skip("a")}});
    FAIL() << "a skip backwards";
  } catch (const std::invalid_argument& e) {
    // The message has to name both the faulty rule and its target.
    EXPECT_NE(std::string(e.what()).find("'b' skips to 'a'"), std::string::npos) << e.what();
  }
  // A skip needs a target that is in the table.
  EXPECT_THROW(build({{.name = "a", .then = Then::Skip("nowhere")}}), std::invalid_argument);
  // Two rules may not share a name, as a name is what a skip refers to.
  EXPECT_THROW(build({{.name = "a"}, {.name = "a"}}), std::invalid_argument);
}
