// One device's frame on the island with other players about, and what their state streams cost.
//
// Real devices (each its own App with the game's scenes, player and bot; 1, 8 or 9 of them) meet in a
// room of an in-process room server on the loopback network and play through their on-screen controls.
// Only device 0's frame is timed: its own bot-driven player plus the others' remote copies that ease
// toward their streams; the other devices' frames and the server are stepped outside the timing.
// Device 0's transport counts the state-stream bytes it receives from each other player (the
// message payload as the room protocol encodes it; UDP, IP and ENet headers come on top).
#include "content/bot/PlayerBot.h"
#include "content/scenes/GameContent.h"
#include "content/scenes/MenuScene.h"
#include "engine/core/Core.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RemoteProcedures.h"
#include "game/player/PlayerManager.h"
#include "game/rooms/MultiplayerConnector.h"
#include "net/client/NetworkService.h"
#include "net/server/RoomServer.h"
#include "net/transport/Loopback.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ew;

constexpr float kFrame = 1.f / 60.f;
constexpr const char* kAddress = "loop:bench";

// Passes everything through and counts the stream bytes that arrive, by sending player.
class CountingTransport final : public net::ClientTransport, private net::ClientEvents {
public:
    explicit CountingTransport(std::unique_ptr<net::ClientTransport> inner) : m_Inner(std::move(inner)) {}

    bool Connect(const std::string& address) override { return m_Inner->Connect(address); }
    void Send(net::Channel channel, std::span<const std::uint8_t> bytes) override { m_Inner->Send(channel, bytes); }
    void Disconnect() override { m_Inner->Disconnect(); }
    void Flush() override { m_Inner->Flush(); }
    void Poll(net::ClientEvents& events) override {
        m_Events = &events;
        m_Inner->Poll(*this);
        m_Events = nullptr;
    }

    // Stream bytes received per sending actor (player views only: scene views are left out).
    std::map<std::int32_t, std::uint64_t> streamBytes;

private:
    void OnTransportConnected() override { m_Events->OnTransportConnected(); }
    void OnTransportDisconnected(net::DisconnectCause cause) override { m_Events->OnTransportDisconnected(cause); }
    void OnTransportReceived(net::Channel channel, std::span<const std::uint8_t> bytes) override {
        if (channel == net::Channel::Unreliable)
            if (auto decoded = net::DecodeMessage(bytes))
                if (auto* stream = std::get_if<net::msg::StreamData>(&*decoded.message); stream && !net::IsSceneView(stream->viewId))
                    streamBytes[stream->sender] += bytes.size();
        m_Events->OnTransportReceived(channel, bytes);
    }

    std::unique_ptr<net::ClientTransport> m_Inner;
    net::ClientEvents* m_Events = nullptr;
};

struct Device {
    Device(net::LoopbackNetwork& network, int index)
        : app(AppOptions{.name = "bench" + std::to_string(index), .seed = static_cast<uint32_t>(index + 1), .consoleLog = false}) {
        auto transport = std::make_unique<CountingTransport>(network.CreateClient());
        counter = transport.get();
        net = &app.SetService(std::make_unique<net::NetworkService>(app, std::move(transport),
                                                                     net::NetworkSettings{.serverAddress = kAddress}));
        net->SetNickname(app.Name());
        net->SetUserId("id-" + app.Name());
        content::RegisterGameContent(app);
    }
    bool Playing() { return game::GameStatics::Of(app).LocalPlayer.Get() != nullptr; }
    int Copies() {
        int n = 0;
        for (auto* p : app.Scenes().ActiveScene().FindComponents<game::PlayerManager>(true))
            if (!p->IsOwner()) ++n;
        return n;
    }

    App app;
    net::NetworkService* net = nullptr;
    CountingTransport* counter = nullptr;
};

// A room server and `players` devices, each with its bot, all on the island.
struct BotRoom {
    explicit BotRoom(int players) : transport(network.CreateServer(kAddress)) {
        serverLog.SetConsole(false);
        server = std::make_unique<net::RoomServer>(serverLog, *transport, registry);
        server->SetProcedures(game::MultiplayerConnector::kAppVersion, game::RemoteProcedureTable());
        for (int i = 0; i < players; ++i) {
            devices.push_back(std::make_unique<Device>(network, i));
            Device& d = *devices.back();
            content::RequestRoom(d.app, "Bench");
            d.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
            content::StartPlayerBot(d.app, static_cast<uint32_t>(100 + i));
            // One at a time, so device 0 hosts the room.
            for (int f = 0; f < 600 && !d.Playing(); ++f) Step();
        }
        for (int f = 0; f < 600; ++f) {
            bool all = true;
            for (auto& d : devices) all = all && d->Playing() && d->Copies() == players - 1;
            if (all) break;
            Step();
        }
        for (int f = 0; f < 120; ++f) Step(); // everybody has landed and started moving
    }

    void StepOthers() {
        network.Advance(kFrame);
        now += kFrame;
        transport->Poll(*server);
        server->Update(now);
        for (std::size_t i = 1; i < devices.size(); ++i) devices[i]->app.Step(kFrame);
    }
    void Step() {
        StepOthers();
        devices[0]->app.Step(kFrame);
    }
    bool Ready(int players) { return devices[0]->Playing() && devices[0]->Copies() == players - 1; }

    Log serverLog{"server"};
    net::LoopbackNetwork network;
    std::unique_ptr<net::LoopbackServerTransport> transport;
    net::LocalRoomRegistry registry;
    std::unique_ptr<net::RoomServer> server;
    std::vector<std::unique_ptr<Device>> devices;
    double now = 0.0;
};

void BM_SliceFrame(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    BotRoom room(players);
    if (!room.Ready(players)) {
        state.SkipWithError("the devices did not all reach the island");
        return;
    }
    Device& viewer = *room.devices[0];
    const auto bytesBefore = viewer.counter->streamBytes;
    const double timeBefore = viewer.app.Time().Time();
    for (auto _ : state) {
        room.StepOthers();
        const auto start = std::chrono::steady_clock::now();
        viewer.app.Step(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double seconds = viewer.app.Time().Time() - timeBefore;
    state.counters["copies"] = viewer.Copies();
    if (players > 1 && seconds > 0.0) {
        double perPlayer = 0.0;
        for (auto& [actor, bytes] : viewer.counter->streamBytes) {
            auto before = bytesBefore.find(actor);
            perPlayer += static_cast<double>(bytes - (before == bytesBefore.end() ? 0 : before->second));
        }
        state.counters["stream_B_per_s_per_player"] = perPlayer / seconds / (players - 1);
    }
}
BENCHMARK(BM_SliceFrame)->Arg(1)->Arg(8)->Arg(9)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
