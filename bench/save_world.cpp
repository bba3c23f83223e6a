// The host's world save with 1,000 placed pieces (a tenth of them stations): writing the placement
// record into a store on disk (one transaction, flushed) or in memory, and restoring the world
// from it through the room service, as the host does when its game scene starts.
#include "content/scenes/GameContent.h"
#include "content/scenes/MenuScene.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingPiece.h"
#include "game/core/GameStatics.h"
#include "game/core/RemoteProcedures.h"
#include "game/persistence/SceneSave.h"
#include "game/rooms/MultiplayerConnector.h"
#include "net/client/NetworkService.h"
#include "net/server/RoomServer.h"
#include "net/transport/Loopback.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ew;

constexpr float kFrame = 1.f / 60.f;
// Server and client must use the same address to meet on the loopback network.
constexpr const char* kAddress = "loop:bench-save";

// One host alone in its room on the island, its store on disk or in memory.
struct Host {
    // The transport comes from network, which is therefore declared before it.
    explicit Host(bool onDisk) : transport(network.CreateServer(kAddress)) {
        serverLog.SetConsole(false);
        server = std::make_unique<net::RoomServer>(serverLog, *transport, registry);
        server->SetProcedures(game::MultiplayerConnector::kAppVersion, game::RemoteProcedureTable());
        if (onDisk) {
            // mkdtemp writes the chosen name over the X's, so the pattern must be a writable
            // array. The folder is set only if the directory was made.
            char pattern[] = "/tmp/emberwild-bench-save-XXXXXX";
            if (mkdtemp(pattern)) folder = std::filesystem::path(pattern);
        }
        AppOptions options{.name = "host", .seed = 1, .consoleLog = false};
        if (folder) options.dataDirectory = *folder;
        // The app is optional so that it can be constructed here, once its options are known, and
        // ended early in the destructor.
        app.emplace(options);
        // The app owns the service; net only points to it and is invalid once the app is reset.
        net = &app->SetService(std::make_unique<net::NetworkService>(*app, network.CreateClient(),
                                                                      net::NetworkSettings{.serverAddress = kAddress}));
        net->SetNickname("host");
        net->SetUserId("id-host");
        // Content and the wanted room are set before the menu scene loads, since loading it starts
        // the way into the room.
        content::RegisterGameContent(*app);
        content::RequestRoom(*app, "Bench");
        app->Scenes().LoadSceneNow(content::kMenuSceneIndex);
        // Allows up to 600 frames, ten simulated seconds, for the local player to appear, and
        // stops as soon as it does. The two lookups below need the island scene to be active; if
        // either finds nothing, Ready is false.
        for (int f = 0; f < 600 && !game::GameStatics::Of(*app).LocalPlayer.Get(); ++f) Step();
        save = app->Scenes().ActiveScene().FindFirstComponent<game::SceneSave>();
        helpers = app->Scenes().ActiveScene().FindFirstComponent<game::BuildingHelpers>();
    }
    ~Host() {
        // The app goes first, while the server and network it talks to still exist and before the
        // folder with its store is removed. The error code keeps remove_all from throwing out of a
        // destructor.
        app.reset();
        std::error_code ec;
        if (folder) std::filesystem::remove_all(*folder, ec);
    }

    // One frame for network, server and app, all advanced by the same time. The server polls
    // before the app runs, so what the app sends in this step reaches the server in the next one
    // at the earliest.
    void Step() {
        network.Advance(kFrame);
        now += kFrame;
        transport->Poll(*server);
        server->Update(now);
        app->Step(kFrame);
    }
    bool Ready() const { return save && helpers && net->IsMasterClient(); }

