// Messages per second through one room of the room server, in process, without a network:
// what the server's own logic costs per relayed message.
#include "engine/base/Log.h"
#include "game/core/RemoteProcedures.h"
#include "net/server/RoomServer.h"

#include <benchmark/benchmark.h>

using namespace ew::net;

namespace {

// Counts what the server sends instead of sending it.
class NullTransport final : public ServerTransport {
public:
    // Brings no events: the benchmarks hand their bytes straight to the server's OnReceived.
    void Poll(ServerEvents&) override {}
    void Send(ConnectionId, Channel, const SharedBytes& bytes) override {
        ++messages;
        bytes_ += bytes->size();
    }
    // Counts one message for each receiver, as if Send had been called for each: 7 ids and 100
    // bytes add 7 messages and 700 bytes. So the totals don't depend on which of the two calls the
    // server uses.
    void Broadcast(std::span<const ConnectionId> ids, Channel, const SharedBytes& bytes) override {
        messages += ids.size();
        bytes_ += ids.size() * bytes->size();
    }
    // Nothing is held back here, so the server sees no backlog on any connection.
    std::size_t QueuedBytes(ConnectionId) const override { return 0; }
    void Disconnect(ConnectionId, DisconnectCause) override {}
    void DisconnectNow(ConnectionId, DisconnectCause) override {}
    std::uint64_t messages = 0, bytes_ = 0;
};

// A server with one room full of players, brought there by the same messages a client would send.
// The log, transport and registry are declared before the server because it is constructed from
// them, and so they also outlive it.
struct Room {
    explicit Room(int players) : server(log, transport, registry) {
        log.SetConsole(false);
        server.SetProcedures("1.2", ew::game::RemoteProcedureTable());
        RoomOptions options;
        // The limit equals the number of players, so the last one just fits. It is held in eight
        // bits, which caps the players at 255.
        options.maxPlayers = static_cast<std::uint8_t>(players);
        // Connection ids start at 1. Player 1 creates the room, so it has to come before the
        // others, who join by the same name; each says hello first.
        for (int i = 1; i <= players; ++i) {
            server.OnConnected(static_cast<ConnectionId>(i));
            Feed(i, msg::Hello{kProtocolVersion, "1.2", "u" + std::to_string(i), "p" + std::to_string(i)});
            if (i == 1) Feed(i, msg::CreateRoom{"bench", options, {}});
            else Feed(i, msg::JoinRoom{"bench", {}});
            msg::Instantiate inst;
            // The first view id in the player's own range. Player 1 gets kViewIdsPerActor + 1, the
            // view that the rpc and decode benchmarks name as well.
            inst.viewId = i * kViewIdsPerActor + 1;
            inst.templatePath = "Player";
            Feed(i, inst);
        }
    }
    void Feed(int conn, const Message& m, Channel channel = Channel::Reliable) {
        // Encodes the message and passes the bytes in as if they had arrived, so setup goes
        // through the server's real decoding.
        const Bytes bytes = EncodeMessage(m);
        server.OnReceived(static_cast<ConnectionId>(conn), channel, bytes);
    }

    ew::Log log{"bench"};
    NullTransport transport;
    LocalRoomRegistry registry;
    RoomServer server;
};

ValueArray PlayerStream() {
    return {Value(ew::Vector3(10.f, 2.f, -4.f)), Value(ew::Quaternion(1.f, 0.f, 0.f, 0.f)),
            Value(ew::Vector3(0.f, 0.f, 3.f)), Value(true), Value(false), Value(-12.5f)};
}

// A player stream whose sequence is written as an int32 at a known place, so each iteration sends
// the next one (the server drops a sequence it has relayed already) without encoding again.
struct NumberedStream {
    NumberedStream() {
        // Written by hand, so it must follow the encoding of a stream message. View 100001 is
        // player 1's first view only while kViewIdsPerActor is 100000. The last four bytes, at
        // indices 8 to 11, are filled in by Next.
        bytes = {0x94, 0x0d, 0xce, 0x00, 0x01, 0x86, 0xa1, 0xd2, 0, 0, 0, 0}; // view 100001
        const Bytes values = Encode(Value(PlayerStream()));
        bytes.insert(bytes.end(), values.begin(), values.end());
    }
    const Bytes& Next() {
        // Raised before it is written, so the first stream sent carries 1.
        ++sequence;
        // Writes the highest byte first: sequence 258 becomes 0, 0, 1, 2.
        for (int i = 0; i < 4; ++i) bytes[kSequenceAt + i] = static_cast<std::uint8_t>(sequence >> (24 - 8 * i));
        // The same buffer is returned each time and the next call overwrites it, so a caller must
        // be done with it by then.
        return bytes;
    }
    static constexpr std::size_t kSequenceAt = 8;
    Bytes bytes;
    std::uint32_t sequence = 0;
};

void BM_StreamRelay(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    Room room(players);
    NumberedStream stream;
    // Taken after the room is set up, so the replies to hellos and joins don't count as relayed
    // messages.
    const std::uint64_t before = room.transport.messages;
    for (auto _ : state) room.server.OnReceived(1, Channel::Unreliable, stream.Next());
    state.counters["in/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Divided by in/s, this gives the number of messages sent out for each one received.
    state.counters["out/s"] =
        benchmark::Counter(static_cast<double>(room.transport.messages - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamRelay)->Arg(2)->Arg(8)->Arg(32);

void BM_RpcRelay(benchmark::State& state) {
    Room room(8);
    // Encoded once before the loop, which leaves only the server's work in the timing.
    const Bytes rpc = EncodeMessage(
        msg::Rpc{kViewIdsPerActor + 1, "ChopFxRPC", RpcTarget::Others, 0, false,
                 {Value(ew::Vector3(1.f, 2.f, 3.f)), Value(ew::Quaternion(1.f, 0.f, 0.f, 0.f)), Value(3)}});
    const std::uint64_t before = room.transport.messages;
    for (auto _ : state) room.server.OnReceived(1, Channel::Reliable, rpc);
    state.counters["in/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["out/s"] =
        benchmark::Counter(static_cast<double>(room.transport.messages - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RpcRelay);

void BM_RefusedMalformed(benchmark::State& state) {
    Room room(2);
    room.log.SetConsole(false);
    const Bytes junk = {0x93, 0x0d, 0xc1, 0x00};
    for (auto _ : state) room.server.OnReceived(2, Channel::Unreliable, junk);
    state.counters["in/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RefusedMalformed);

// One tick's Update with many connections that are greeted and idle: what the tick costs beside
// the traffic.
void BM_UpdateIdleConnections(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    Room room(2);
    // Ids 1 and 2 belong to the room's players, so 100 idle connections take 3 to 102. They say
    // hello but neither create nor join a room.
    for (int i = 3; i < 3 + connections; ++i) {
        room.server.OnConnected(static_cast<ConnectionId>(i));
        room.Feed(i, msg::Hello{kProtocolVersion, "1.2", "u" + std::to_string(i), "p" + std::to_string(i)});
    }
    double now = 0.0;
    // The server's clock moves 5 ms per pass whatever the real time, so 200 passes make one second
    // for it.
    for (auto _ : state) room.server.Update(now += 0.005);
}
BENCHMARK(BM_UpdateIdleConnections)->Arg(100)->Arg(4000);

void BM_DecodeStream(benchmark::State& state) {
    const Bytes stream = EncodeMessage(msg::Stream{kViewIdsPerActor + 1, 1, PlayerStream()});
    for (auto _ : state) benchmark::DoNotOptimize(DecodeMessage(stream));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DecodeStream);

} // namespace

BENCHMARK_MAIN();
