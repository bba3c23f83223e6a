// Several room hosts sharing one registry, as the workers of one process do: a room request for a
// room another host holds is redirected there with a join token, and the client follows it without
// the game hearing anything but the room it asked for.
#include "RoomRig.h"

#include <gtest/gtest.h>

using namespace ew::net;
using namespace ew::net::test;

namespace {

constexpr const char* kKeyHex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

JoinKey TestKey() {
    std::string error;
    return *JoinKey::FromHex(kKeyHex, error);
}

// Room hosts at 127.0.0.1:7001, :7002, ... on one loopback network; the first is the entry.
struct NodeRig {
    static constexpr double kStep = 1.0 / 60.0;

    // Without place the hosts get no placement. The signer's tokens last 10 s, which the expired
    // case below relies on.
    explicit NodeRig(std::size_t hosts, bool place = true) : signer(TestKey(), 10.0) {
        std::vector<HostAddress> addresses;
        for (std::size_t i = 0; i < hosts; ++i)
            addresses.push_back(HostAddress{fmt::format("node/{}", i), "127.0.0.1", static_cast<std::uint16_t>(7001 + i)});
        // Built in the same order as the hosts, since Step reports each host's load by its index.
        placement = std::make_unique<RoomPlacement>(addresses);
        for (std::size_t i = 0; i < hosts; ++i) {
            auto host = std::make_unique<Host>(network, addresses[i], registry);
            // Only host 0 is an entry; the others take a player only with a join token.
            host->server.SetHost(addresses[i], i == 0);
            host->server.SetJoinTokens(&signer);
            if (place) host->server.SetPlacement(placement.get());
            this->hosts.push_back(std::move(host));
        }
    }
    std::string Address(std::size_t host) const { return fmt::format("127.0.0.1:{}", 7001 + host); }

    // Peers are held by pointer, so a returned reference stays valid when later calls make the
    // vector grow. Time moves for the whole rig here, so messages queued by other peers are
    // handled too.
    Peer& Connected(const std::string& name, std::size_t host = 0) {
        peers.push_back(std::make_unique<Peer>(network, name));
        peers.back()->client.Connect(Address(host), kApp);
        Settle();
        return *peers.back();
    }
    // A frame runs in a fixed order: the network's time, then each host, then the clients. What a
    // client sends in Service is therefore polled in a later frame at the earliest. Each host
    // reports its load after its Update, so the placement gets figures that include the requests
    // just handled.
    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            network.Advance(kStep);
            now += kStep;
            for (std::size_t i = 0; i < hosts.size(); ++i) {
                if (!hosts[i]->transport) continue; // taken down by the test
                hosts[i]->transport->Poll(hosts[i]->server);
                hosts[i]->server.Update(now);
                placement->Report(i, hosts[i]->server.Stats().players, hosts[i]->server.RoomCount());
            }
            for (auto& p : peers) p->client.Service();
        }
    }
    // 12 frames of 1/60 s make 0.2 s of simulated time, which has to cover a whole redirect: the
    // answer, the new connection and the join.
    void Settle() { Step(12); }

    struct Host {
        Host(LoopbackNetwork& network, const HostAddress& address, RoomRegistry& registry)
            : transport(network.CreateServer(fmt::format("{}:{}", address.host, address.port))),
              server(log, *transport, registry) {
            log.SetConsole(false);
            server.SetProcedures(kApp, ew::game::RemoteProcedureTable());
        }
        // The order matters: the server is built from the log and from *transport, so both come
        // first. Once a test resets the transport the server must not be run any more, which is
        // why Step passes over such a host.
        ew::Log log{"host"};
        std::unique_ptr<LoopbackServerTransport> transport;
        RoomServer server;
    };

    // The hosts use the network, the registry, the signer and the placement through references and
    // pointers, so these are declared first and destroyed last.
    LoopbackNetwork network;
    LocalRoomRegistry registry;
    JoinTokenSigner signer;
    std::unique_ptr<RoomPlacement> placement;
    std::vector<std::unique_ptr<Host>> hosts;
    std::vector<std::unique_ptr<Peer>> peers;
    double now = 0.0;
};

RoomOptions Eight() {
    RoomOptions o;
    o.maxPlayers = 8;
    o.lobby = LobbyKey{"EmberwildLobby", LobbyType::SqlLobby};
    return o;
}

// What a game device would have heard: connection, lobby and room callbacks, not the streams.
std::vector<std::string> Callbacks(const Peer& p) {
    std::vector<std::string> out;
    for (const std::string& line : p.lines)
        if (line.rfind("stream", 0) != 0 && line.rfind("inst", 0) != 0) out.push_back(line);
    return out;
}

} // namespace

