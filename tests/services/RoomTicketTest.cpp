// The room server checking the login ticket of each greeting against the backend's key.
#include "BackendFixture.h"

#include "game/core/RemoteProcedures.h"
#include "game/rooms/MultiplayerConnector.h"
#include "net/server/RoomServer.h"
#include "net/transport/Loopback.h"

namespace ew::testkit {
namespace {

using namespace ew::net;

// Sends hand-made greetings to a room server over the loopback transport and checks which of them
// it welcomes. The fixture holds a backend that issues a ticket at login and a server that starts
// without a ticket check. CheckTickets joins the two, so it must run before the greeting that a
// test wants checked. Greet connects, polls both ends, sends a Hello and polls again, after which
// the decoded answers wait in the Greeter. Time is the fixture's `now`, so a ticket expires by
// assignment, not by waiting.
constexpr const char* kAddress = "loop:tickets";

// A connection that greets by hand and keeps what the server answers.
struct Greeter : ClientEvents {
    explicit Greeter(LoopbackNetwork& network) : transport(network.CreateClient()) { transport->Connect(kAddress); }
    void OnTransportConnected() override {}
    void OnTransportReceived(Channel, std::span<const std::uint8_t> bytes) override {
        // Bytes that do not decode are dropped, so a test would notice them only as an answer that
        // Last does not find.
        if (auto decoded = DecodeMessage(bytes)) answers.push_back(std::move(*decoded.message));
    }
    void OnTransportDisconnected(DisconnectCause) override { closed = true; }
    void Send(const Message& m) {
        const Bytes bytes = EncodeMessage(m);
        transport->Send(Channel::Reliable, bytes);
    }
    // Searches from the newest answer back and gives null when no message of that type has come.
    // The pointer leads into `answers`, so a further Step that receives a message can invalidate
    // it.
    template <typename T>
    const T* Last() const {
        for (auto it = answers.rbegin(); it != answers.rend(); ++it)
            if (const T* m = std::get_if<T>(&*it)) return m;
        return nullptr;
    }

    std::unique_ptr<LoopbackClientTransport> transport;
    std::vector<Message> answers;
    bool closed = false;
};

struct RoomTicketTest : BackendFixture {
    RoomTicketTest()
        : backend(services::EmbeddedBackend::Create(log, Settings())), client(backend->CreateClient()),
          serverTransport(network.CreateServer(kAddress)), server(serverLog, *serverTransport, registry) {
        serverLog.SetConsole(false);
        // This is the version that Greet sends too, so the version gives no cause for refusal and
        // the ticket decides.
        server.SetProcedures(game::MultiplayerConnector::kAppVersion, game::RemoteProcedureTable());
    }

    // The clock lambda reads `now` through `this` whenever it is called, so a test may move the
    // time after this call.
    void CheckTickets() { server.SetTicketCheck(services::TicketCheckFor(backend->Tickets(), [this] { return now; })); }

    // A round lets the server handle what the client sent, then the client handle the reply.
    // Several rounds let a connect or an exchange of messages settle without real waiting.
    void Step(Greeter& g) {
        for (int i = 0; i < 3; ++i) {
            serverTransport->Poll(server);
            g.transport->Poll(g);
        }
    }

    // Greets with `userId` and `ticket`; the answer the server gave.
    Greeter& Greet(const std::string& userId, const std::string& ticket) {
        // Greeters are held by pointer so that a reference returned earlier stays valid when the
        // vector grows.
        greeters.push_back(std::make_unique<Greeter>(network));
        Greeter& g = *greeters.back();
        Step(g);
        g.Send(msg::Hello{kProtocolVersion, game::MultiplayerConnector::kAppVersion, userId, "Ann", ticket});
        Step(g);
        return g;
    }

