/*
 * Registers the recording level script under "CamLevel", the name the fixture's startLevel call
 * uses.
 */
#include "camera_fixture.hpp"

PAPER_REGISTER_AS(camtest::CamLevel, "CamLevel") { t.base("LevelScript"); }
