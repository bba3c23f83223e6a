#pragma once
// The game under load: R rooms of P devices in this process, each its own App with the game's
// content and its bot, against a real emberwild-server. Each device logs in to the server's
// backend, enters its room through the menu and plays the island as `emberwild --headless` does,
// while it also sends a reliable probe now and then that every other player of the room must get.
#include <string>
#include <vector>

namespace ew::loadtest {

struct GameLoadOptions {
    std::vector<std::string> servers; // entry points, HOST:PORT; room N goes to entry N modulo their count
    std::string backend;              // HOST:PORT of the game backend; empty: the first entry's port + 1
    int rooms = 8;
    int players = 8;
    int firstRoom = 0;
    double seconds = 30.0;     // of measured play, once every device is on the island
    double joinSeconds = 60.0; // for all of them to get there
    int fps = 30;              // frames a second each device aims at
    int threads = 1;           // rooms are spread over this many threads, each stepping its devices in turn
    double probeRate = 1.0;    // reliable probes a second per device
    int serverPid = 0;         // the server's process, for its processor share and memory
};

// Runs the load and prints its figures, the last line
// `loadtest: mode=game rooms=R players=N frames=F rpcs=K streams=S errors=E lost_reliable=L p99_frame_ms=X`.
// Returns 0 when every device played the whole time and no probe was lost.
int RunGameLoad(const GameLoadOptions& options);

} // namespace ew::loadtest
