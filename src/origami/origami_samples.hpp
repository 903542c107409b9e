#pragma once
// The match test's sample grid and rules, shared with the content check, which makes sure
// every sample sees something.
#include <string>
#include <vector>

#include "engine/camera.hpp"
#include "engine/math.hpp"

namespace eng {
class Node;
}

namespace game {

// The 100 sample points in a figure's local x-z plane: 25 cells of size 2a whose centres run
// from -4a to 4a on both axes, four samples a/2 from each centre.
std::vector<eng::Vec3> MatchSamples(float a);
// a: half the depth of the reference figure's own sheet.
float SampleHalfDepth(const eng::Node& reference);
// From half a unit above the sample point straight down the figure's frame.
eng::Ray SampleRay(const eng::Node& frame, const eng::Vec3& q);
// Whether the names hit in the reference figure (first) and in the real one (second) agree.
bool SampleAgrees(const std::string& first, const std::string& second);

}  // namespace game
