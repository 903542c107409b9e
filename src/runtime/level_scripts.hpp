#pragma once
// Level scripts by scene name: the script class is named like its scene ("Level4").
#include <memory>
#include <string>

#include "runtime/process.hpp"

namespace game {

// A new level script for the scene; null when no registered level script has that name.
std::unique_ptr<Process> MakeLevelScript(const std::string& scene);

}  // namespace game
