// Load tool for the room service: R rooms of P bot clients over UDP that stream at a fixed rate and
// send reliable procedures, then one summary line. --baseline also runs the same traffic through a
// raw ENet relay that does no protocol work, for the ratio.
//
//   emberwild-loadtest --server 127.0.0.1:27015 --rooms 8 --players 8 --seconds 10 [--baseline]
//
// --server-pid P reads the server's processor time and memory from /proc while the traffic runs, for
// players per core and memory per room; the raw relay's own thread is timed the same way.
// --first-room N names the rooms from load-N on, so several load processes can share one server;
// --connect-rate spreads their connections out and --start-at starts their traffic together.
// --threads T spreads the bots over T threads, so one process can drive a server that one core
// cannot; the summary line then also gives load_cores, this process's own share of processors,
// stream_delivery, the share of stream updates every other player of the room got, and joined, the
// bots that got into their rooms. --server-cpus LIST adds server_cpus_busy: how busy the
// processors the server is pinned to were, the kernel's network work there included.
// --serve-relay PORT runs only the raw relay, in a process of its own that can be pinned and timed
// like the server; --raw points the bots at such a relay (--server) instead of a room server.
// --servers HOST:PORT,... spreads the rooms over several entry points (room N goes to the entry N
// modulo their count): the nodes of one lobby, or servers of their own. The summary lines end with
// servers=COUNT.
//
// --game plays the game itself instead: R rooms of P devices in this process, each its own App with
// the game's content and its bot, through the real server (see GameLoad.h). --fps, --threads and
// --probe-rate shape it; the last line is `loadtest: mode=game ...`.
//
// --abuse-objects N adds one more room whose master keeps N large objects there and whose
// --abuse-joiners join and then never read again: what that costs the server, and the other rooms.
// --abuse-flood-seconds S then has that master send reliable events of the same size to them for
// S seconds (--abuse-flood-rate a second) before the load starts.
#include "apps/emberwild-loadtest/GameLoad.h"
#include "apps/emberwild-loadtest/ProcStats.h"
#include "engine/base/Log.h"
#include "net/client/RoomClient.h"
#include "net/transport/Enet.h"

#include <CLI/CLI.hpp>
#include <enet/enet.h>
#include <fmt/format.h>

#include <pthread.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace ew::net;
using ew::loadtest::ProcessCpuSeconds;
using ew::loadtest::ResidentKb;
using Clock = std::chrono::steady_clock;

namespace {

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

double ThreadCpuSeconds(std::thread& thread) {
    clockid_t clock{};
    timespec ts{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &ts) != 0) return -1.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Processor time of whatever serves the rooms, read at the start and the end of the traffic.
using CpuClock = std::function<double()>;

// What one thread reads around the traffic: the server's and this process's processor time, and the
// server's memory while every room is still up. Unset ones are not read.
struct Probes {
    CpuClock serverCpu, loadCpu, serverCpusBusy;
    std::function<long()> serverRssKb;
};

struct Totals {
    std::uint64_t streamsRx = 0, rpcsSent = 0, rpcsRx = 0, streamsSent = 0;
    std::vector<double> latencyMs;
    int joined = 0;
};

ValueArray PlayerStream(int tick) {
    return {Value(ew::Vector3(static_cast<float>(tick), 2.f, -4.f)), Value(ew::Quaternion(1.f, 0.f, 0.f, 0.f)),
            Value(ew::Vector3(0.f, 0.f, 3.f)), Value(true), Value(false), Value(-12.5f)};
}

void RecordLatency(Totals& totals, const ValueArray& args) {
    ++totals.rpcsRx;
    if (args.size() == 1 && args[0].AsString()) {
        const std::string& s = *args[0].AsString();
        if (s.rfind("t=", 0) == 0) totals.latencyMs.push_back((NowUs() - std::stoll(s.substr(2))) / 1000.0);
    }
}

// A player speaking the room protocol.
class Bot final : public RoomClientListener {
public:
    Bot(ew::Log& log, Totals& totals, int room, int players)
        : m_Totals(totals), m_Room(room), m_Players(players), m_Client(log, m_Transport) {
        m_Client.SetListener(this);
    }
    bool Start(const std::string& address, int index) {
        m_Client.SetNickname(fmt::format("bot{}-{}", m_Room, index));
        m_Client.SetUserId(fmt::format("load-{}-{}", m_Room, index));
        return m_Client.Connect(address, "1.2");
    }
    void Service() { m_Client.Service(); }
    int Socket() const { return m_Transport.Socket(); }
    bool Joined() const { return m_ViewId != 0; }
    void SendStream(int tick) {
        if (m_Client.SendStream(m_ViewId, PlayerStream(tick))) ++m_Totals.streamsSent;
    }
    void SendRpc() {
        if (m_Client.SendRpc(msg::Rpc{m_ViewId, "DisplayMessageRPC", RpcTarget::Others, 0, false,
                                      {Value(fmt::format("t={}", NowUs()))}}))
            ++m_Totals.rpcsSent;
    }
    void Stop() { m_Client.Disconnect(); }

