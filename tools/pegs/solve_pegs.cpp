// The peg boards' solver. It starts a level headless, exactly as a player finds it, reads each
// peg board from the running level (the pegs, which pegs a press flips, the links the level's
// own rays find between pairs of pegs, the pegs pressed at the start and the stone-fixed ones),
// sets a board's missing peg into its socket as the player will, and searches the presses in
// order of their number for the fewest that light exactly the links its gate asks for. A board
// without a gate is solved for all its links.
//
//   papershards_pegs [SCENE]      (default Level4)
//
// Prints every board's pegs, links, start and shortest solution; exits 1 when a board cannot be
// solved, a link does not find exactly two pegs of its board, a press flips a peg of another
// board, or a board already shows its goal at the start.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "levels/level4.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"

namespace {

struct Board {
  int number = 0;
  int goal = 0;  // lit links to reach
  std::vector<eng::Node*> pegs;
  std::vector<bool> pressable;
  std::vector<uint32_t> flips;             // per peg: the pegs a press on it flips, itself too
  std::vector<std::pair<int, int>> links;  // the two pegs each link joins
  uint32_t start = 0;
};

int lit(const Board& b, uint32_t state) {
  int n = 0;
  for (auto [p, q] : b.links) n += ((state >> p) & 1) && ((state >> q) & 1);
  return n;
}

// The fewest presses (as a mask of pegs) that reach the goal; 0 with found false when none do.
struct Solution {
  bool found = false;
  uint32_t presses = 0;
  int ways = 0;  // how many press sets of that size reach it
};

Solution solve(const Board& b) {
  std::vector<int> can;
  for (size_t i = 0; i < b.pegs.size(); ++i)
    if (b.pressable[i]) can.push_back(static_cast<int>(i));
  const int n = static_cast<int>(can.size());
  Solution best;
  // Presses commute and a second press undoes the first, so a solution is a set of pegs.
  for (int k = 1; k <= n && !best.found; ++k) {
    std::vector<int> pick(k);
    for (int i = 0; i < k; ++i) pick[i] = i;
    for (;;) {
      uint32_t state = b.start, mask = 0;
      for (int i : pick) {
        state ^= b.flips[can[i]];
        mask |= 1u << can[i];
      }
      if (lit(b, state) == b.goal) {
        if (!best.found) best.presses = mask;
        best.found = true;
        ++best.ways;
      }
      int i = k - 1;
      while (i >= 0 && pick[i] == n - k + i) --i;
      if (i < 0) break;
      ++pick[i];
      for (int j = i + 1; j < k; ++j) pick[j] = pick[j - 1] + 1;
    }
  }
  return best;
}

eng::Node* boardOf(eng::Node* peg) {
  eng::Node* p = peg ? peg->parent() : nullptr;
  return p ? p->parent() : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "Level4";
  eng::setResourcesDir(app::contentRoot().string());
  auto lib = std::make_shared<eng::ContentLibrary>(app::contentRoot(), "content");
  eng::World w;
  w.fixedDeltaTime = 1.0 / 60.0;
  app::installGameContent(w, lib);
  auto quiet = eng::setLogSink([](eng::LogLevel l, const std::string& s) {
    if (l == eng::LogLevel::Error) std::fprintf(stderr, "%s\n", s.c_str());
  });
  if (!w.loadSceneNow(scene)) return 2;
  for (int i = 0; i < 600; ++i) w.tick(0);
  auto* level = dynamic_cast<game::Level4*>(game::Global::Process.get());
  if (!level) {
    std::fprintf(stderr, "%s has no peg boards' level script\n", scene.c_str());
    return 2;
  }
  // The boards' missing pegs go into their sockets, as the player puts them there.
  for (const char* m : {"1", "2"})
    level->PlacePeg(level->BN(std::string("reb_mis") + m), level->BN(std::string("ber_mis") + m));

  int nodes = 0;
  if (game::Global::Level) game::Global::Level->visit([&](eng::Node&) { ++nodes; });
  std::printf("%s: %d nodes under Level, %zu pegs, %zu links\n", scene.c_str(), nodes,
              level->buttons.size(), level->connectors.size());
  int faults = 0;
  for (int b = 1; b <= 7; ++b) {
    Board board;
    board.number = b;
    const std::string name = "gpuz" + std::to_string(b);
    for (const eng::Ref<eng::Node>& p : level->buttons)
      if (p && p->get<game::DragableSimple>() && boardOf(p.get()) && boardOf(p.get())->name == name)
        board.pegs.push_back(p.get());
    if (board.pegs.empty()) continue;
    if (board.pegs.size() > 30) {
      std::printf("board %d: %zu pegs, too many to search\n", b, board.pegs.size());
      ++faults;
      continue;
    }
    auto index = [&](eng::Node* n) {
      auto it = std::find(board.pegs.begin(), board.pegs.end(), n);
      return it == board.pegs.end() ? -1 : static_cast<int>(it - board.pegs.begin());
    };
    for (size_t i = 0; i < board.pegs.size(); ++i) {
      eng::Node* p = board.pegs[i];
      auto* d = p->get<game::DragableSimple>();
      board.pressable.push_back(d->dtype == game::DragableSimple::DType::isButton);
      if (d->press) board.start |= 1u << i;
      uint32_t f = 1u << i;
      for (eng::Node* q : level->Neighbours(p)) {
        int k = index(q);
        if (k < 0) {
          if (q->get<game::DragableSimple>()) {
            std::printf("board %d: a press on %s flips %s of another board\n", b, p->name.c_str(),
                        q->name.c_str());
            ++faults;
          }
          continue;
        }
        f |= 1u << k;
      }
      board.flips.push_back(f);
    }
    const std::string gate = "cgate" + std::to_string(b);
    for (const eng::Ref<eng::Node>& c : level->connectors) {
      if (!c || c->name.find(gate) == std::string::npos) continue;
      std::vector<eng::Node*> ends = level->RayCol(c.get());
      int p = ends.size() == 2 ? index(ends[0]) : -1, q = ends.size() == 2 ? index(ends[1]) : -1;
      if (p < 0 || q < 0) {
        std::printf("board %d: the link %s finds %zu pegs:", b, c->name.c_str(), ends.size());
        for (eng::Node* e : ends) std::printf(" %s", e->name.c_str());
        std::printf("\n");
        ++faults;
        continue;
      }
      board.links.emplace_back(p, q);
    }
    board.goal = game::Level4::kGateLit[b] > 0 ? game::Level4::kGateLit[b]
                                               : static_cast<int>(board.links.size());
    int fixed = 0;
    for (bool can : board.pressable) fixed += !can;
    std::printf("board %d (%s): %zu pegs (%d fixed), %zu links, goal %d lit%s\n", b,
                game::Level4::kGateLit[b] > 0 ? gate.c_str() : "no gate", board.pegs.size(), fixed,
                board.links.size(), board.goal, game::Level4::kGateLit[b] > 0 ? "" : " (all)");
    std::printf("  start: %d pressed, %d lit\n", __builtin_popcount(board.start), lit(board, board.start));
    if (lit(board, board.start) == board.goal) {
      std::printf("  FAULT: the board shows its goal before any press\n");
      ++faults;
    }
    Solution s = solve(board);
    if (!s.found) {
      std::printf("  FAULT: no presses reach %d lit links\n", board.goal);
      ++faults;
      continue;
    }
    std::printf("  shortest solution: %d presses (%d such sets):", __builtin_popcount(s.presses), s.ways);
    for (size_t i = 0; i < board.pegs.size(); ++i)
      if ((s.presses >> i) & 1) std::printf(" %s", board.pegs[i]->name.c_str());
    std::printf("\n");
  }
  eng::setLogSink(quiet);
  std::printf(faults ? "peg boards: %d faults\n" : "peg boards: every board is solvable\n", faults);
  return faults ? 1 : 0;
}
