// The real emberwild-server's stats line, read from its output.
#include "testkit/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(ServerStats, MemoryIsTheServersOwnNotWhatItsParentHeld) {
    // The server is forked from this process while it holds 256 MiB.
    std::vector<char> held(256u << 20);
    std::fill(held.begin(), held.end(), 1);
    ew::testkit::ChildProcess server;
    ASSERT_TRUE(server.Start("emberwild-server", {"--bind", "127.0.0.1", "--port", "0", "--stats-interval", "0.2"}));
    ASSERT_TRUE(server.WaitFor(" rss_now_kb=", 5.0)) << server.Output();
    EXPECT_EQ(held[held.size() / 2], 1);

    const std::string& out = server.Output();
    const auto at = out.find(" rss_kb=");
    ASSERT_NE(at, std::string::npos) << out;
    const long peakKb = std::stol(out.substr(at + 8));
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 128 * 1024) << out;
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}
