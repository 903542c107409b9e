#pragma once
// Everything the game keeps for the whole run, put back as a fresh run starts: Global (its
// run-wide values and its level members), the tracked-routine list, the cutscene flag and
// Utils' counters. Tests start from it; a run starts there anyway.
namespace game {

void ResetRunState();

}  // namespace game
