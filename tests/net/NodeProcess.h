/*
 * Starts child processes, finds the ports they listen on and drives several clients from the
 * test's one thread. The nodes pick their ports themselves and print them, so a node's address
 * holds only after its Start returned true; redis-server is told its port instead, which keeps its
 * URL the same over a restart. A player does nothing between calls: Until services the clients it
 * is given, and their callbacks fill the counters and lists that the tests' conditions read.
 * StreamsFlow pumps through Until as well, so its list needs both players.
 */
#pragma once
// Real room service nodes for the tests: emberwild-server processes on 127.0.0.1, a redis-server
// started by the test on a free port, and players that speak the protocol over UDP.
#include "net/client/RoomClient.h"
#include "net/transport/Enet.h"

#include "testkit/ChildProcess.h"

#include <fmt/format.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ew::net::test {

// A TCP port nobody listens on just now.
inline int FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from this initialisation, so bind lets the kernel choose one and
    // getsockname reads it back; 0 is returned when either fails.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

inline std::string RedisServerPath() {
    for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (std::filesystem::exists(path)) return path;
    return {};
}

// A redis-server of the test's own, without persistence: a restart starts empty.
class RedisServer : public ew::testkit::ChildProcess {
public:
    // Can be called again after a Stop with the same port: the nodes then find Redis at the URL
    // they were started with.
    bool Start(int port) {
        m_Port = port;
        return ChildProcess::Start(RedisServerPath(), {"--port", std::to_string(port), "--bind", "127.0.0.1",
                                                       "--save", "", "--appendonly", "no"}) &&
               WaitFor("Ready to accept connections", 5.0);
    }
    std::string Url() const { return fmt::format("redis://127.0.0.1:{}", m_Port); }

private:
    int m_Port = 0;
};

// A join key file every node of a test shares.
struct JoinKeyFile {
    JoinKeyFile() : path(std::filesystem::temp_directory_path() / fmt::format("ew-join-key-{}", getpid())) {
        // The temporary stream closes at the end of this statement, so the key is written out
        // before a node is started with the path.
        std::ofstream(path) << "8899aabbccddeeff00112233445566778899aabbccddeeff0011223344556677\n";
    }
    ~JoinKeyFile() { std::filesystem::remove(path); }
    std::filesystem::path path;
};

// One emberwild-server process.
class ServerNode : public ew::testkit::ChildProcess {
public:
    bool Start(std::vector<std::string> args) {
        std::vector<std::string> all{"--bind", "127.0.0.1", "--port", "0", "--no-backend"};
        all.insert(all.end(), args.begin(), args.end());
        if (!ChildProcess::Start("emberwild-server", all) || !WaitFor("Listening on 127.0.0.1:", 5.0)) return false;
        const std::string marker = "Listening on 127.0.0.1:";
        const std::string& out = Output();
        m_Port = std::stoi(out.substr(out.find(marker) + marker.size()));
        return m_Port > 0;
    }
    std::string Address() const { return fmt::format("127.0.0.1:{}", m_Port); }

private:
    int m_Port = 0;
};

struct UdpPlayer : RoomClientListener {
    explicit UdpPlayer(const std::string& name) : log(name), client(log, transport) {
        log.SetConsole(false);
        client.SetListener(this);
        client.SetNickname(name);
        client.SetUserId("id-" + name);
    }
    void OnConnectedToMaster() override { ++connected; }
    void OnDisconnected(DisconnectCause) override { ++disconnected; }
    void OnRoomListUpdate(const std::vector<RoomListing>& rooms) override {
        listed.clear();
        for (const RoomListing& r : rooms) listed.push_back(fmt::format("{}:{}", r.name, r.playerCount));
    }
    void OnJoinedRoom() override { ++joined; }
    void OnCreateRoomFailed(std::int32_t, const std::string& m) override { failures.push_back(m); }
    void OnJoinRoomFailed(std::int32_t, const std::string& m) override { failures.push_back(m); }
    void OnStream(const msg::StreamData&) override { ++streams; }

    // The client is built from the log and the transport, so both must be declared before it.
    ew::Log log;
    EnetClientTransport transport;
    RoomClient client;
    int connected = 0, disconnected = 0, joined = 0, streams = 0;
    std::vector<std::string> listed;
    std::vector<std::string> failures;
};

// The condition is checked after each round and once more at the deadline. A condition that stays
// false turns this into a plain pump for the given time.
inline bool Until(std::vector<UdpPlayer*> players, const std::function<bool()>& done, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (UdpPlayer* p : players) p->client.Service();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

inline RoomOptions ListedRoom(std::uint8_t maxPlayers = 8) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.lobby = LobbyKey{"EmberwildLobby", LobbyType::SqlLobby};
    return o;
}

// The owner instantiates its player and streams it a few times; true when `to` got them.
inline bool StreamsFlow(UdpPlayer& from, UdpPlayer& to, std::vector<UdpPlayer*> all) {
    msg::Instantiate player;
    player.viewId = from.client.AllocateViewId();
    player.templatePath = "Player";
    from.client.Instantiate(player);
    // Streams heard earlier don't count, so the check can be repeated on the same pair. Up to 40
    // sends with 20 ms of servicing each give five streams about 0.8 s to arrive, and later ones
    // make up for lost ones.
    const int before = to.streams;
    for (int i = 0; i < 40 && to.streams < before + 5; ++i) {
        from.client.SendStream(player.viewId, {Value(ew::Vector3(static_cast<float>(i), 0.f, 0.f))});
        Until(all, [] { return false; }, 0.02);
    }
    return to.streams >= before + 5;
}

} // namespace ew::net::test
