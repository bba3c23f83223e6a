// The ENet server transport over 127.0.0.1: one poll hands over a bounded number of events, so a
// server under a flood still gets back to its tick.
#include "net/transport/Enet.h"

#include "testkit/Until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace ew::net;
using ew::testkit::Until;

namespace {

struct ClientSide : ClientEvents {
    void OnTransportConnected() override { connected = true; }
    void OnTransportReceived(Channel, std::span<const std::uint8_t>) override {}
    void OnTransportDisconnected(DisconnectCause) override { connected = false; }
    bool connected = false;
};

// Sends the client one more packet for every one the server takes, while `refills` lasts: the
// server's socket is never empty during the flood.
struct Flood : ServerEvents {
    explicit Flood(EnetClientTransport& c) : client(c) {}
    void OnConnected(ConnectionId) override { ++connections; }
    void OnReceived(ConnectionId, Channel, std::span<const std::uint8_t>) override {
        ++received;
        if (refills == 0) return;
        --refills;
        Send();
    }
    void OnDisconnected(ConnectionId, DisconnectCause) override {}
    void Send() {
        const std::uint8_t byte[] = {0x2a};
        client.Send(Channel::Unreliable, byte);
        client.Flush();
        ++sent;
    }

    EnetClientTransport& client;
    int connections = 0;
    std::size_t received = 0, sent = 0, refills = 0;
};

} // namespace

TEST(EnetDrain, AFloodedPollReturnsAtItsBoundAndTheRestArrivesLater) {
    EnetSettings settings;
    settings.maxEventsPerPoll = 16;
    EnetServerTransport server(settings);
    std::string error;
    ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
    EnetClientTransport client;
    ASSERT_TRUE(client.Connect("127.0.0.1:" + std::to_string(server.Port())));
    ClientSide clientSide;
    Flood flood(client);
    ASSERT_TRUE(Until([&] {
        server.Wait(flood, 5);
        client.Wait(clientSide, 5);
        return clientSide.connected && flood.connections == 1;
    }));

    for (int i = 0; i < 40; ++i) flood.Send();
    flood.refills = 400;
    const std::size_t total = flood.sent + flood.refills;

    const std::size_t first = server.Wait(flood, 1000);
    EXPECT_EQ(first, settings.maxEventsPerPoll);
    EXPECT_EQ(server.FullPolls(), 1u);

    // What the bound left behind waits in ENet's queues and the socket, and is not lost.
    std::size_t most = first;
    ASSERT_TRUE(Until([&] {
        most = std::max(most, server.Wait(flood, 5));
        return flood.received == total;
    })) << flood.received << " of " << total;
    EXPECT_LE(most, settings.maxEventsPerPoll);
    EXPECT_GT(server.FullPolls(), 1u);
}
