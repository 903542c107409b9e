#pragma once
// The cloud noise's lattice, baked once on the CPU: the sky's value noise reads its corner
// values from this texture instead of hashing four corners per octave per pixel.
#include "engine/gl/gl_api.hpp"

#include <vector>

namespace eng::gl {

// Side of the square lattice texture; every octave the sky reads lies inside one period.
inline constexpr int kSkyLatticeSize = 256;

// The per-corner hash the clouds were designed with, for an integer lattice corner.
float skyLatticeHash(float x, float y);
// kSkyLatticeSize^2 values, row-major: texel (x mod size, y mod size) holds the hash of corner
// (x, y) for x, y in [-24, size - 24).
std::vector<float> skyLattice();
// The lattice as a single-channel half-float texture, linear filter, repeating.
GLuint makeSkyLatticeTexture();

}  // namespace eng::gl
