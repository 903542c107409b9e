#pragma once
// Compares two level snapshots as a player would: the same nodes (by name) with the same poses,
// flags and states, the same tasks, triggers, points and camera. Numbers may differ by a
// rounding (1e-3); nodes named in `moving` (looping animations) are not compared.
#include <set>
#include <string>

#include "engine/json_record.hpp"

namespace soak {

// The first difference, as "level[Key].pos.x: 1 vs 2", or "" when there is none.
std::string snapshotDifference(const eng::RecordJson& a, const eng::RecordJson& b,
                               const std::set<std::string>& moving);

// Names of level nodes whose entries differ between two captures taken a moment apart.
std::set<std::string> movingNodes(const eng::RecordJson& a, const eng::RecordJson& b);

}  // namespace soak
