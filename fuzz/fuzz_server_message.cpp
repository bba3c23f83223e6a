// The room server's handling of one received message. Two clients are greeted and in one room
// (the first is its master and owns a view); the input arrives as one message from the master.
// The server must not crash, must keep the other player connected and in the room, and every
// message it sends must be one its clients can decode.
#include "game/core/RemoteProcedures.h"
#include "net/protocol/Protocol.h"
#include "net/server/RoomRegistry.h"
#include "net/server/RoomServer.h"
#include "net/transport/Loopback.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace {

namespace net = ew::net;

constexpr const char* kAddress = "loop:fuzz";
constexpr const char* kApp = "1.2";

// A protocol-level client that decodes everything it is sent, as a device would.
struct Receiver final : net::ClientEvents {
    explicit Receiver(const net::DecodeLimits& decodeLimits) : limits(decodeLimits) {}
    void OnTransportConnected() override {}
    void OnTransportReceived(net::Channel, std::span<const std::uint8_t> bytes) override {
        const net::MessageResult result = net::DecodeMessage(bytes, limits);
        if (!result) std::abort(); // the server sent what its clients cannot read
        if (const auto* joined = std::get_if<net::msg::JoinedRoom>(&*result.message)) actor = joined->actor;
        if (std::holds_alternative<net::msg::LeftRoom>(*result.message)) actor = 0;
    }
    void OnTransportDisconnected(net::DisconnectCause) override { connected = false; }

    net::DecodeLimits limits;
    std::int32_t actor = 0;
    bool connected = true;
};

struct Rig {
    Rig() : transport(network.CreateServer(kAddress)), server(log, *transport, registry) {
        log.SetConsole(false);
        server.SetProcedures(kApp, ew::game::RemoteProcedureTable());
        master->Connect(kAddress);
        other->Connect(kAddress);
        Step();
    }

    void Send(net::LoopbackClientTransport& client, const net::Message& message) {
        const net::Bytes bytes = net::EncodeMessage(message);
        client.Send(net::Channel::Reliable, bytes);
        Step();
    }
    void Step() {
        network.Advance(1.0 / 60.0);
        now += 1.0 / 60.0;
        transport->Poll(server);
        server.Update(now);
        master->Poll(masterEvents);
        other->Poll(otherEvents);
    }

    ew::Log log{"server"};
    net::LoopbackNetwork network;
    std::unique_ptr<net::LoopbackServerTransport> transport;
    net::LocalRoomRegistry registry;
    net::RoomServer server;
    std::unique_ptr<net::LoopbackClientTransport> master = network.CreateClient();
    std::unique_ptr<net::LoopbackClientTransport> other = network.CreateClient();
    Receiver masterEvents{server.Limits().receiverLimits};
    Receiver otherEvents{server.Limits().receiverLimits};
    double now = 0.0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Rig rig;
    rig.Send(*rig.master, net::msg::Hello{net::kProtocolVersion, kApp, "id-master", "master"});
    rig.Send(*rig.other, net::msg::Hello{net::kProtocolVersion, kApp, "id-other", "other"});
    net::RoomOptions options;
    options.maxPlayers = 4;
    rig.Send(*rig.master, net::msg::CreateRoom{"fuzz", options, std::nullopt});
    rig.Send(*rig.other, net::msg::JoinRoom{"fuzz", std::nullopt});
    const std::int32_t view = rig.masterEvents.actor * net::kViewIdsPerActor + 1;
    rig.Send(*rig.master, net::msg::Instantiate{view, "Player", {0.f, 1.f, 0.f}, {1.f, 0.f, 0.f, 0.f}, 0, {}});
    if (rig.masterEvents.actor == 0 || rig.otherEvents.actor == 0) std::abort();

    rig.master->Send(net::Channel::Reliable, std::span(data, size));
    rig.Step();
    rig.Step();

    const net::ServerStats stats = rig.server.Stats();
    if (!rig.otherEvents.connected || stats.connections < 1 || stats.connections > 2) std::abort();
    if (stats.rooms > 1 || stats.players > 2 || rig.server.RoomCount() != stats.rooms) std::abort();
    // Only the master's kick may take the other player out of the room; the room itself remains.
    if (stats.rooms != 1) std::abort();
    // The server still answers the other player.
    rig.Send(*rig.other, net::msg::SetNickname{"still-here"});
    if (!rig.otherEvents.connected) std::abort();
    return 0;
}
