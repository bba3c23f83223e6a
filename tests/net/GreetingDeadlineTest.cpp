// Connections that never greet are closed at their own deadline, however many others are open.
#include "RoomRig.h"

#include <gtest/gtest.h>

using namespace ew::net;
using namespace ew::net::test;

TEST(GreetingDeadline, EachSilentConnectionIsClosedAtItsOwnDeadlineAndGreetedOnesStay) {
    RoomRig rig;
    const double timeout = rig.server.Limits().greetingTimeout;
    const auto frames = [](double seconds) { return static_cast<int>(seconds / RoomRig::kStep); };
    auto early = rig.network.CreateClient();
    early->Connect(kAddress);
    rig.Step(frames(timeout / 2));
    auto late = rig.network.CreateClient();
    late->Connect(kAddress);
    rig.Connected("Ann"); // greets at once
    rig.Step();
    ASSERT_EQ(rig.server.Stats().connections, 3u);

    rig.Step(frames(timeout / 2) + 6); // past the early one's deadline, before the late one's
    EXPECT_EQ(rig.server.Stats().connections, 2u);
    rig.Step(frames(timeout / 2));
    EXPECT_EQ(rig.server.Stats().connections, 1u);
    rig.Step(frames(timeout));
    EXPECT_EQ(rig.server.Stats().connections, 1u); // Ann
}
