// The game backend inside the real emberwild-server, reached over HTTP on this machine.
#include "BackendFixture.h"

#include "testkit/ChildProcess.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace ew::testkit {
namespace {

// Runs the server program as a child process and logs in to its backend over HTTP. Start passes
// the fixture's store file, waits for the line that begins with this text and reads the port that
// follows it, which the tests hand to an HttpBackendClient. The store belongs to the fixture, not
// to a process, so a second server in the same test finds the players of the first. Process id and
// test name in its file name keep parallel runs apart.
constexpr const char* kBackendLine = "Game backend on http://127.0.0.1:";

struct ServerBackendTest : BackendFixture {
    ServerBackendTest()
        : store(std::filesystem::temp_directory_path() /
                ("emberwild-server-backend-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db")) {
        // Process ids get reused, so a file from an earlier run could bear this name and bring its
        // players along.
        std::filesystem::remove(store);
    }
    ~ServerBackendTest() override {
        // A server killed rather than stopped leaves its write-ahead log beside the store.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix);
    }

    // Starts the server and reads the backend's port from its output; 0 when it did not come up.
    std::uint16_t Start(ChildProcess& server, std::vector<std::string> more = {}) {
        // Port 0 asks for any free port, which is why the backend's port has to be read from the
        // output.
        std::vector<std::string> args = {"--bind", "127.0.0.1", "--port", "0", "--backend-db", store.string()};
        args.insert(args.end(), more.begin(), more.end());
        // Both a failed launch and ten seconds without the line end in 0, which the callers must
        // test before they connect.
        if (!server.Start("emberwild-server", args) || !server.WaitFor(kBackendLine, 10.0)) return 0;
        const std::string& out = server.Output();
        // WaitFor has seen the text, so find succeeds. stoi stops at the first character that is
        // not a digit: "40123" followed by a line break gives 40123.
        return static_cast<std::uint16_t>(std::stoi(out.substr(out.find(kBackendLine) + std::strlen(kBackendLine))));
    }

    std::filesystem::path store;
};

TEST_F(ServerBackendTest, LogsInAndPublishesTheVersionItWasGiven) {
    std::string playerId;
    {
        // The block ends the first server and its client before the second server opens the same
        // store.
        ChildProcess server;
        const std::uint16_t port = Start(server, {"--title-data", "version=5"});
        ASSERT_NE(port, 0) << server.Output();
        services::HttpBackendClient client("127.0.0.1", port);
        const auto login = LogIn(client, Device("process-device"));
        ASSERT_TRUE(login) << login.error.message << "\n" << server.Output();
        playerId = login.value->playerId;
        const auto version = Titles(client, {"version"});
        ASSERT_TRUE(version) << version.error.message;
        EXPECT_EQ(version.value->values.at("version"), "5");
        EXPECT_EQ(server.Stop(SIGINT), 0) << server.Output();
    }
    ChildProcess again;
    const std::uint16_t port = Start(again);
    ASSERT_NE(port, 0) << again.Output();
    services::HttpBackendClient client("127.0.0.1", port);
    const auto login = LogIn(client, Device("process-device"));
    ASSERT_TRUE(login) << login.error.message;
    EXPECT_EQ(login.value->playerId, playerId) << "the store file keeps the players across restarts";
    // The device was recognised from the store; a fresh account would be flagged as new.
    EXPECT_FALSE(login.value->newlyCreated);
    EXPECT_EQ(again.Stop(SIGTERM), 0) << again.Output();
}

TEST_F(ServerBackendTest, AGivenKeySignsTheTicketsAndTurnsTheRoomCheckOn) {
    const std::string hex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    // The stream written next is a temporary, so the key is flushed and closed before the server
    // starts to read it.
    const auto keyFile = std::filesystem::temp_directory_path() / ("emberwild-key-" + std::to_string(getpid()));
    { std::ofstream(keyFile) << hex << "\n"; }
    ChildProcess server;
    const std::uint16_t port = Start(server, {"--ticket-key-file", keyFile.string()});
    // Start has returned, so the server is past reading the key. Removing the file before the
    // assertion cleans up after a failed start as well.
    std::filesystem::remove(keyFile);
    ASSERT_NE(port, 0) << server.Output();
    EXPECT_NE(server.Output().find("Greetings must carry a login ticket that proves their user id"), std::string::npos)
        << server.Output();
    EXPECT_EQ(server.Output().find(hex), std::string::npos) << "the key is never logged";
    services::HttpBackendClient client("127.0.0.1", port);
    const auto login = LogIn(client, Device("keyed-device"));
    ASSERT_TRUE(login) << login.error.message;
    std::string error;
    // A signer made here from the same digits accepts the ticket only if the server signed with
    // the given key and not one of its own. The real clock is used because the child process does
    // not share the fixture's `now`.
    const services::TicketSigner signer(*services::TicketKey::FromHex(hex, error));
    EXPECT_EQ(signer.Check(login.value->playerId, login.value->ticket, services::UnixNow()),
              services::TicketVerdict::Valid);
    EXPECT_EQ(server.Stop(SIGINT), 0) << server.Output();
}

TEST_F(ServerBackendTest, ABadTicketKeyStopsTheStart) {
    const auto keyFile = std::filesystem::temp_directory_path() / ("emberwild-bad-key-" + std::to_string(getpid()));
    { std::ofstream(keyFile) << "not a key\n"; }
    ChildProcess server;
    // Launched directly, since the fixture's Start would wait for a backend line that a refused
    // key never lets appear.
    ASSERT_TRUE(server.Start("emberwild-server", {"--bind", "127.0.0.1", "--port", "0", "--backend-db",
                                                  store.string(), "--ticket-key-file", keyFile.string()}));
    // The key file must stay until the process has ended, as it is read during startup.
    EXPECT_EQ(server.WaitExit(10.0), 1) << server.Output();
    EXPECT_NE(server.Output().find("ticket key file"), std::string::npos) << server.Output();
    std::filesystem::remove(keyFile);
}

} // namespace
} // namespace ew::testkit
