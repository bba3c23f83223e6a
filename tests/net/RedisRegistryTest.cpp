// Two emberwild-server nodes sharing their lobby in a real redis-server that the test starts on a
// free port: rooms of one are listed and entered through the other, names stay unique across
// them, a dead node's rooms leave the lobby, and Redis can go away and come back under them.
#include "NodeProcess.h"
#include "net/server/RedisRoomRegistry.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace ew::net;
using namespace ew::net::test;

namespace {

class RedisRegistry : public ::testing::Test {
protected:
    // A skip here, like a failed assertion, keeps the test body from running, so the tests can
    // take a running Redis for granted.
    void SetUp() override {
        if (RedisServerPath().empty()) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
        port = FreeTcpPort();
        ASSERT_TRUE(redis.Start(port)) << redis.Output();
    }
    // A node of one worker on the shared registry; its rooms leave the lobby 1.5 s after it stops beating.
    void StartNode(ServerNode& node, int workers = 1) {
        // All nodes get the same key file, so a join token issued by one is accepted by the other
        // it sends the player to.
        ASSERT_TRUE(node.Start({"--workers", std::to_string(workers), "--registry", redis.Url(), "--join-key-file",
                                key.path.string(),
                                "--node-ttl-ms", "1500", "--stats-interval", "0.5"}))
            << node.Output();
        // Listening alone does not mean that the node has reached Redis, so this is waited for
        // separately.
        ASSERT_TRUE(node.WaitFor("reachable: node", 3.0)) << node.Output();
    }
    void Connect(std::vector<UdpPlayer*> players, std::vector<ServerNode*> nodes) {
        // Player i goes to node i, so a node that takes two players is named twice, as in {&a, &a,
        // &b}.
        for (std::size_t i = 0; i < players.size(); ++i)
            ASSERT_TRUE(players[i]->client.Connect(nodes[i]->Address(), "1.2"));
        ASSERT_TRUE(Until(players, [&] {
            return std::all_of(players.begin(), players.end(), [](UdpPlayer* p) { return p->connected == 1; });
        }));
    }

    int port = 0;
    // The nodes are locals of the test bodies, so they are destroyed before Redis and the key file
    // are.
    RedisServer redis;
    JoinKeyFile key;
};

TEST_F(RedisRegistry, ARoomOfNodeAIsListedOnNodeBAndEnteredThroughIt) {
    ServerNode a, b;
    StartNode(a);
    StartNode(b);
    UdpPlayer ann("Ann"), bob("Bob");
    std::vector<UdpPlayer*> all{&ann, &bob};
    Connect(all, {&a, &b});
    bob.client.JoinLobby(ListedRoom().lobby);
    ann.client.CreateRoom("Island", ListedRoom());
    ASSERT_TRUE(Until(all, [&] { return ann.joined == 1; })) << ann.client.Failure();
    // Bob is connected to B while the room is on A, so this entry can only have come through
    // Redis.
    ASSERT_TRUE(Until(all, [&] { return bob.listed == std::vector<std::string>{"Island:1"}; })) << b.Output();

    bob.client.JoinRoom("Island");
    ASSERT_TRUE(Until(all, [&] { return bob.joined == 1; })) << bob.client.Failure() << b.Output();
    EXPECT_EQ(bob.client.Address(), a.Address());
    EXPECT_EQ(bob.client.Room()->players.size(), 2u);
    EXPECT_EQ(bob.connected, 1);
    EXPECT_TRUE(b.WaitFor("Sent connection", 1.0)) << b.Output();
    EXPECT_TRUE(StreamsFlow(bob, ann, all));
    EXPECT_TRUE(StreamsFlow(ann, bob, all));
}

TEST_F(RedisRegistry, TwoPlayersRacingJoinOrCreateOnTwoNodesEndInOneRoom) {
    ServerNode a, b;
    StartNode(a);
    StartNode(b);
    // Which node wins depends on timing, so the race is run five times, each with new players and
    // a new room name.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        UdpPlayer ann(fmt::format("Ann{}", round)), bob(fmt::format("Bob{}", round));
        std::vector<UdpPlayer*> all{&ann, &bob};
        Connect(all, {&a, &b});
        const std::string room = fmt::format("Race {}", round);
        ann.client.JoinOrCreateRoom(room, ListedRoom());
        bob.client.JoinOrCreateRoom(room, ListedRoom());
        // Both requests leave now, not when Until first services each player, which keeps the race
        // close.
        ann.client.Flush();
        bob.client.Flush();
        ASSERT_TRUE(Until(all, [&] { return ann.joined == 1 && bob.joined == 1; }))
            << ann.client.Failure() << " / " << bob.client.Failure();
        EXPECT_EQ(ann.client.Address(), bob.client.Address());
        // A player may have joined before hearing of the other's arrival, so the count of two is
        // waited for.
        EXPECT_TRUE(Until(all, [&] {
            return ann.client.Room()->players.size() == 2 && bob.client.Room()->players.size() == 2;
        }));
    }
}

TEST_F(RedisRegistry, TheRoomsOfAKilledNodeLeaveTheOtherNodesLobby) {
    ServerNode a, b;
    StartNode(a);
    StartNode(b);
    UdpPlayer ann("Ann"), bob("Bob");
    std::vector<UdpPlayer*> all{&ann, &bob};
    Connect(all, {&a, &b});
    bob.client.JoinLobby(ListedRoom().lobby);
    ann.client.CreateRoom("Doomed", ListedRoom());
    ASSERT_TRUE(Until(all, [&] { return bob.listed == std::vector<std::string>{"Doomed:1"}; })) << b.Output();

    a.Signal(SIGKILL); // no goodbye: only the heartbeat's time to live tells
    const auto killed = std::chrono::steady_clock::now();
    // Ann is left out, as her node is dead. The wait of 5 s is longer than the limit checked
    // below, so an expiry that comes late shows up there as a measured time.
    ASSERT_TRUE(Until({&bob}, [&] { return bob.listed.empty(); }, 5.0));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_LT(seconds, 1.5 + 1.0); // the time to live, and a room list's interval on top
    // The name is free again for a live node.
    bob.client.CreateRoom("Doomed", ListedRoom());
    EXPECT_TRUE(Until({&bob}, [&] { return bob.joined == 1; })) << bob.client.Failure();
}