    // 1,000 pieces in rows near the first spawn: nine plan pieces to every station.
    void Build(int pieces) {
        const char* plan[] = {"Foundation", "Wall", "Floor", "Pillar", "Roof", "Window", "Door", "Wall", "Foundation"};
        const char* stations[] = {"Storage Box", "Campfire", "Furnace", "Anvil"};
        for (int i = 0; i < pieces; ++i) {
            // Every tenth piece is a station: i = 9 gives a Storage Box, 19 a Campfire, 49 a
            // Storage Box again. Other indices give i % 10 from 0 to 8, which matches the nine
            // plan names.
            const std::string name = i % 10 == 9 ? stations[(i / 10) % 4] : plan[i % 10];
            game::BuildingPiece* prefab = helpers->FindPieceTemplate(name);
            // A name without a template is skipped, so fewer pieces may stand than were asked for;
            // the pieces counter shows the number recorded.
            if (!prefab) continue;
            // Forty to a row, 3 m apart: piece 41 stands at x 303, z 303, and 1,000 pieces fill 25
            // rows.
            const Vector3 at(300.f + 3.f * static_cast<float>(i % 40), 20.f, 300.f + 3.f * static_cast<float>(i / 40));
            helpers->PlacePiece(*prefab, at, Euler(0.f, 90.f * static_cast<float>(i % 4), 0.f));
        }
        // Writes the record once the pieces stand, so BM_RestoreWorld can copy it straight after
        // Build.
        save->SaveObjectPlacing();
        Step();
    }
    void Clear() {
        // Removed through the network service, with a step after it so that server and app both
        // process the removal.
        for (game::BuildingPiece* piece : save->RecordedPieces()) net->Destroy(piece->GetObject());
        Step();
    }

    std::optional<std::filesystem::path> folder;
    Log serverLog{"server"};
    net::LoopbackNetwork network;
    std::unique_ptr<net::LoopbackServerTransport> transport;
    net::LocalRoomRegistry registry;
    std::unique_ptr<net::RoomServer> server;
    std::optional<App> app;
    net::NetworkService* net = nullptr;
    game::SceneSave* save = nullptr;
    game::BuildingHelpers* helpers = nullptr;
    double now = 0.0;
};

// onDisk isn't a benchmark argument: BENCHMARK_CAPTURE binds it at the bottom of the file, once
// for each kind of store.
void BM_SaveWorld(benchmark::State& state, bool onDisk) {
    Host host(onDisk);
    if (!host.Ready()) {
        state.SkipWithError("the host did not reach the island");
        return;
    }
    host.Build(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        host.save->SaveObjectPlacing();
        // Adds up only the position and rotation texts, not the whole record. These reads are
        // inside the timed loop.
        bytes = host.app->Prefs().GetString(game::SceneSave::kPositionKey).size() +
                host.app->Prefs().GetString(game::SceneSave::kRotationKey).size();
    }
    state.counters["pieces"] = static_cast<double>(host.save->RecordedPieces().size());
    state.counters["pose_bytes"] = static_cast<double>(bytes);
}

void BM_RestoreWorld(benchmark::State& state) {
    Host host(false);
    if (!host.Ready()) {
        state.SkipWithError("the host did not reach the island");
        return;
    }
    host.Build(static_cast<int>(state.range(0)));
    // Taking the pieces away rewrites the record: each round puts the saved one back first.
    Preferences& prefs = host.app->Prefs();
    // Holds copies of the five texts, so later writes to the preferences can't change them.
    std::vector<std::pair<std::string, std::string>> record;
    for (const char* key : {game::SceneSave::kIdKey, game::SceneSave::kTypeKey, game::SceneSave::kPositionKey,
                            game::SceneSave::kRotationKey, game::SceneSave::kOwnerKey})
        record.emplace_back(key, prefs.GetString(key));
    std::size_t restored = 0;
    for (auto _ : state) {
        // Clearing the world and putting the record back are kept out of the timing, which covers
        // LoadObjectPlacing alone.
        state.PauseTiming();
        host.Clear();
        for (const auto& [key, text] : record) prefs.SetString(key, text);
        state.ResumeTiming();
        host.save->LoadObjectPlacing();
        state.PauseTiming();
        // Counted right after loading, so the counter shows what the last round brought back.
        restored = host.save->RecordedPieces().size();
        host.Step(); // the stations make their slots and take their contents
        state.ResumeTiming();
    }
    state.counters["pieces"] = static_cast<double>(restored);
}

BENCHMARK_CAPTURE(BM_SaveWorld, disk, true)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveWorld, memory, false)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreWorld)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
