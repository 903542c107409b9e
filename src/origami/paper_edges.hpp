#pragma once
// The visible edges of a sheet of paper: a thin dark strip just inside the outline of a piece,
// on both faces, as a child node named after the piece with ".edges" appended, without a collider, so the fold rules and the match
// test never see it.
namespace eng {
class Node;
}

namespace game {

// Adds the strip once; a piece that has it already (a copy of the level) keeps its own.
void AddPaperEdges(eng::Node& piece);

}  // namespace game