    void OnConnectedToMaster() override {
        RoomOptions options;
        options.maxPlayers = static_cast<std::uint8_t>(m_Players);
        m_Client.JoinOrCreateRoom(fmt::format("load-{}", m_Room), options);
    }
    void OnJoinedRoom() override {
        msg::Instantiate player;
        player.viewId = m_Client.AllocateViewId();
        player.templatePath = "Player";
        m_Client.Instantiate(player);
        m_ViewId = player.viewId;
        ++m_Totals.joined;
    }
    void OnJoinRoomFailed(std::int32_t, const std::string& message) override {
        fmt::print(stderr, "bot of room {} could not join: {}\n", m_Room, message);
    }
    void OnRpc(const msg::RpcCall& m) override { RecordLatency(m_Totals, m.args); }
    void OnStream(const msg::StreamData&) override { ++m_Totals.streamsRx; }

private:
    Totals& m_Totals;
    int m_Room, m_Players;
    EnetClientTransport m_Transport;
    RoomClient m_Client;
    std::int32_t m_ViewId = 0;
};

// The abuse case: a master keeping many large objects in its room, and joiners that stop reading.
class AbuseRoom final : public RoomClientListener {
public:
    AbuseRoom(ew::Log& log, int objects, int objectBytes, int joiners, double floodSeconds, double floodRate)
        : m_Objects(objects), m_ObjectBytes(objectBytes), m_FloodSeconds(floodSeconds), m_FloodRate(floodRate),
          m_Master(log, m_MasterTransport) {
        m_Master.SetListener(this);
        m_Master.SetNickname("abuser");
        for (int i = 0; i < joiners; ++i) {
            m_Joiners.push_back(std::make_unique<Joiner>(log));
            m_Joiners.back()->client.SetNickname(fmt::format("idle-{}", i));
        }
    }
    // Fills the room, then sends the joiners in and leaves them unread.
    void Start(const std::string& address) {
        m_Master.Connect(address, "1.2");
        Pump([&] { return m_Joined; }, 5.0);
        // Kept objects of about objectBytes each, in strings every server version reads.
        ValueArray data;
        for (int left = m_ObjectBytes; left > 0; left -= 1000) data.push_back(Value(std::string(std::min(left, 1000), 'k')));
        for (int i = 0; i < m_Objects; ++i) {
            msg::Instantiate object;
            object.viewId = m_Master.AllocateViewId();
            object.templatePath = "Objects/Crate";
            object.data = data;
            m_Master.Instantiate(object);
            if (i % 16 == 0) m_Master.Service();
        }
        Pump([] { return false; }, 3.0);
        for (auto& j : m_Joiners) j->client.Connect(address, "1.2");
        Pump([&] { return std::all_of(m_Joiners.begin(), m_Joiners.end(), [](auto& j) { return j->connected; }); },
             5.0);
        for (auto& j : m_Joiners) {
            j->client.JoinRoom("abuse");
            j->client.Service(); // sends the join; from here on nothing is read
        }
        const auto start = Clock::now();
        for (int sent = 0;; ++sent) {
            const double t = std::chrono::duration<double>(Clock::now() - start).count();
            if (t >= m_FloodSeconds) break;
            m_Master.RaiseEvent(msg::RaiseEvent{1, Value(data), true, EventReceivers::Others, {}});
            const auto next = start + std::chrono::duration<double>((sent + 1) / m_FloodRate);
            while (Clock::now() < next) {
                m_Master.Service();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
    }
    void Service() { m_Master.Service(); }

    void OnConnectedToMaster() override { m_Master.JoinOrCreateRoom("abuse", RoomOptions{}); }
    void OnJoinedRoom() override { m_Joined = true; }

private:
    struct Joiner : RoomClientListener {
        explicit Joiner(ew::Log& log) : client(log, transport) { client.SetListener(this); }
        void OnConnectedToMaster() override { connected = true; }
        EnetClientTransport transport;
        RoomClient client;
        bool connected = false;
    };
    template <typename Done> void Pump(Done&& done, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end && !done()) {
            m_Master.Service();
            for (auto& j : m_Joiners) j->client.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int m_Objects, m_ObjectBytes;
    double m_FloodSeconds, m_FloodRate;
    EnetClientTransport m_MasterTransport;
    RoomClient m_Master;
    bool m_Joined = false;
    std::vector<std::unique_ptr<Joiner>> m_Joiners;
};

// A client of the raw relay: the same bytes, no room protocol on the way.
class RawBot final : public ClientEvents {
public:
    RawBot(Totals& totals, int room) : m_Totals(totals), m_Room(room) {}
    bool Start(const std::string& address, int) { return m_Transport.Connect(address); }
    void Service() { m_Transport.Poll(*this); }
    int Socket() const { return m_Transport.Socket(); }
    bool Joined() const { return m_Up; }
    void SendStream(int tick) {
        const Bytes b = EncodeMessage(msg::StreamData{1, 100001, tick, PlayerStream(tick)});
        m_Transport.Send(Channel::Unreliable, b);
        ++m_Totals.streamsSent;
    }
    void SendRpc() {
        const Bytes b = EncodeMessage(msg::RpcCall{1, 100001, "DisplayMessageRPC", {Value(fmt::format("t={}", NowUs()))}});
        m_Transport.Send(Channel::Reliable, b);
        ++m_Totals.rpcsSent;
    }
    void Stop() { m_Transport.Disconnect(); }

    void OnTransportConnected() override {
        m_Up = true;
        ++m_Totals.joined;
        const Bytes hello = Encode(Value(static_cast<std::int32_t>(m_Room)));
        m_Transport.Send(Channel::Reliable, hello);
    }
    void OnTransportReceived(Channel channel, std::span<const std::uint8_t> bytes) override {
        MessageResult m = DecodeMessage(bytes);
        if (!m) return;
        if (channel == Channel::Unreliable) ++m_Totals.streamsRx;
        else if (auto* rpc = std::get_if<msg::RpcCall>(&*m.message)) RecordLatency(m_Totals, rpc->args);
    }
    void OnTransportDisconnected(DisconnectCause) override { m_Up = false; }

private:
    Totals& m_Totals;
    int m_Room;
    EnetClientTransport m_Transport;
    bool m_Up = false;
};

// Forwards each packet to the other peers of the sender's room, as it came. A peer's room rides in
// its data pointer (0 until told, then room + 1) and each room keeps its peers, so a packet costs
// its receivers and nothing more: the least a relay can do.
void RunRawRelay(ENetHost* host, const std::atomic<bool>& stop) {
    std::unordered_map<std::intptr_t, std::vector<ENetPeer*>> rooms;
    const auto roomOf = [](const ENetPeer* peer) { return reinterpret_cast<std::intptr_t>(peer->data); };
    while (!stop) {
        ENetEvent ev;
        if (enet_host_service(host, &ev, 1) <= 0) continue;
        do {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                ev.peer->data = nullptr;
            } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                if (const std::intptr_t room = roomOf(ev.peer)) std::erase(rooms[room], ev.peer);
                ev.peer->data = nullptr;
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                if (roomOf(ev.peer) == 0) {
                    DecodeResult r = Decode(std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength));
                    const std::intptr_t room = (r && r.value->AsInt() ? *r.value->AsInt() : 0) + 1;
                    ev.peer->data = reinterpret_cast<void*>(room);
                    rooms[room].push_back(ev.peer);
                    enet_packet_destroy(ev.packet);
                } else {
                    ENetPacket* out = enet_packet_create(ev.packet->data, ev.packet->dataLength, ev.packet->flags);
                    for (ENetPeer* peer : rooms[roomOf(ev.peer)])
                        if (peer != ev.peer) enet_peer_send(peer, ev.channelID, out);
                    if (out->referenceCount == 0) enet_packet_destroy(out);
                    enet_packet_destroy(ev.packet);
                }
            }
        } while (enet_host_check_events(host, &ev) > 0);
        enet_host_flush(host);
    }
}

struct Result {
    Totals totals;
    double seconds = 0;
    std::uint64_t lost = 0;
    double p50 = 0, p99 = 0;
    bool allJoined = false;
    double serverCpu = -1.0; // processor seconds of the server during the traffic; negative: not measured
    double loadCpu = -1.0;   // the same for this process
    long serverRssKb = -1;   // the server's resident memory at the end of the traffic
    double serverCpusBusy = -1.0; // seconds the server's processors were busy during the traffic
};

// How the bots come in: connections a second (0: all at once), how long they may take to join, and
// the wall-clock time (Unix seconds, 0: at once) at which the traffic starts.
struct Pacing {
    double connectRate = 0.0;
    double joinSeconds = 10.0;
    double startAt = 0.0;
    bool inPhase = false; // a room's players send together
};

double UnixSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The traffic of one thread's bots. `ready` is called once they are in (or the join time is up),
// before the traffic: the threads of one process wait there for each other.
template <typename B>
Result Run(std::vector<std::unique_ptr<B>>& bots, const std::function<bool(std::size_t)>& startBot, const Pacing& pacing,
           int players, double seconds, double streamRate, double rpcRate, Totals& totals, const Probes& probes,
           const std::function<void()>& ready) {
    const CpuClock& serverCpu = probes.serverCpu;
    const CpuClock& loadCpu = probes.loadCpu;
    Result result;
    const auto until = [&](double limit, auto&& done) {
        const auto end = Clock::now() + std::chrono::duration<double>(limit);
        while (Clock::now() < end && !done()) {
            for (auto& b : bots) b->Service();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    };
    const auto joinStart = Clock::now();
    std::size_t started = 0;
    bool failed = false;
    until(pacing.joinSeconds, [&] {
        const double t = std::chrono::duration<double>(Clock::now() - joinStart).count();
        const std::size_t due = pacing.connectRate > 0 ? static_cast<std::size_t>(t * pacing.connectRate) + 1 : bots.size();
        for (; started < std::min(due, bots.size()) && !failed; ++started) failed = !startBot(started);
        return failed || std::all_of(bots.begin(), bots.end(), [](auto& b) { return b->Joined(); });
    });
    if (failed) fmt::print(stderr, "a bot could not start connecting\n");
    until(std::max(0.0, pacing.startAt - UnixSeconds()), [] { return false; });
    if (ready) ready();
    until(0.5, [] { return false; }); // let the last instantiations arrive
    result.allJoined = std::all_of(bots.begin(), bots.end(), [](auto& b) { return b->Joined(); });
    totals.streamsRx = totals.rpcsRx = totals.rpcsSent = totals.streamsSent = 0;
    totals.latencyMs.clear();

    const auto start = Clock::now();
    const double cpuAtStart = serverCpu ? serverCpu() : -1.0;
    const double loadAtStart = loadCpu ? loadCpu() : -1.0;
    const double busyAtStart = probes.serverCpusBusy ? probes.serverCpusBusy() : -1.0;
    const double streamEvery = 1.0 / streamRate, rpcEvery = rpcRate > 0 ? 1.0 / rpcRate : 1e9;
    std::vector<double> nextStream(bots.size()), nextRpc(bots.size());
    for (std::size_t i = 0; i < bots.size(); ++i) {
        // Players of one room send out of step, as real ones do: each room's players spread over the
        // interval (the rooms a little apart), so what one receiver gets comes at different times.
        // In step, a room's players send together, and the server finds one receiver's updates
        // already bunched.
        const double phase = pacing.inPhase
                                 ? static_cast<double>(i) / static_cast<double>(bots.size())
                                 : std::fmod(static_cast<double>(i % static_cast<std::size_t>(players)) / players +
                                                 static_cast<double>(i) / static_cast<double>(bots.size()) / players,
                                             1.0);
        nextStream[i] = streamEvery * phase;
        nextRpc[i] = rpcEvery * phase;
    }
    // A bot is serviced when its socket has something, and when it sends (what it sends leaves at
    // once): reading every socket in turn would cost the load more than the server it measures.
    // One poll() a round finds the sockets with something; the thread sleeps between rounds. An
    // epoll set, or blocking in poll(), would make every datagram the server delivers to those
    // sockets wake a waiter, and on loopback the server's sends pay for that.
    std::vector<pollfd> sockets(bots.size());
    for (std::size_t i = 0; i < bots.size(); ++i) sockets[i] = pollfd{bots[i]->Socket(), POLLIN, 0};
    int tick = 0;
    for (;;) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (t >= seconds) break;
        for (std::size_t i = 0; i < bots.size(); ++i) {
            bool sent = false;
            if (t >= nextStream[i]) {
                bots[i]->SendStream(++tick);
                nextStream[i] += streamEvery;
                sent = true;
            }
            if (t >= nextRpc[i]) {
                bots[i]->SendRpc();
                nextRpc[i] += rpcEvery;
                sent = true;
            }
            if (sent) bots[i]->Service();
        }
        if (poll(sockets.data(), sockets.size(), 0) > 0)
            for (std::size_t i = 0; i < bots.size(); ++i)
                if (sockets[i].revents & POLLIN) bots[i]->Service();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (cpuAtStart >= 0.0) result.serverCpu = serverCpu() - cpuAtStart;
    if (loadAtStart >= 0.0) result.loadCpu = loadCpu() - loadAtStart;
    if (busyAtStart >= 0.0) result.serverCpusBusy = probes.serverCpusBusy() - busyAtStart;
    if (probes.serverRssKb) result.serverRssKb = probes.serverRssKb();
    const std::uint64_t expected = totals.rpcsSent * static_cast<std::uint64_t>(players - 1);
    until(3.0, [&] { return totals.rpcsRx >= expected; }); // drain
    result.lost = expected > totals.rpcsRx ? expected - totals.rpcsRx : 0;
    for (auto& b : bots) b->Stop();
    until(0.2, [] { return false; });
    return result;
}

// What one load run is: its rooms, where they go, how the bots send.
struct Plan {
    std::vector<std::string> servers;
    int rooms = 8, players = 8, firstRoom = 0, threads = 1;
    double seconds = 10.0, streamRate = 20.0, rpcRate = 2.0;
    Pacing pacing;
};

// Runs the plan's rooms over its threads, whole rooms each, and sums what they saw. `make` builds
// one bot of a room: (log, totals, room, players).
template <typename B, typename Make>
Result RunLoad(const Plan& plan, Make&& make, Probes probes) {
    struct Shard {
        ew::Log log{"loadtest"};
        Totals totals;
        std::vector<std::unique_ptr<B>> bots;
        std::vector<int> rooms; // of each bot
        Result result;
    };
    const int threads = std::max(1, std::min(plan.threads, plan.rooms));
    std::vector<std::unique_ptr<Shard>> shards;
    for (int t = 0; t < threads; ++t) {
        shards.push_back(std::make_unique<Shard>());
        shards.back()->log.SetConsole(false);
    }
    for (int r = 0; r < plan.rooms; ++r) {
        Shard& shard = *shards[static_cast<std::size_t>(r % threads)];
        for (int p = 0; p < plan.players; ++p) {
            shard.bots.push_back(make(shard.log, shard.totals, plan.firstRoom + r, plan.players));
            shard.rooms.push_back(plan.firstRoom + r);
        }
    }
    Pacing pacing = plan.pacing;
    pacing.connectRate /= threads;
    std::barrier meet(threads);
    probes.loadCpu = [pid = static_cast<int>(getpid())] { return ProcessCpuSeconds(pid); };
    const auto runShard = [&](std::size_t t) {
        Shard& shard = *shards[t];
        const auto startBot = [&](std::size_t i) {
            const int room = shard.rooms[i];
            const std::string& entry = plan.servers[static_cast<std::size_t>(room) % plan.servers.size()];
            if (shard.bots[i]->Start(entry, static_cast<int>(i % static_cast<std::size_t>(plan.players)))) return true;
            fmt::print(stderr, "cannot connect to {}\n", entry);
            return false;
        };
        shard.result = Run(shard.bots, std::function<bool(std::size_t)>(startBot), pacing, plan.players, plan.seconds,
                           plan.streamRate, plan.rpcRate, shard.totals, t == 0 ? probes : Probes{},
                           [&meet] { meet.arrive_and_wait(); });
        shard.bots.clear();
    };
    std::vector<std::thread> running;
    for (std::size_t t = 1; t < shards.size(); ++t) running.emplace_back(runShard, t);
    runShard(0);
    for (auto& thread : running) thread.join();

    Result sum = shards.front()->result;
    sum.totals = {};
    sum.lost = 0;
    sum.allJoined = true;
    for (auto& shard : shards) {
        const Result& r = shard->result;
        const Totals& t = shard->totals;
        sum.totals.streamsRx += t.streamsRx;
        sum.totals.streamsSent += t.streamsSent;
        sum.totals.rpcsRx += t.rpcsRx;
        sum.totals.rpcsSent += t.rpcsSent;
        sum.totals.joined += t.joined;
        sum.totals.latencyMs.insert(sum.totals.latencyMs.end(), t.latencyMs.begin(), t.latencyMs.end());
        sum.lost += r.lost;
        sum.allJoined = sum.allJoined && r.allJoined;
        sum.seconds = std::max(sum.seconds, r.seconds);
    }
    auto& l = sum.totals.latencyMs;
    std::sort(l.begin(), l.end());
    if (!l.empty()) {
        sum.p50 = l[l.size() / 2];
        sum.p99 = l[std::min(l.size() - 1, l.size() * 99 / 100)];
    }
    return sum;
}

void Print(const char* label, const Plan& plan, const Result& r) {
    const int rooms = plan.rooms, players = plan.players;
    std::string cpu;
    if (r.serverCpu >= 0.0) {
        const double cores = r.serverCpu / r.seconds;
        cpu = fmt::format(" server_cores={:.3f} players_per_core={:.0f}", cores,
                          cores > 0 ? rooms * players / cores : 0.0);
    }
    // Each update a bot sends is owed to every other player of its room.
    const double owed = static_cast<double>(r.totals.streamsSent) * (players - 1);
    const std::string busy =
        r.serverCpusBusy >= 0.0 ? fmt::format(" server_cpus_busy={:.3f}", r.serverCpusBusy / r.seconds) : "";
    fmt::print("{}: rooms={} players={} streams_rx={} rpcs_sent={} rpcs_rx={} lost_reliable={} p50_ms={:.2f} "
               "p99_ms={:.2f} msgs_per_s={:.0f}{} servers={} load_cores={:.3f} threads={} stream_delivery={:.4f} joined={}{}\n",
               label, rooms, rooms * players, r.totals.streamsRx, r.totals.rpcsSent, r.totals.rpcsRx, r.lost, r.p50,
               r.p99, static_cast<double>(r.totals.streamsRx + r.totals.rpcsRx) / r.seconds, cpu, plan.servers.size(),
               r.loadCpu >= 0.0 ? r.loadCpu / r.seconds : -1.0, std::max(1, std::min(plan.threads, rooms)),
               owed > 0 ? static_cast<double>(r.totals.streamsRx) / owed : 0.0, r.totals.joined, busy);
}

// The raw relay on its own until SIGINT or SIGTERM.
int ServeRelay(const std::string& bind, std::uint16_t port, std::size_t peers) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // the relay's thread inherits the mask
    enet_initialize();
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, bind.c_str()) != 0) {
        fmt::print(stderr, "not an address: {}\n", bind);
        return 2;
    }
    address.port = port;
    ENetHost* host = enet_host_create(&address, peers, 2, 0, 0);
    if (!host) {
        fmt::print(stderr, "cannot start the raw relay on {}:{}\n", bind, port);
        return 2;
    }
    std::atomic<bool> stop{false};
    std::thread relay([&] { RunRawRelay(host, stop); });
    fmt::print("relay: listening on {}:{}\n", bind, host->address.port);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    stop = true;
    relay.join();
    fmt::print("relay: datagrams_out={} over the whole run\n", host->totalSentPackets);
    enet_host_destroy(host);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Load test of the Emberwild room service"};
    std::string server;
    std::vector<std::string> servers;
    int rooms = 8, players = 8;
    double seconds = 10.0, streamRate = 20.0, rpcRate = 2.0;
    bool baseline = false;
    int serverPid = 0, firstRoom = 0;
    Pacing pacing;
    int abuseObjects = 0, abuseObjectBytes = 15000, abuseJoiners = 8;
    double abuseFloodSeconds = 0.0, abuseFloodRate = 200.0;
    auto* one = app.add_option("--server", server, "Room server as HOST:PORT");
    auto* several = app.add_option("--servers", servers, "Entry points as HOST:PORT,HOST:PORT,...: the rooms spread over them")
                        ->delimiter(',')
                        ->excludes(one);
    one->excludes(several);
    app.add_option("--rooms", rooms, "Rooms")->check(CLI::Range(1, 4096))->capture_default_str();
    app.add_option("--players", players, "Bot players per room")->check(CLI::Range(2, 64))->capture_default_str();
    app.add_option("--seconds", seconds, "Seconds of traffic")->check(CLI::PositiveNumber)->capture_default_str();
    app.add_option("--stream-rate", streamRate, "State stream updates per second per bot")
        ->check(CLI::Range(1.0, 1000.0))
        ->capture_default_str();
    app.add_option("--rpc-rate", rpcRate, "Reliable procedures per second per bot")
        ->check(CLI::Range(0.0, 1000.0))
        ->capture_default_str();
    app.add_flag("--baseline", baseline, "Also run the same traffic through a raw ENet relay, for the ratio");
    app.add_option("--server-pid", serverPid, "The server's process, to read its processor time and memory")
        ->check(CLI::PositiveNumber);
    app.add_option("--first-room", firstRoom, "Number of the first room (load-N), for several load processes")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--abuse-objects", abuseObjects, "Objects kept in one more room whose joiners never read")
        ->check(CLI::Range(0, 100000))
        ->capture_default_str();
    app.add_option("--abuse-object-bytes", abuseObjectBytes, "Bytes of each of those objects")
        ->check(CLI::Range(1, 16000))
        ->capture_default_str();
    app.add_option("--abuse-joiners", abuseJoiners, "Joiners of that room that never read")
        ->check(CLI::Range(0, 256))
        ->capture_default_str();
    app.add_option("--abuse-flood-seconds", abuseFloodSeconds, "Seconds of reliable events to those joiners")
        ->check(CLI::Range(0.0, 600.0))
        ->capture_default_str();
    app.add_option("--abuse-flood-rate", abuseFloodRate, "Those events a second")
        ->check(CLI::Range(1.0, 10000.0))
        ->capture_default_str();
    app.add_option("--connect-rate", pacing.connectRate, "Bots that start connecting a second (0: all at once)")
        ->check(CLI::Range(0.0, 1e6))
        ->capture_default_str();
    app.add_option("--join-seconds", pacing.joinSeconds, "Seconds the bots may take to get into their rooms")
        ->check(CLI::Range(1.0, 600.0))
        ->capture_default_str();
    app.add_option("--start-at", pacing.startAt, "Unix time at which the traffic starts, for several load processes")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--in-phase", pacing.inPhase, "A room's players send their updates together, not spread out");
    bool game = false;
    ew::loadtest::GameLoadOptions gameOptions;
    app.add_flag("--game", game, "Play the game: devices with the game's content and its bot, not protocol bots");
    app.add_option("--backend", gameOptions.backend, "--game: the game backend as HOST:PORT (default: the server's port + 1)");
    app.add_option("--fps", gameOptions.fps, "--game: frames a second each device aims at")
        ->check(CLI::Range(1, 240))
        ->capture_default_str();
    app.add_option("--threads", gameOptions.threads, "Threads driving the bots (or stepping the devices), whole rooms each")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--probe-rate", gameOptions.probeRate, "--game: reliable probes a second per device")
        ->check(CLI::Range(0.0, 100.0))
        ->capture_default_str();
    bool raw = false;
    int relayPort = -1;
    std::string relayBind = "127.0.0.1";
    app.add_flag("--raw", raw, "The bots speak to a raw relay (--serve-relay) at --server, not to a room server");
    app.add_option("--serve-relay", relayPort, "Only run the raw relay on this UDP port until SIGINT or SIGTERM")
        ->check(CLI::Range(0, 65535));
    app.add_option("--relay-bind", relayBind, "Address the raw relay listens on")->capture_default_str();
    std::string serverCpuList;
    app.add_option("--server-cpus", serverCpuList,
                   "Processors the server is pinned to, as 7-8,10: how busy they were, kernel work included");
    CLI11_PARSE(app, argc, argv);
    std::vector<int> serverCpus;
    if (!serverCpuList.empty() && (serverCpus = ew::loadtest::ParseCpuList(serverCpuList)).empty()) {
        fmt::print(stderr, "--server-cpus wants a list such as 7-8,10, not {}\n", serverCpuList);
        return 2;
    }
    if (relayPort >= 0) return ServeRelay(relayBind, static_cast<std::uint16_t>(relayPort), 4095);
    if (!server.empty()) servers = {server};
    if (servers.empty()) {
        fmt::print(stderr, "--server or --servers is required\n");
        return 2;
    }
    for (const std::string& entry : servers) {
        std::string host;
        std::uint16_t port = 0;
        if (!ParseHostPort(entry, host, port)) {
            fmt::print(stderr, "not HOST:PORT: {}\n", entry);
            return 2;
        }
    }

    if (game) {
        gameOptions.servers = servers;
        gameOptions.rooms = rooms;
        gameOptions.players = players;
        gameOptions.firstRoom = firstRoom;
        gameOptions.seconds = seconds;
        gameOptions.serverPid = serverPid;
        // Devices log in and load the island before they play: more time than protocol bots.
        gameOptions.joinSeconds = app.get_option("--join-seconds")->count() > 0 ? pacing.joinSeconds : 60.0;
        return ew::loadtest::RunGameLoad(gameOptions);
    }

    Plan plan;
    plan.servers = servers;
    plan.rooms = rooms;
    plan.players = players;
    plan.firstRoom = firstRoom;
    plan.threads = gameOptions.threads;
    plan.seconds = seconds;
    plan.streamRate = streamRate;
    plan.rpcRate = rpcRate;
    plan.pacing = pacing;
    const int total = rooms * players;
    Probes probes;
    if (serverPid > 0) {
        probes.serverCpu = [serverPid] { return ProcessCpuSeconds(serverPid); };
        probes.serverRssKb = [serverPid] { return ResidentKb(serverPid); };
    }
    if (!serverCpus.empty()) probes.serverCpusBusy = [serverCpus] { return ew::loadtest::ProcessorsBusySeconds(serverCpus); };

    if (raw) {
        const Result r = RunLoad<RawBot>(
            plan, [](ew::Log&, Totals& t, int room, int) { return std::make_unique<RawBot>(t, room); }, probes);
        Print("raw", plan, r);
        if (!r.allJoined) fmt::print(stderr, "only {} of {} bots got into their rooms\n", r.totals.joined, total);
        return r.lost == 0 && r.allJoined ? 0 : 1;
    }

    ew::Log log("loadtest");
    log.SetConsole(false);
    std::unique_ptr<AbuseRoom> abuse;
    if (abuseObjects > 0 || abuseFloodSeconds > 0) {
        abuse = std::make_unique<AbuseRoom>(log, abuseObjects, abuseObjectBytes, abuseJoiners, abuseFloodSeconds,
                                            abuseFloodRate);
        abuse->Start(servers.front());
        fmt::print("abuse: {} objects of {} bytes kept, {} joiners not reading\n", abuseObjects, abuseObjectBytes,
                   abuseJoiners);
    }

    const long rssBefore = serverPid > 0 ? ResidentKb(serverPid) : -1;
    const Result main = RunLoad<Bot>(
        plan,
        [](ew::Log& l, Totals& t, int room, int roomPlayers) { return std::make_unique<Bot>(l, t, room, roomPlayers); },
        probes);
    Print("loadtest", plan, main);
    if (rssBefore >= 0 && main.serverRssKb >= 0)
        fmt::print("memory: server_rss_kb before={} with_rooms={} per_room_kb={:.1f} servers={}\n", rssBefore,
                   main.serverRssKb, static_cast<double>(main.serverRssKb - rssBefore) / rooms, servers.size());
    if (!main.allJoined) fmt::print(stderr, "only {} of {} bots got into their rooms\n", main.totals.joined, total);

    if (baseline) {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        ENetHost* host = enet_host_create(&address, static_cast<std::size_t>(total) + 16, 2, 0, 0);
        if (!host) {
            fmt::print(stderr, "cannot start the raw relay\n");
            return 2;
        }
        std::atomic<bool> stop{false};
        std::thread relay([&] { RunRawRelay(host, stop); });
        Plan rawPlan = plan;
        rawPlan.servers = {fmt::format("127.0.0.1:{}", host->address.port)};
        rawPlan.pacing.startAt = 0.0; // after the server's run: nothing to meet
        Probes relayProbes;
        relayProbes.serverCpu = [&relay] { return ThreadCpuSeconds(relay); };
        const Result base = RunLoad<RawBot>(
            rawPlan, [](ew::Log&, Totals& t, int room, int) { return std::make_unique<RawBot>(t, room); },
            relayProbes);
        stop = true;
        relay.join();
        fmt::print("baseline relay: datagrams_out={} over the whole run\n", host->totalSentPackets);
        enet_host_destroy(host);
        Print("baseline", rawPlan, base);
        const double mainRate = static_cast<double>(main.totals.streamsRx + main.totals.rpcsRx) / main.seconds;
        const double baseRate = static_cast<double>(base.totals.streamsRx + base.totals.rpcsRx) / base.seconds;
        fmt::print("ratio: server/baseline message rate = {:.1f}% servers={}\n",
                   baseRate > 0 ? 100.0 * mainRate / baseRate : 0.0, servers.size());
    }
    return main.lost == 0 && main.allJoined ? 0 : 1;
}