    std::unique_ptr<services::EmbeddedBackend> backend;
    std::unique_ptr<services::BackendClient> client;
    Log serverLog{"server"};
    LogCapture serverCaptured{serverLog};
    // Order matters from here on: serverTransport is made from the network, and the server from
    // its log, transport and registry. Members are built in the order of declaration and destroyed
    // in reverse, so the greeters go first, while the network still exists.
    LoopbackNetwork network;
    std::unique_ptr<LoopbackServerTransport> serverTransport;
    LocalRoomRegistry registry;
    RoomServer server;
    std::vector<std::unique_ptr<Greeter>> greeters;
};

TEST_F(RoomTicketTest, AProvenUserIdIsWelcomedAndJoins) {
    CheckTickets();
    const auto login = LogIn(*client, Device("room-device"));
    ASSERT_TRUE(login);
    Greeter& g = Greet(login.value->playerId, login.value->ticket);
    ASSERT_TRUE(g.Last<msg::Welcome>()) << serverCaptured.Lines().back().text;
    g.Send(msg::JoinOrCreateRoom{"Island", {}, std::nullopt});
    Step(g);
    const auto* joined = g.Last<msg::JoinedRoom>();
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->players.size(), 1u);
    // The id from the greeting is carried into the room's list of players.
    EXPECT_EQ(joined->players[0].userId, login.value->playerId);
}

TEST_F(RoomTicketTest, UnprovenUserIdsAreRefusedWithTheReason) {
    CheckTickets();
    const auto ann = LogIn(*client, Device("ann-device"));
    const auto bob = LogIn(*client, Device("bob-device"));
    ASSERT_TRUE(ann && bob);
    // The second backend has the same settings but another signing key, so its tickets are well
    // formed yet foreign to the server.
    auto otherKey = services::EmbeddedBackend::Create(log, Settings());
    const std::string annId = ann.value->playerId, annTicket = ann.value->ticket;
    std::string forged = annTicket;
    // A ticket's text starts with the player id. Putting Bob's id there leaves Ann's expiry and
    // MAC in place, so the claimed id matches the ticket but the signature no longer does.
    forged.replace(0, annId.size(), bob.value->playerId);
    struct Case {
        const char* what;
        std::string userId, ticket, reason;
    };
    // The second and third rows claim the same id and differ in the ticket: an untouched one is
    // refused for its owner, an edited one for its signature.
    const std::vector<Case> cases = {
        {"no ticket", annId, "", "A login ticket is required: log in to the game backend first"},
        {"claiming another player's id with one's own ticket", bob.value->playerId, annTicket,
         "The login ticket belongs to another user id"},
        {"a ticket edited to name another player", bob.value->playerId, forged,
         "The login ticket was not issued by this game's backend"},
        {"a ticket from a backend with another key", annId,
         otherKey->Tickets().Issue(annId, now + 3600), "The login ticket was not issued by this game's backend"},
        {"garbage", annId, "not-a-ticket", "The login ticket is malformed"},
    };
    for (const Case& c : cases) {
        Greeter& g = Greet(c.userId, c.ticket);
        const auto* refused = g.Last<msg::Refused>();
        // Fatal, because the next lines read through `refused`.
        ASSERT_TRUE(refused) << c.what;
        EXPECT_EQ(refused->code, static_cast<std::int32_t>(ErrorCode::InvalidTicket)) << c.what;
        EXPECT_EQ(refused->message, c.reason) << c.what;
        EXPECT_FALSE(g.Last<msg::Welcome>()) << c.what;
        EXPECT_TRUE(g.closed) << c.what;
    }
    // Refused greetings leave no connection behind on the server's side either.
    EXPECT_EQ(server.Stats().connections, 0u);
}

TEST_F(RoomTicketTest, AnExpiredTicketIsRefused) {
    CheckTickets();
    const auto login = LogIn(*client, Device("late-device"));
    ASSERT_TRUE(login);
    // The expiry moment itself is already too late: a ticket is good strictly before it.
    now = login.value->ticketExpiresAt;
    Greeter& g = Greet(login.value->playerId, login.value->ticket);
    const auto* refused = g.Last<msg::Refused>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "The login ticket has expired: log in again");
    // The number is that of the first connection in this fixture; an extra Greet before this one
    // would change the text.
    EXPECT_TRUE(serverCaptured.Contains(LogLevel::Warning,
                                        "Refused connection 1: The login ticket has expired: log in again"));
}

TEST_F(RoomTicketTest, WithoutAKeyUserIdsAreTakenAsClaimed) {
    // CheckTickets was not called, so even an id that no login produced passes with an empty
    // ticket.
    Greeter& g = Greet("anyone", "");
    EXPECT_TRUE(g.Last<msg::Welcome>());
}

TEST(HelloTicketTest, AGreetingWithoutATicketKeepsItsOldShape) {
    // An empty ticket is left out of the encoded array, not written as an empty string, and the
    // shorter array decodes to an empty ticket again.
    const msg::Hello plain{kProtocolVersion, "1.2", "user-1", "Ann", ""};
    const Bytes bytes = EncodeMessage(plain);
    const DecodeResult tree = Decode(bytes);
    ASSERT_TRUE(tree.value);
    ASSERT_TRUE(tree.value->AsArray());
    EXPECT_EQ(tree.value->AsArray()->size(), 5u) << "type and four fields, as before tickets";
    const auto decoded = DecodeMessage(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(std::get<msg::Hello>(*decoded.message).ticket, "");

    const msg::Hello withTicket{kProtocolVersion, "1.2", "user-1", "Ann", "P.1.abc"};
    const auto again = DecodeMessage(EncodeMessage(withTicket));
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(std::get<msg::Hello>(*again.message).ticket, "P.1.abc");

    // Built by hand because msg::Hello can hold only a string as its ticket. The wrong type in the
    // sixth place fails the whole message instead of being read as no ticket.
    const Bytes numberTicket = Encode(Value(ValueArray{Value(static_cast<std::int32_t>(MsgType::Hello)),
                                                       Value(kProtocolVersion), Value("1.2"), Value("u"), Value("n"),
                                                       Value(std::int32_t{5})}));
    EXPECT_FALSE(DecodeMessage(numberTicket)) << "a ticket that is not a string is not a Hello";
}

} // namespace
} // namespace ew::testkit