TEST_F(RedisRegistry, RoomsGoOnWhileRedisIsAwayAndAreListedAgainWhenItIsBack) {
    ServerNode a, b;
    StartNode(a);
    StartNode(b);
    UdpPlayer ann("Ann"), bob("Bob"), cid("Cid");
    std::vector<UdpPlayer*> all{&ann, &bob, &cid};
    // Ann and Bob share A, so their room needs no redirect and can go on without the registry; Cid
    // asks from B.
    Connect(all, {&a, &a, &b});
    ann.client.CreateRoom("Island", ListedRoom());
    ASSERT_TRUE(Until(all, [&] { return ann.joined == 1; }));
    bob.client.JoinRoom("Island");
    ASSERT_TRUE(Until(all, [&] { return bob.joined == 1; }));

    redis.Stop(SIGTERM);
    ASSERT_TRUE(a.WaitFor("Lost the lobby registry", 3.0)) << a.Output();
    // The room goes on; new rooms are refused with the reason.
    EXPECT_TRUE(StreamsFlow(ann, bob, all));
    cid.client.CreateRoom("Meanwhile", ListedRoom());
    ASSERT_TRUE(Until(all, [&] { return !cid.failures.empty(); }));
    EXPECT_EQ(cid.failures[0],
              "Rooms cannot be created or found now (the lobby registry cannot be reached; rooms already open go on)");

    // The same port, as the nodes keep the URL they were started with. Redis comes back empty, so
    // the room can be listed again only if A writes it anew.
    ASSERT_TRUE(redis.Start(port)) << redis.Output();
    ASSERT_TRUE(a.WaitFor("reachable: node", 3.0));
    ASSERT_TRUE(a.WaitFor("holds 1 rooms there", 3.0)) << a.Output();
    cid.client.JoinLobby(ListedRoom().lobby);
    ASSERT_TRUE(Until(all, [&] { return cid.listed == std::vector<std::string>{"Island:2"}; }, 3.0)) << b.Output();
    cid.client.JoinRoom("Island");
    ASSERT_TRUE(Until(all, [&] { return cid.joined == 1; })) << cid.client.Failure();
    EXPECT_EQ(cid.client.Room()->players.size(), 3u);
}

TEST(RedisUrl, OnlyAHostAndAPortAreTaken) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
    };
    // The scheme and a host are required, the port may be left out and is then 6379, and a
    // trailing slash is allowed. A given port has to be a whole number from 1 to 65535, so 0,
    // 65536 and 12ab are refused, and so is a user name before the host.
    const Case cases[] = {
        {"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
        {"redis://cache.example:7000/", true, "cache.example", 7000},
        {"redis://cache.example", true, "cache.example", 6379},
        {"127.0.0.1:6379", false, "", 0},
        {"redis://:6379", false, "", 0},
        {"redis://host:0", false, "", 0},
        {"redis://host:65536", false, "", 0},
        {"redis://host:12ab", false, "", 0},
        {"redis://user@host:6379", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RedisSettings settings;
        std::string error;
        EXPECT_EQ(ParseRedisUrl(c.url, settings, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(settings.host, c.host);
        EXPECT_EQ(settings.port, c.port);
    }
}

TEST_F(RedisRegistry, ARoomPlacedOnAnotherWorkerOfNodeAIsEnteredThroughNodeBAndKeepsItsName) {
    ServerNode a, b;
    StartNode(a, 2);
    StartNode(b);
    UdpPlayer cid("Cid"), ann("Ann"), bob("Bob");
    std::vector<UdpPlayer*> all{&cid, &ann, &bob};
    Connect(all, {&a, &a, &b});
    cid.client.CreateRoom("Busy", ListedRoom()); // stays on A's first worker
    ASSERT_TRUE(Until(all, [&] { return cid.joined == 1; }));
    ann.client.CreateRoom("Island", ListedRoom());
    ASSERT_TRUE(Until(all, [&] { return ann.joined == 1; })) << ann.client.Failure() << a.Output();
    // A's first worker holds Busy, so Ann's room was placed on the second, which has a port of its
    // own.
    EXPECT_NE(ann.client.Address(), a.Address());
    bob.client.JoinRoom("Island");
    ASSERT_TRUE(Until(all, [&] { return bob.joined == 1; })) << bob.client.Failure() << b.Output();
    EXPECT_EQ(bob.client.Address(), ann.client.Address());
    // One redirect: B sent Bob straight to the worker that holds the room, not to A's lobby port
    // first.
    EXPECT_EQ(bob.client.RedirectsFollowed(), 1u);

    // The name was reserved for the worker before Ann got there; making the room made it the
    // worker's for good, not until the reservation's time ran out.
    ew::testkit::ChildProcess cli;
    // TTL answers -1 for a key without an expiry and -2 for a missing key, so the expected -1 also
    // shows that the name is still claimed.
    ASSERT_TRUE(cli.Start("/usr/bin/redis-cli", {"-p", std::to_string(port), "TTL", "emberwild:room:3:1.26:Island"}));
    // The output is complete only once the process has ended.
    ASSERT_TRUE(cli.WaitExit(5.0).has_value());
    EXPECT_EQ(cli.Output(), "-1\n"); // no time to live
}

} // namespace
