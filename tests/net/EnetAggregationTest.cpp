// The room server over ENet with a tick: what one tick sends a connection leaves together at the
// flush, in order, in as few datagrams as fit, also when a worker takes them in through the tick; and
// connection ids find their peers, never a later one.
#include "game/core/RemoteProcedures.h"
#include "net/client/RoomClient.h"
#include "net/server/RoomServer.h"
#include "net/server/RoomWorker.h"
#include "net/transport/Enet.h"

#include "testkit/Until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace ew::net;
using ew::testkit::Until;

namespace {

struct Player : RoomClientListener {
    explicit Player(const std::string& name) : log(name), client(log, transport) {
        log.SetConsole(false);
        client.SetListener(this);
        client.SetNickname(name);
        client.SetUserId("id-" + name);
    }
    void OnConnectedToMaster() override { ready = true; }
    void OnJoinedRoom() override { joined = true; }
    void OnInstantiated(const msg::Instantiated&) override { ++instantiated; }
    void OnStream(const msg::StreamData& m) override { sequences.push_back(m.sequence); }
    void OnRpc(const msg::RpcCall& m) override { calls.push_back(m.args.at(0).ToString()); }

    ew::Log log;
    EnetClientTransport transport;
    RoomClient client;
    bool ready = false, joined = false;
    int instantiated = 0;
    std::vector<std::int32_t> sequences;
    std::vector<std::string> calls;
};

// Ann opens room R, Bob joins it and sees Ann's player; `service` pumps both sides. The player's
// view id, or 0 when a step did not happen in time.
std::int32_t AnnAndBobInOneRoom(Player& ann, Player& bob, const std::string& address,
                                const std::function<void()>& service) {
    if (!ann.client.Connect(address, "1.2") || !bob.client.Connect(address, "1.2")) return 0;
    if (!Until([&] { service(); return ann.ready && bob.ready; })) return 0;
    RoomOptions options;
    options.maxPlayers = 4;
    ann.client.CreateRoom("R", options);
    if (!Until([&] { service(); return ann.joined; })) return 0;
    bob.client.JoinRoom("R");
    if (!Until([&] { service(); return bob.joined; })) return 0;
    msg::Instantiate player;
    player.viewId = ann.client.AllocateViewId();
    player.templatePath = "Player";
    ann.client.Instantiate(player);
    if (!Until([&] { service(); return bob.instantiated == 1; })) return 0;
    return player.viewId;
}

struct TickedServer {
    TickedServer() : transport(Settings()), server(log, transport, registry) {
        log.SetConsole(false);
        server.SetProcedures("1.2", ew::game::RemoteProcedureTable());
        std::string error;
        EXPECT_TRUE(transport.Listen("127.0.0.1", 0, error)) << error;
    }
    static EnetSettings Settings() {
        EnetSettings s;
        s.sendAtFlush = true;
        return s;
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(transport.Port()); }
    // One server tick: take in what came, update, send.
    void Tick() {
        transport.Wait(server, 1);
        server.Update(0.0);
        transport.Flush();
    }

    ew::Log log{"server"};
    EnetServerTransport transport;
    LocalRoomRegistry registry;
    RoomServer server;
};

// A bare server transport that sends at its flushes, and what its connections do.
struct FlushingTransport : ServerEvents {
    explicit FlushingTransport(std::size_t maxPeers = 1024) : transport(Settings(maxPeers)) {
        std::string error;
        EXPECT_TRUE(transport.Listen("127.0.0.1", 0, error)) << error;
        address = "127.0.0.1:" + std::to_string(transport.Port());
    }
    static EnetSettings Settings(std::size_t maxPeers) {
        EnetSettings s;
        s.maxPeers = maxPeers;
        s.sendAtFlush = true;
        return s;
    }
    void OnConnected(ConnectionId id) override { ids.push_back(id); }
    void OnReceived(ConnectionId, Channel, std::span<const std::uint8_t>) override {}
    void OnDisconnected(ConnectionId id, DisconnectCause) override { gone.push_back(id); }

    EnetServerTransport transport;
    std::string address;
    std::vector<ConnectionId> ids, gone;
};

// What a bare client transport hears.
struct Heard : ClientEvents {
    void OnTransportConnected() override { up = true; }
    void OnTransportReceived(Channel, std::span<const std::uint8_t> b) override { got.emplace_back(b.begin(), b.end()); }
    void OnTransportDisconnected(DisconnectCause) override { up = false; }
    bool up = false;
    std::vector<Bytes> got;
};

} // namespace

