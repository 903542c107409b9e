#pragma once
// The shape of a level script's reaction to an interaction: an ordered table of rules, one entry
// per rule of the level. Each says which interactions it looks at, what t1 and t2 must be named,
// the state that must hold when the table reaches it, and the steps it runs. The table runs as
// the level's one tracked interaction routine: a rule's steps may wait, and the rules after it
// are tested once they are done, so one interaction can pass several rules. After the last rule
// the routine waits one frame and ends.
//
//   const Rules<Level4> kRules{
//       {.name = "viewer", .t2 = Is({"Pleer1", "Pleer2"}), .steps = viewer},
//       {.name = "slider", .on = On::Self, .t1 = StartsWith("fslider"),
//        .holds = [](Level4& s, const Hit& h) { return s.GetPos(h.t1) == 0; },
//        .act = [](Level4& s, const Hit& h) { s.Lock(h.t1); }},
//       {.name = "nothing to use", .on = On::Use, .then = Then::Done()},
//   };
//   eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override {
//     return kRules.Run(*this, t1, t2);
//   }
//
// Steps and tests are plain functions or lambdas without captures: whatever a rule needs lives
// in the script, the scene, tasks and triggers, never in the table. The table takes one pair of
// braces: with two, older clang also tries the rules as the fields of a single rule and fails.
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/node.hpp"
#include "engine/routine.hpp"

namespace game {

// Which interactions a rule looks at. Self: an object pressed, tapped or come to rest (t1 is
// t2). Use: the item t1 used on t2.
enum class On { Any, Self, Use };

// What a name must be: any of `texts` exactly, as its beginning, or somewhere in it. An empty
// match takes any node, and no node at all.
struct NameMatch {
  enum class How { Any, Is, StartsWith, Contains };
  How how = How::Any;
  std::vector<std::string> texts;
  bool operator()(const eng::Node* n) const;
};

inline NameMatch Is(std::initializer_list<std::string> names) {
  return {NameMatch::How::Is, names};
}
inline NameMatch Is(const std::string& name) { return {NameMatch::How::Is, {name}}; }
inline NameMatch StartsWith(const std::string& prefix) {
  return {NameMatch::How::StartsWith, {prefix}};
}
inline NameMatch Contains(const std::string& part) { return {NameMatch::How::Contains, {part}}; }

// The interaction a rule sees.
struct Hit {
  eng::Node* t1 = nullptr;
  eng::Node* t2 = nullptr;
  // The number in t1's or t2's name (Utils::GetNums); 0 when it has none or no node is there.
  int n1() const { return numberIn(t1); }
  int n2() const { return numberIn(t2); }
  static int numberIn(const eng::Node* n);
};

// What comes after a rule that applied: the next rule (Next), the end of the routine at once
// (Stop: the level ends, for one), the end after one frame as after the last rule (Done), or the
// rule named `to` further down the table (Skip).
struct Then {
  enum class Kind { Next, Stop, Done, Skip };
  Kind kind = Kind::Next;
  std::string to;
  static Then Next() { return {}; }
  static Then Stop() { return {Kind::Stop, ""}; }
  static Then Done() { return {Kind::Done, ""}; }
  static Then Skip(std::string rule) { return {Kind::Skip, std::move(rule)}; }
};

template <class S>
struct Rule {
  std::string name;  // what the rule is about, unique in its table
  On on = On::Any;
  NameMatch t1, t2;
  bool (*holds)(S&, const Hit&) = nullptr;  // the state the rule needs; none: always
  void (*act)(S&, const Hit&) = nullptr;    // steps that take no time
  eng::Routine (*steps)(S&, Hit) = nullptr;  // steps that wait; after act when both are given
  Then then;

  bool applies(S& s, const Hit& h) const {
    if (on == On::Self && h.t1 != h.t2) return false;
    if (on == On::Use && h.t1 == h.t2) return false;
    return t1(h.t1) && t2(h.t2) && (!holds || holds(s, h));
  }
};

template <class S>
class Rules {
 public:
  // A skip to a rule that is not further down is a fault of the table: it throws, naming it.
  Rules(std::initializer_list<Rule<S>> rules) : rules_(rules) {
    for (size_t i = 0; i < rules_.size(); ++i) {
      for (size_t j = 0; j < i; ++j)
        if (rules_[j].name == rules_[i].name)
          throw std::invalid_argument("level rules: two rules named '" + rules_[i].name + "'");
      const Then& t = rules_[i].then;
      if (t.kind != Then::Kind::Skip) {
        skip_.push_back(0);
        continue;
      }
      size_t k = i + 1;
      while (k < rules_.size() && rules_[k].name != t.to) ++k;
      if (k == rules_.size())
        throw std::invalid_argument("level rules: '" + rules_[i].name + "' skips to '" + t.to +
                                    "', which is not further down");
      skip_.push_back(k);
    }
  }

  // The level's reaction to one interaction. The table must outlive the routine (a table is a
  // constant of its level script).
  eng::Routine Run(S& s, eng::Node* t1, eng::Node* t2) const {
    const Hit h{t1, t2};
    size_t i = 0;
    while (i < rules_.size()) {
      const Rule<S>& r = rules_[i];
      if (!r.applies(s, h)) {
        ++i;
        continue;
      }
      if (r.act) r.act(s, h);
      if (r.steps) co_await r.steps(s, h);
      switch (r.then.kind) {
        case Then::Kind::Next: ++i; break;
        case Then::Kind::Skip: i = skip_[i]; break;
        case Then::Kind::Stop: co_return;
        case Then::Kind::Done: i = rules_.size(); break;
      }
    }
    co_await eng::nextFrame();
  }

  const std::vector<Rule<S>>& list() const { return rules_; }

 private:
  std::vector<Rule<S>> rules_;
  std::vector<size_t> skip_;  // per rule: the index a Skip goes to
};

}  // namespace game