TEST(NodeRedirect, AJoinThroughTheEntryEndsInTheRoomOfAnotherHostWithStreamsFlowing) {
    NodeRig rig(2);
    Peer& ann = rig.Connected("Ann");
    Peer& bob = rig.Connected("Bob");
    // The entry already holds a player in a room of its own, so the next room goes to the other host.
    Peer& cid = rig.Connected("Cid");
    cid.client.CreateRoom("Busy", Eight());
    rig.Settle();
    ann.client.JoinOrCreateRoom("Island", Eight());
    rig.Settle();
    ASSERT_TRUE(ann.client.InRoom()) << ann.client.Failure();
    EXPECT_EQ(rig.hosts[0]->server.RoomCount(), 1u);
    EXPECT_EQ(rig.hosts[1]->server.RoomCount(), 1u);
    EXPECT_EQ(ann.client.Address(), rig.Address(1));

    bob.client.JoinRoom("Island");
    rig.Settle();
    ASSERT_TRUE(bob.client.InRoom()) << bob.client.Failure();
    EXPECT_EQ(bob.client.Address(), rig.Address(1));
    EXPECT_EQ(rig.hosts[0]->server.Stats().redirects, 2u);

    // The game heard nothing of the move: one connection, one room.
    EXPECT_EQ(Callbacks(ann), (std::vector<std::string>{"connected", "created", "joined Island as 1 master 1 scene -1",
                                                         "player+ 2 Bob"}));
    EXPECT_EQ(Callbacks(bob), (std::vector<std::string>{"connected", "joined Island as 2 master 1 scene -1"}));

    msg::Instantiate player;
    player.viewId = ann.client.AllocateViewId();
    player.templatePath = "Player";
    ann.client.Instantiate(player);
    rig.Settle();
    for (int i = 0; i < 3; ++i) {
        ann.client.SendStream(player.viewId, {Value(static_cast<float>(i))});
        rig.Step(2);
    }
    rig.Settle();
    EXPECT_EQ(bob.With("stream"), (std::vector<std::string>{"stream 100001 from 1 [0f]", "stream 100001 from 1 [1f]",
                                                             "stream 100001 from 1 [2f]"}));
}

TEST(NodeRedirect, TwoPlayersRacingJoinOrCreateOnTwoHostsEndInOneRoom) {
    // Each host would make the room itself: only the registry's claim decides.
    NodeRig rig(2, false);
    // The rig made only host 0 an entry. Bob comes to host 1 without a token, so it has to be an
    // entry too or it would refuse the request.
    rig.hosts[1]->server.SetHost(HostAddress{"node/1", "127.0.0.1", 7002}, true);
    Peer& ann = rig.Connected("Ann", 0);
    Peer& bob = rig.Connected("Bob", 1);
    ann.client.JoinOrCreateRoom("Island", Eight());
    bob.client.JoinOrCreateRoom("Island", Eight());
    rig.Settle();
    ASSERT_TRUE(ann.client.InRoom()) << ann.client.Failure();
    ASSERT_TRUE(bob.client.InRoom()) << bob.client.Failure();
    EXPECT_EQ(rig.hosts[0]->server.RoomCount() + rig.hosts[1]->server.RoomCount(), 1u);
    EXPECT_EQ(ann.client.Room()->players.size(), 2u);
    EXPECT_EQ(bob.client.Room()->players.size(), 2u);
    EXPECT_EQ(ann.client.Address(), bob.client.Address());
}

TEST(NodeRedirect, NewRoomsAreSpreadOverTheHosts) {
    NodeRig rig(3);
    std::vector<Peer*> creators;
    for (int i = 0; i < 6; ++i) creators.push_back(&rig.Connected(fmt::format("P{}", i)));
    // All at once, before any creator has arrived where its room was placed.
    for (int i = 0; i < 6; ++i) creators[i]->client.CreateRoom(fmt::format("Room {}", i), Eight());
    rig.Settle();
    for (Peer* p : creators) EXPECT_TRUE(p->client.InRoom()) << p->client.Failure();
    // Six rooms on three hosts come out even only if a room counts from the moment it is placed:
    // loads of 0, 0, 0 become 1, 1, 1 after three requests and 2, 2, 2 after six. Had the
    // placement waited for reports, requests handled in the same frame would all have seen idle
    // hosts.
    for (auto& host : rig.hosts) EXPECT_EQ(host->server.RoomCount(), 2u);
}

