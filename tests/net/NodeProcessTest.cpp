// The workers of one emberwild-server process: rooms go to the least loaded one, and a join through
// the lobby's port is redirected to the worker that holds the room.
#include "NodeProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace ew::net;
using namespace ew::net::test;

TEST(NodeProcess, PlayersEnteringThroughTheLobbyPortMeetOnAnotherWorker) {
    ServerNode server;
    ASSERT_TRUE(server.Start({"--workers", "2", "--stats-interval", "0.2"})) << server.Output();
    ASSERT_TRUE(server.WaitFor("2 workers: the lobby on port", 2.0)) << server.Output();

    UdpPlayer cid("Cid"), ann("Ann"), bob("Bob");
    std::vector<UdpPlayer*> all{&cid, &ann, &bob};
    for (UdpPlayer* p : all) ASSERT_TRUE(p->client.Connect(server.Address(), "1.2"));
    ASSERT_TRUE(Until(all, [&] { return cid.connected && ann.connected && bob.connected; }));
    // The first room stays on the lobby's worker; the next one goes to the idle worker (a room just
    // placed counts as its creator until the worker's own report says so).
    cid.client.CreateRoom("Busy", ListedRoom());
    ASSERT_TRUE(Until(all, [&] { return cid.joined == 1; })) << server.Output();
    ann.client.JoinOrCreateRoom("Island", ListedRoom());
    ASSERT_TRUE(Until(all, [&] { return ann.joined == 1; })) << ann.client.Failure() << server.Output();
    bob.client.JoinOrCreateRoom("Island", ListedRoom());
    ASSERT_TRUE(Until(all, [&] { return bob.joined == 1; })) << bob.client.Failure() << server.Output();

    EXPECT_EQ(cid.client.Address(), server.Address());
    EXPECT_NE(ann.client.Address(), server.Address());
    EXPECT_EQ(bob.client.Address(), ann.client.Address());
    EXPECT_EQ(ann.client.Room()->players.size(), 2u);
    EXPECT_EQ(ann.connected, 1); // the move was not heard as a new connection
    EXPECT_EQ(ann.disconnected, 0);
    EXPECT_TRUE(StreamsFlow(ann, bob, all));
    EXPECT_TRUE(server.WaitFor("workers=2 redirects=2", 2.0)) << server.Output();
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Output();
}
