/*
 * Drives a room server and its clients by hand, frame by frame, on a clock that moves only when a
 * test steps it, so no test waits in real time. RoomRig::Step carries the network forward, lets
 * the server read and update, then services the peers, whose callbacks become text lines. Tests
 * act through a peer's client, call Settle so that answers can arrive, then search the lines with
 * Saw or With. A peer is serviced only while it is in the rig's peers vector; taken out, it stops
 * reading.
 */
#pragma once
// A room server on the loopback network and protocol-level clients that record what reaches them
// as short readable lines, stepped together.
#include "engine/base/Log.h"
#include "game/core/RemoteProcedures.h"
#include "net/client/RoomClient.h"
#include "net/server/RoomServer.h"
#include "net/transport/Loopback.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ew::net::test {

inline constexpr const char* kAddress = "loop:rooms";
inline constexpr const char* kApp = "1.2";

struct Peer : RoomClientListener {
    // The client is given this object as its listener, so a Peer must stay at one address; the rig
    // therefore holds each through a unique_ptr.
    Peer(LoopbackNetwork& network, std::string name)
        : log(name), transport(network.CreateClient()), client(log, *transport) {
        log.SetConsole(false);
        client.SetListener(this);
        client.SetNickname(name);
        client.SetUserId("id-" + name);
    }

    void OnConnectedToMaster() override { Add("connected"); }
    void OnConnectionFailed(DisconnectCause c) override { Add(fmt::format("connection failed {}", DisconnectCauseName(c))); }
    void OnDisconnected(DisconnectCause c) override { Add(fmt::format("disconnected {}", DisconnectCauseName(c))); }
    void OnJoinedLobby() override { Add("lobby joined"); }
    // One update gives one line however many rooms it lists, for example "rooms First:1/8", and
    // just "rooms" for an empty list.
    void OnRoomListUpdate(const std::vector<RoomListing>& rooms) override {
        ++roomLists;
        std::string line = "rooms";
        for (const RoomListing& r : rooms) line += fmt::format(" {}:{}/{}", r.name, r.playerCount, r.maxPlayers);
        Add(line);
    }
    void OnCreatedRoom() override { Add("created"); }
    // Reads the room back from the client, so the line shows the state the client holds when the
    // callback runs, for example "joined R as 2 master 1 scene -1".
    void OnJoinedRoom() override {
        Add(fmt::format("joined {} as {} master {} scene {}", client.Room()->name, client.LocalActor(),
                        client.Room()->masterActor, client.Room()->sceneIndex));
    }
    void OnCreateRoomFailed(std::int32_t code, const std::string& m) override { Add(fmt::format("create failed {} {}", code, m)); }
    void OnJoinRoomFailed(std::int32_t code, const std::string& m) override { Add(fmt::format("join failed {} {}", code, m)); }
    void OnLeftRoom() override { Add("left room"); }
    void OnPlayerEnteredRoom(const PlayerInfo& p) override { Add(fmt::format("player+ {} {}", p.actor, p.nickname)); }
    void OnPlayerLeftRoom(const PlayerInfo& p) override { Add(fmt::format("player- {} {}", p.actor, p.nickname)); }
    void OnMasterClientSwitched(const PlayerInfo& p) override { Add(fmt::format("master {}", p.actor)); }
    void OnPlayerNicknameChanged(const PlayerInfo& p) override { Add(fmt::format("nick {} {}", p.actor, p.nickname)); }
    void OnSceneChangeRequested(std::int32_t i) override { Add(fmt::format("scene {}", i)); }
    void OnInstantiated(const msg::Instantiated& m) override {
        Add(fmt::format("inst {} {} by {} {}", m.viewId, m.templatePath, m.owner, Value(m.data).ToString()));
    }
    void OnDestroyed(std::int32_t viewId) override { Add(fmt::format("destroy {}", viewId)); }
    void OnRpc(const msg::RpcCall& m) override {
        Add(fmt::format("rpc {} {} from {} {}", m.viewId, m.name, m.sender, Value(m.args).ToString()));
    }
    void OnStream(const msg::StreamData& m) override {
        Add(fmt::format("stream {} from {} {}", m.viewId, m.sender, Value(m.values).ToString()));
    }
    void OnEvent(std::uint8_t code, const Value& content, const PlayerInfo& sender) override {
        Add(fmt::format("event {} from {} {}", code, sender.actor, content.ToString()));
    }

