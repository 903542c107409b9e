#pragma once
// Closing the game: the termination signals become an ordinary quit, and a quit gives the
// world's behaviours a moment to finish (the level saves itself in a quiet frame).
namespace eng {
class World;
}

namespace app {

// SIGTERM, SIGINT and SIGHUP ask the frame loop to stop instead of killing the process.
void installQuitSignals();
bool quitSignalled();

// Tells the world it closes, then ticks it without drawing while a behaviour holds the quit:
// at most `gameSeconds` of game time and `wallSeconds` of real time. True when nothing held
// it at the end.
bool finishBeforeQuit(eng::World& w, double gameSeconds = 10.0, double wallSeconds = 2.0);

}  // namespace app