TEST(NodeRedirect, TheLobbyListsTheRoomsOfEveryHost) {
    NodeRig rig(2);
    Peer& watcher = rig.Connected("Watcher");
    watcher.client.JoinLobby(Eight().lobby);
    rig.Settle();
    Peer& cid = rig.Connected("Cid");
    cid.client.CreateRoom("On the entry", Eight());
    rig.Settle();
    Peer& ann = rig.Connected("Ann");
    ann.client.CreateRoom("Elsewhere", Eight());
    // Half a second rather than Settle's 0.2 s, as room lists go out at intervals.
    rig.Step(30);
    // Without this the list could hold two rooms of the entry itself and prove nothing about other
    // hosts.
    ASSERT_EQ(ann.client.Address(), rig.Address(1));
    EXPECT_EQ(watcher.With("rooms").back(), "rooms On the entry:1/8 Elsewhere:1/8");
    // Ann was alone there, so the room closes on host 1 and has to vanish from a list sent by host
    // 0.
    ann.client.LeaveRoom();
    rig.Step(30);
    EXPECT_EQ(watcher.With("rooms").back(), "rooms On the entry:1/8");
}

TEST(NodeRedirect, AHostThatIsNotAnEntryLetsInOnlyWhatAValidTokenGrants) {
    NodeRig rig(2);
    // Wall-clock milliseconds, not the rig's simulated time that starts at 0. The cases run one
    // after another with tokens issued up front, so the loop has to reach the valid one within its
    // 10 s.
    const std::int64_t now = UnixMillis();
    const JoinGrant grant{kApp, "Island", "id-Ann", "node/1"};
    const JoinTokenSigner otherKey(JoinKey::Random(), 10.0);
    struct Case {
        const char* name;
        std::string token;
        std::string failure; // what the client is told; empty when it gets in
    };
    // Changes one field of a grant that would be accepted, so a refusal can come from that field
    // alone.
    const auto withGrant = [&](auto change) {
        JoinGrant g = grant;
        change(g);
        return rig.signer.Issue(g, now);
    };
    std::string tampered = rig.signer.Issue(grant, now);
    // Picks a character that differs from the present one in either case, so the token is changed
    // whatever it ended in.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    // A token signed with another key, an altered one and one for another room, user or host get
    // the same answer; the missing, the malformed and the expired one have answers of their own.
    // The expired token was issued 11 s ago with a life of 10 s.
    const std::vector<Case> cases = {
        {"no token", "", "Operation not allowed now (this room host takes players the service sent, with a join token)"},
        {"garbage", "not a token", "Bad request (the join token is malformed)"},
        {"another key", otherKey.Issue(grant, now), "Bad request (the join token was not issued for this room, user id and host)"},
        {"tampered", tampered, "Bad request (the join token was not issued for this room, user id and host)"},
        {"another room", withGrant([](JoinGrant& g) { g.room = "Other"; }),
         "Bad request (the join token was not issued for this room, user id and host)"},
        {"another user", withGrant([](JoinGrant& g) { g.userId = "id-Bob"; }),
         "Bad request (the join token was not issued for this room, user id and host)"},
        {"another host", withGrant([](JoinGrant& g) { g.hostId = "node/0"; }),
         "Bad request (the join token was not issued for this room, user id and host)"},
        {"expired", rig.signer.Issue(grant, now - 11000), "Bad request (the join token has expired)"},
        {"valid", rig.signer.Issue(grant, now), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer& ann = rig.Connected("Ann", 1);
        msg::JoinOrCreateRoom request{"Island", Eight(), std::nullopt, c.token};
        // Sent through the transport rather than by a client call, so the test decides which token
        // goes with the request.
        ann.transport->Send(Channel::Reliable, EncodeMessage(request));
        rig.Settle();
        if (c.failure.empty()) {
            EXPECT_TRUE(ann.Saw("joined Island as 1 master 1 scene -1"));
        } else {
            // The code follows from the first letter of the text: "Operation not allowed" goes
            // with -2, "Bad request" with -3.
            EXPECT_EQ(ann.With("join failed"), std::vector<std::string>{fmt::format("join failed {} {}",
                                                                                    c.failure[0] == 'O' ? -2 : -3,
                                                                                    c.failure)});
            EXPECT_EQ(rig.hosts[1]->server.RoomCount(), 0u);
        }
        // Ann leaves before the next case, whose peer has the same name and expects an empty host.
        ann.client.Disconnect();
        rig.Settle();
    }
}

TEST(NodeRedirect, AHostThatCannotBeReachedFailsTheJoinAndSaysWhy) {
    NodeRig rig(2);
    Peer& cid = rig.Connected("Cid");
    cid.client.CreateRoom("Busy", Eight());
    rig.Settle();
    // Host 1 has reported no players and from now on reports nothing, so the placement still picks
    // it for Ann's room.
    rig.hosts[1]->transport.reset(); // the other host's port is gone
    Peer& ann = rig.Connected("Ann");
    ann.client.CreateRoom("Island", Eight());
    rig.Settle();
    EXPECT_FALSE(ann.client.InRoom());
    ASSERT_EQ(ann.With("create failed").size(), 1u);
    EXPECT_NE(ann.With("create failed")[0].find("cannot reach the room's host 127.0.0.1:7002"), std::string::npos)
        << ann.With("create failed")[0];
    EXPECT_TRUE(ann.Saw("disconnected ExceptionOnConnect"));
    EXPECT_NE(ann.client.Failure().find("could not create room 'Island'"), std::string::npos) << ann.client.Failure();
}

TEST(NodeRedirect, EveryoneAskingForANewRoomAtOnceIsSentStraightToTheHostItWasPlacedOn) {
    NodeRig rig(3);
    Peer& cid = rig.Connected("Cid");
    cid.client.CreateRoom("Busy", Eight());
    rig.Settle();
    std::vector<Peer*> party;
    for (int i = 0; i < 4; ++i) party.push_back(&rig.Connected(fmt::format("P{}", i)));
    // Hosts 1 and 2 are both idle here. The first request places the room on host 1, and the other
    // three must follow that claim instead of being placed afresh, which could bring them to host
    // 2.
    for (Peer* p : party) p->client.JoinOrCreateRoom("Island", Eight());
    rig.Settle();
    for (Peer* p : party) {
        ASSERT_TRUE(p->client.InRoom()) << p->client.Failure();
        EXPECT_EQ(p->client.Address(), rig.Address(1));
        EXPECT_EQ(p->client.RedirectsFollowed(), 1u); // the name was reserved there before the first arrived
    }
    EXPECT_EQ(party[0]->client.Room()->players.size(), 4u);
    EXPECT_EQ(rig.hosts[2]->server.RoomCount(), 0u);
}

TEST(NodeRedirect, AReservationLapsesUnlessItsHostClaimsTheNameItself) {
    LocalRoomRegistry registry;
    const HostAddress a{"node/0", "127.0.0.1", 7001}, b{"node/1", "127.0.0.1", 7002};
    // Whether the room's claim is gone within that time (the reservations below last 0.05 s).
    const auto lapsed = [&](const std::string& room, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
            if (!registry.Locate(kApp, room).holder) return true;
        return false;
    };
    // Reserved for b, nobody came: the name is free again, for anyone.
    ASSERT_EQ(registry.Claim(kApp, "Empty", b, 0.05), ClaimResult::Claimed);
    EXPECT_EQ(registry.Claim(kApp, "Empty", a), ClaimResult::Taken);
    EXPECT_TRUE(lapsed("Empty", 2.0));
    EXPECT_EQ(registry.Claim(kApp, "Empty", a), ClaimResult::Claimed);

    // Reserved for b, and b made the room: it stays b's.
    ASSERT_EQ(registry.Claim(kApp, "Kept", b, 0.05), ClaimResult::Claimed);
    // The holder's second claim carries no time and so turns the reservation into a lasting one.
    ASSERT_EQ(registry.Claim(kApp, "Kept", b), ClaimResult::Claimed);
    // lapsed watches the full 0.25 s here, five times the reservation's 0.05 s, before it gives
    // false.
    EXPECT_FALSE(lapsed("Kept", 0.25));
    EXPECT_EQ(registry.Locate(kApp, "Kept").holder, b);
    registry.Release(kApp, "Kept", a.id); // only the holder's release counts
    EXPECT_EQ(registry.Locate(kApp, "Kept").holder, b);
    registry.Release(kApp, "Kept", b.id);
    EXPECT_FALSE(registry.Locate(kApp, "Kept").holder);
}

TEST(NodeRedirect, ADeviceThatDisconnectsWhileMovingStaysDisconnected) {
    NodeRig rig(2);
    Peer& cid = rig.Connected("Cid");
    cid.client.CreateRoom("Busy", Eight());
    rig.Settle();
    Peer& ann = rig.Connected("Ann");
    ann.client.CreateRoom("Island", Eight());
    // Until the redirect has arrived and the old connection is closing.
    for (int i = 0; i < 30 && ann.client.RedirectsFollowed() == 0; ++i) rig.Step();
    ASSERT_EQ(ann.client.RedirectsFollowed(), 1u);
    EXPECT_EQ(ann.client.State(), ClientState::Connected); // the game sees a device waiting for its room
    ann.client.Disconnect();
    rig.Settle();
    EXPECT_EQ(ann.client.State(), ClientState::Disconnected);
    EXPECT_FALSE(ann.client.InRoom());
    // Neither a finished nor a half-made connection is left on the host Ann was moving to.
    EXPECT_EQ(rig.hosts[1]->server.Stats().connections, 0u);
    EXPECT_EQ(Callbacks(ann), (std::vector<std::string>{"connected", "disconnected DisconnectByClientLogic"}));
}