    void Add(std::string line) { lines.push_back(std::move(line)); }
    // The whole line must match; With is the one that takes a prefix.
    bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // Lines starting with the prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        // Looks for the prefix at position 0 only. It may end inside a number: "event 2 from 1"
        // also matches a line from actor 12, so end it with a space where that matters.
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    // The client is built on the log and the transport, so both are declared before it and
    // destroyed after it.
    ew::Log log;
    std::unique_ptr<LoopbackClientTransport> transport;
    RoomClient client;
    std::vector<std::string> lines;
    int roomLists = 0;
};

struct RoomRig {
    static constexpr double kStep = 1.0 / 60.0;

    explicit RoomRig(LoopbackConditions c = {})
        : conditions(c), network(c), transport(network.CreateServer(kAddress)),
          server(serverLog, *transport, registry) {
        serverLog.SetConsole(false);
        // Procedures are registered for this version alone, which is why a greeting that names
        // "1.1" is refused.
        server.SetProcedures(kApp, ew::game::RemoteProcedureTable());
    }

    // The reference stays good when more peers are added, since the vector moves pointers and not
    // the peers.
    Peer& AddPeer(const std::string& name) {
        peers.push_back(std::make_unique<Peer>(network, name));
        return *peers.back();
    }
    // A peer connected (application 1.2 unless given) and, optionally, in the lobby.
    Peer& Connected(const std::string& name, const std::string& app = kApp) {
        Peer& p = AddPeer(name);
        p.client.Connect(kAddress, app);
        // The frames grow with the delay: at 0.5 s Settle runs 6 + 0.5 * 4 * 60 = 126 of them, so
        // the greeting is normally answered before the peer is handed back.
        Settle();
        return p;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The network and the server's clock advance by the same amount, so delays and
            // timeouts agree. Peers come last and can see what the server sent in this frame,
            // while what they send waits for a later one.
            network.Advance(kStep);
            now += kStep;
            transport->Poll(server);
            server.Update(now);
            for (auto& p : peers) p->client.Service();
        }
    }
    // Enough frames for any message to make a round trip at the current delay.
    void Settle() { Step(6 + static_cast<int>(conditions.delay * 4 / kStep)); }

    // A room made by `master` and joined by the others, in order.
    void MakeRoom(const std::string& room, std::vector<Peer*> members, RoomOptions options = {},
                  std::optional<std::string> secret = {}) {
        // Zero stands for "not given" here, so a test cannot use MakeRoom to ask for a room with
        // maxPlayers 0.
        if (options.maxPlayers == 0) options.maxPlayers = 8;
        // The list must not be empty. Its first member creates the room, and settling before each
        // join keeps actor numbers in list order: for Ann, Bob and Cid they are 1, 2 and 3.
        members[0]->client.CreateRoom(room, options, secret);
        Settle();
        for (std::size_t i = 1; i < members.size(); ++i) {
            members[i]->client.JoinRoom(room, secret);
            Settle();
        }
    }

    // Kept beside the network because Settle works out its frames from the delay.
    LoopbackConditions conditions;
    LoopbackNetwork network;
    ew::Log serverLog{"server"};
    // The log, this transport and the registry are passed to the server's constructor, so they are
    // declared ahead of it.
    std::unique_ptr<LoopbackServerTransport> transport;
    LocalRoomRegistry registry;
    RoomServer server;
    double now = 0.0;
    // Declared last and so destroyed first, while the network that made their transports still
    // exists.
    std::vector<std::unique_ptr<Peer>> peers;
};

} // namespace ew::net::test
