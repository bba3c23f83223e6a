// The backend answering real HTTP clients on a free loopback port.
#include "BackendFixture.h"

#include "services/backend/BackendHttpServer.h"

#include <set>

namespace ew::testkit {
namespace {

// The server works on the backend's API, so it is declared after the backend and destroyed before
// it. The result of Start is kept in a member because a constructor cannot use ASSERT macros; each
// test checks it before using the port.
struct HttpBackendTest : BackendFixture {
    HttpBackendTest() : backend(services::EmbeddedBackend::Create(log, Settings())), server(backend->Api()) {
        std::string error;
        // Port 0 lets the system pick a free port, which the tests then read from server.Port().
        started = server.Start("127.0.0.1", 0, error);
        EXPECT_TRUE(started) << error;
    }
    std::unique_ptr<services::EmbeddedBackend> backend;
    services::BackendHttpServer server;
    bool started = false;
};

TEST_F(HttpBackendTest, LogsInAndReadsTitleDataOverHttp) {
    ASSERT_TRUE(started);
    ASSERT_NE(server.Port(), 0);
    services::HttpBackendClient client("127.0.0.1", server.Port());
    const auto first = LogIn(client, Device("http-device"));
    ASSERT_TRUE(first) << first.error.message;
    EXPECT_TRUE(first.value->newlyCreated);
    // The ticket that travelled over HTTP is checked by the backend's own ticket object in this
    // process, at the same fixture time at which it was issued.
    EXPECT_EQ(backend->Tickets().Check(first.value->playerId, first.value->ticket, now),
              services::TicketVerdict::Valid);
    const auto again = LogIn(client, Device("http-device"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value->playerId, first.value->playerId);
    const auto version = Titles(client, {"version"});
    ASSERT_TRUE(version) << version.error.message;
    EXPECT_EQ(version.value->values.at("version"), "1");
}

TEST_F(HttpBackendTest, BadBodiesGetJsonErrorsOverHttp) {
    ASSERT_TRUE(started);
    services::HttpBackendClient client("127.0.0.1", server.Port());
    // Form encoding is not JSON, so the body passes the HTTP layer and is refused by the API with
    // its usual error body.
    const auto notJson = Post(client, services::kLoginRoute, "deviceId=abc");
    EXPECT_EQ(notJson.status, 400);
    EXPECT_EQ(services::DecodeLoginAnswer(notJson).error.code, services::BackendErrorCode::BadRequest);
    const auto nowhere = Post(client, "/admin", "{}");
    EXPECT_EQ(nowhere.status, 404);
    EXPECT_EQ(services::DecodeLoginAnswer(nowhere).error.code, services::BackendErrorCode::NotFound);
    // The same excess gives a different status here: the API called directly answers 400, while
    // over HTTP the server answers 413 first.
    const auto huge = Post(client, services::kLoginRoute, std::string(services::kMaxRequestBytes + 10, '{'));
    EXPECT_EQ(huge.status, 413) << "the HTTP server refuses a body over the limit before reading it";
    EXPECT_TRUE(LogIn(client, Device("after-bad-bodies")));
}

TEST_F(HttpBackendTest, OneDeviceLoggingInFromSeveralClientsAtOnceIsOnePlayer) {
    ASSERT_TRUE(started);
    std::vector<std::unique_ptr<services::HttpBackendClient>> clients;
    std::vector<std::optional<services::BackendResult<services::LoginAnswer>>> answers(6);
    // All six requests are sent before any client is polled, so the first logins of one unknown
    // device can overlap. The index is captured by value because the loop variable changes, and
    // the vector already has its full size, so each callback has its own slot.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        clients.push_back(std::make_unique<services::HttpBackendClient>("127.0.0.1", server.Port()));
        clients.back()->LoginWithDevice(Device("shared-device"), [&answers, i](const auto& r) { answers[i] = r; });
    }
    std::set<std::string> players;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // Clients are polled one after another; an answer to a later client is delivered when its
        // turn comes.
        WaitFor(*clients[i], [&] { return answers[i].has_value(); });
        ASSERT_TRUE(answers[i] && *answers[i]) << i << ": " << (answers[i] ? answers[i]->error.message : "none");
        players.insert(answers[i]->value->playerId);
    }
    // Six answers collapse into one set entry only if no overlapping login created a second
    // player.
    EXPECT_EQ(players.size(), 1u);
}

TEST_F(HttpBackendTest, ABackendThatIsGoneIsUnreachable) {
    ASSERT_TRUE(started);
    // The port is read before Stop, while the server still listens on it.
    const std::uint16_t port = server.Port();
    server.Stop();
    services::HttpBackendClient client("127.0.0.1", port, 1.0, 1.0);
    const auto login = LogIn(client, Device("lonely-device"));
    ASSERT_FALSE(login);
    EXPECT_EQ(login.error.code, services::BackendErrorCode::Unreachable);
    // LogIn reports Unreachable too when it gives up waiting, with the text "no answer in time".
    // Checking the message proves that the client itself noticed the failed connection.
    EXPECT_NE(login.error.message.find("Cannot reach the game backend"), std::string::npos) << login.error.message;
    EXPECT_FALSE(client.IsLoggedIn());
}

} // namespace
} // namespace ew::testkit
