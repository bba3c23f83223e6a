// Two emberwild devices with bots against emberwild-server: each logs in through the server's
// backend, goes through the lobby's screens into one room and chats with the other.
#include "testkit/ChildProcess.h"
#include "testkit/ProcessFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Process = ew::testkit::ChildProcess;
using Folder = ew::testkit::TempFolder;
using ew::testkit::LocalAddressAfter;
using ew::testkit::SummaryValue;

TEST(LobbyChatProcessTest, TwoBotsFindTheRoomInTheListAndChat) {
    Folder serverFiles("lobby-server"), dataA("lobby-a"), dataB("lobby-b");
    Process server;
    ASSERT_TRUE(server.Start("emberwild-server", {"--bind", "127.0.0.1", "--port", "0", "--backend-db",
                                                  (serverFiles.path / "backend.db").string()}));
    ASSERT_TRUE(server.WaitFor("Listening on 127.0.0.1:", 10.0)) << server.Output();
    const std::string address = LocalAddressAfter(server, "Listening on 127.0.0.1:");
    const std::string backendAt = "Game backend on http://127.0.0.1:";
    ASSERT_TRUE(server.WaitFor(backendAt, 10.0)) << server.Output();
    const std::string backend = LocalAddressAfter(server, backendAt);

    const auto args = [&](const std::string& nickname, const Folder& data, const std::string& seed) {
        return std::vector<std::string>{"--server", address, "--backend", backend, "--room", "Camp", "--nickname", nickname, "--bot",
                                        "--seconds", "20", "--headless", "--seed", seed, "--data-dir", data.path.string()};
    };
    Process a, b;
    ASSERT_TRUE(a.Start("emberwild", args("Ann", dataA, "3")));
    // The second comes once the first has made the room, so it finds it in its list.
    ASSERT_TRUE(server.WaitFor("Room \"Camp\" created", 20.0)) << server.Output() << a.Output();
    ASSERT_TRUE(b.Start("emberwild", args("Bob", dataB, "4")));
    const std::optional<int> codeA = a.WaitExit(40.0), codeB = b.WaitExit(40.0);
    EXPECT_EQ(codeA, 0) << a.Output();
    EXPECT_EQ(codeB, 0) << b.Output();
    for (Process* device : {&a, &b}) {
        const std::string& text = device->Output();
        EXPECT_NE(text.find(" login=ok"), std::string::npos) << text;
        EXPECT_GT(SummaryValue(text, "chat_rx"), 0) << text;
    }
    EXPECT_GE(SummaryValue(b.Output(), "rooms_listed"), 1) << b.Output();
    EXPECT_TRUE(server.WaitFor("Player \"Bob\" joined room \"Camp\"", 1.0)) << server.Output();
}

} // namespace