TEST(EnetAggregation, ATicksUpdatesLeaveTogetherAtTheFlushInOrder) {
    TickedServer s;
    Player ann("Ann"), bob("Bob");
    auto serviceAll = [&] {
        s.Tick();
        ann.client.Service();
        bob.client.Service();
    };
    const std::int32_t view = AnnAndBobInOneRoom(ann, bob, s.Address(), serviceAll);
    ASSERT_NE(view, 0);

    // Five updates and two calls reach the server before one tick's flush.
    const std::uint64_t inBefore = s.server.Stats().messagesIn;
    for (int i = 0; i < 5; ++i) {
        ann.client.SendStream(view, {ValueArray{Value(i)}});
        if (i == 1 || i == 3)
            ann.client.SendRpc(msg::Rpc{view, "DisplayMessageRPC", RpcTarget::Others, 0, false,
                                        {Value(std::to_string(i))}});
    }
    ann.transport.Flush();
    ASSERT_TRUE(Until([&] {
        s.transport.Wait(s.server, 1);
        return s.server.Stats().messagesIn - inBefore == 7;
    }));
    // Nothing of it has left yet: the server has not flushed.
    const std::uint64_t datagramsBefore = bob.transport.DatagramsReceived();
    for (int i = 0; i < 20; ++i) {
        bob.client.Service();
        s.transport.Wait(s.server, 1);
    }
    EXPECT_TRUE(bob.sequences.empty());
    EXPECT_TRUE(bob.calls.empty());

    s.server.Update(0.0);
    s.transport.Flush();
    ASSERT_TRUE(Until([&] {
        bob.client.Service();
        return bob.sequences.size() == 5 && bob.calls.size() == 2;
    }));
    EXPECT_EQ(bob.sequences, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(bob.calls, (std::vector<std::string>{"\"1\"", "\"3\""}));
    // Seven messages in one datagram; the second leaves room for a ping ENet may have sent apart.
    EXPECT_LE(bob.transport.DatagramsReceived() - datagramsBefore, 2u);
}

// A client whose connection is gone and whose peer slot a new client took: what is sent to the old
// id must reach nobody, and the old id must not count the new connection's queue.
TEST(EnetAggregation, AnIdOfAGoneConnectionNeverReachesTheNextOneInItsSlot) {
    FlushingTransport s(1); // one slot, so the second client takes the first one's

    Heard firstHeard, secondHeard;
    auto first = std::make_unique<EnetClientTransport>();
    ASSERT_TRUE(first->Connect(s.address));
    ASSERT_TRUE(Until([&] {
        s.transport.Wait(s, 1);
        first->Wait(firstHeard, 1);
        return firstHeard.up && s.ids.size() == 1;
    }));
    const ConnectionId old = s.ids[0];
    const SharedBytes waiting = Share(Bytes{0x91, 0x01});
    s.transport.Send(old, Channel::Reliable, waiting); // queued for the flush when the client goes
    EXPECT_EQ(s.transport.QueuedBytes(old), waiting->size());
    first->Disconnect();
    first->Wait(firstHeard, 0);
    ASSERT_TRUE(Until([&] {
        s.transport.Wait(s, 1);
        return s.gone.size() == 1;
    }));
    EXPECT_EQ(s.transport.QueuedBytes(old), 0u); // discarded with the connection

    EnetClientTransport second;
    ASSERT_TRUE(second.Connect(s.address));
    ASSERT_TRUE(Until([&] {
        s.transport.Wait(s, 1);
        second.Wait(secondHeard, 1);
        return secondHeard.up && s.ids.size() == 2;
    }));
    ASSERT_NE(s.ids[1], old);
    s.transport.Send(old, Channel::Reliable, Share(Bytes{0x91, 0x02}));
    s.transport.Send(old, Channel::Unreliable, Share(Bytes{0x91, 0x03}));
    EXPECT_EQ(s.transport.QueuedBytes(old), 0u);
    s.transport.Send(s.ids[1], Channel::Reliable, Share(Bytes{0x91, 0x04}));
    s.transport.Flush();
    ASSERT_TRUE(Until([&] {
        s.transport.Wait(s, 1);
        second.Wait(secondHeard, 1);
        return !secondHeard.got.empty();
    }));
    for (int i = 0; i < 20; ++i) {
        s.transport.Wait(s, 1);
        second.Wait(secondHeard, 1);
    }
    EXPECT_EQ(secondHeard.got, (std::vector<Bytes>{Bytes{0x91, 0x04}}));
}

// A worker's tick takes in what arrives in slices through the tick and sends to each connection once,
// at that connection's own time in the tick: what came for it in different slices between two of
// its sends still leaves together, in order.
TEST(EnetAggregation, AWorkersTickSendsWhatCameInDifferentSlicesTogether) {
    LocalRoomRegistry registry;
    WorkerSettings settings;
    settings.enet.sendAtFlush = true;
    settings.tickMs = 400; // slices of 100 ms
    RoomWorker worker("server", 0, registry, settings);
    worker.Log().SetConsole(false);
    std::string error;
    ASSERT_TRUE(worker.Listen("127.0.0.1", 0, error)) << error;
    worker.Server().SetProcedures("1.2", ew::game::RemoteProcedureTable());
    worker.Start(std::chrono::steady_clock::now(), nullptr);
    const std::string address = "127.0.0.1:" + std::to_string(worker.Port());

    Player ann("Ann"), bob("Bob");
    int bobPolls = 0;
    std::vector<int> pollOfSequence; // bob's poll in which each update came
    auto serviceAll = [&] {
        ann.client.Service();
        const std::size_t before = bob.sequences.size();
        bob.client.Service();
        ++bobPolls;
        for (std::size_t i = before; i < bob.sequences.size(); ++i) pollOfSequence.push_back(bobPolls);
        return false;
    };
    const std::int32_t view = AnnAndBobInOneRoom(ann, bob, address, [&] { serviceAll(); });
    ASSERT_NE(view, 0);

    // The first update arrives at a tick's end: the next tick has just begun.
    ann.client.SendStream(view, {ValueArray{Value(0)}});
    ASSERT_TRUE(Until([&] { serviceAll(); return bob.sequences.size() == 1; }));
    // Two more, 150 ms apart, so they come in different slices of that next tick.
    ann.client.SendStream(view, {ValueArray{Value(1)}});
    ann.transport.Flush();
    const auto second = std::chrono::steady_clock::now();
    Until([&] { return serviceAll() || std::chrono::steady_clock::now() - second > std::chrono::milliseconds(150); });
    EXPECT_EQ(bob.sequences.size(), 1u) << "the tick sent before its end";
    ann.client.SendStream(view, {ValueArray{Value(2)}});
    ann.transport.Flush();
    ASSERT_TRUE(Until([&] { serviceAll(); return bob.sequences.size() == 3; }));
    worker.Stop();

    EXPECT_EQ(bob.sequences, (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(pollOfSequence.size(), 3u);
    EXPECT_EQ(pollOfSequence[1], pollOfSequence[2]) << "updates of one tick came apart";
}

// A flush of one share of the connections sends theirs and keeps the others' for their own share's
// flush, so a tick can spread its sends instead of sending everything in one burst.
TEST(EnetAggregation, AShareFlushSendsOnlyToItsShareOfTheConnections) {
    FlushingTransport s;
    EnetClientTransport first, second;
    Heard firstHeard, secondHeard;
    ASSERT_TRUE(first.Connect(s.address));
    ASSERT_TRUE(second.Connect(s.address));
    auto pump = [&] {
        s.transport.Wait(s, 1);
        first.Wait(firstHeard, 1);
        second.Wait(secondHeard, 1);
    };
    ASSERT_TRUE(Until([&] {
        pump();
        return firstHeard.up && secondHeard.up && s.ids.size() == 2;
    }));

    // Two connections in two shares: whichever share flushes first reaches exactly one of them.
    for (ConnectionId id : s.ids) {
        s.transport.Send(id, Channel::Unreliable, Share(Bytes{0x91, 0x01}));
        s.transport.Send(id, Channel::Reliable, Share(Bytes{0x91, 0x02}));
    }
    s.transport.Flush(0, 2);
    ASSERT_TRUE(Until([&] {
        pump();
        return firstHeard.got.size() + secondHeard.got.size() == 2u;
    }));
    for (int i = 0; i < 20; ++i) pump();
    EXPECT_EQ(firstHeard.got.size() + secondHeard.got.size(), 2u) << "the other share's sends left with the first share";
    EXPECT_TRUE(firstHeard.got.size() == 2 || secondHeard.got.size() == 2);

    s.transport.Flush(1, 2);
    ASSERT_TRUE(Until([&] {
        pump();
        return firstHeard.got.size() == 2 && secondHeard.got.size() == 2;
    }));
}
