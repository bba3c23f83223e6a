// What the room server does with text and sizes a peer chose: refused when it cannot be relayed,
// always answered when the sender waits for an answer, and never raw in the server's log.
#include "RoomRig.h"

#include <gtest/gtest.h>

using namespace ew::net;
using namespace ew::net::test;

namespace {

// A connection that speaks raw bytes and writes down every message it gets, as one short line each.
struct RawPeer : ClientEvents {
    // Connects and steps at once, so the link is up before the first Send. A RawPeer is not among
    // the rig's peers, so RoomRig::Step moves the server but does not poll this transport; only
    // the peer's own Step does.
    explicit RawPeer(RoomRig& rig) : rig(rig), transport(rig.network.CreateClient()) {
        transport->Connect(kAddress);
        Step();
    }

    void OnTransportConnected() override {}
    void OnTransportReceived(Channel, std::span<const std::uint8_t> bytes) override {
        MessageResult m = DecodeMessage(bytes);
        // A message that cannot be decoded becomes a line as well, so it shows up in a test's
        // exact comparison instead of vanishing.
        if (!m) return seen.push_back("undecodable: " + m.error);
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Only the types whose contents a test compares get their fields written out. The
                // rest leave just their type name, such as "JoinedRoom".
                if constexpr (std::is_same_v<T, msg::Refused>)
                    seen.push_back(fmt::format("Refused {} {}", v.code, v.message));
                else if constexpr (std::is_same_v<T, msg::OperationFailed>)
                    seen.push_back(
                        fmt::format("OperationFailed {} {} {}", static_cast<int>(v.operation), v.code, v.message));
                else if constexpr (std::is_same_v<T, msg::PlayerJoined>)
                    seen.push_back(fmt::format("PlayerJoined {}", v.player.nickname));
                else if constexpr (std::is_same_v<T, msg::Event>)
                    seen.push_back(fmt::format("Event {}", v.content.ToString()));
                else seen.push_back(std::string(MsgTypeName(TypeOf(*m.message))));
            },
            *m.message);
    }
    void OnTransportDisconnected(DisconnectCause c) override { seen.push_back(std::string(DisconnectCauseName(c))); }

    // Steps six frames before returning, so an answer is already in seen when the caller looks at
    // it.
    void Send(const Bytes& bytes) {
        transport->Send(Channel::Reliable, bytes);
        Step();
    }
    void Send(const Message& m) { Send(EncodeMessage(m)); }
    // Forgets the answer to the greeting, so seen starts with what follows. A test about the
    // greeting itself must use Send instead.
    void Greet(const std::string& nickname) {
        Send(msg::Hello{kProtocolVersion, kApp, "", nickname});
        seen.clear();
    }
    // The rig goes first in each frame, so what the server sends in it can be picked up by the
    // Poll right after. Messages for other RawPeers stay waiting until those step themselves.
    void Step(int frames = 6) {
        for (int i = 0; i < frames; ++i) {
            rig.Step();
            transport->Poll(*this);
        }
    }

    // Held by reference and used in every Step, so the rig must be declared before the peer and
    // outlive it.
    RoomRig& rig;
    std::unique_ptr<LoopbackClientTransport> transport;
    std::vector<std::string> seen;
};

// A message with one string field replaced by raw bytes: how a peer sends text that is not UTF-8.
Bytes WithRawString(const Message& m, const std::string& placeholder, const Bytes& raw) {
    Bytes bytes = EncodeMessage(m);
    // Finds the first match only, so the placeholder must be text that occurs nowhere earlier in
    // the encoded message.
    const auto at = std::search(bytes.begin(), bytes.end(), placeholder.begin(), placeholder.end());
    EXPECT_NE(at, bytes.end());
    // The replacement must be as long as the placeholder because the length written in front of
    // the string stays as it was. With equal sizes the message is still well formed, and the text
    // itself is the only thing to refuse.
    EXPECT_EQ(raw.size(), placeholder.size());
    std::copy(raw.begin(), raw.end(), at);
    return bytes;
}

const Bytes kNotUtf8 = {'A', 'n', 0xff, 0xc0, 0xaf, 'n'}; // a stray byte and an overlong '/'

// The eight places show up again as "1/8" and "0/8" in the log lines expected further down.
RoomOptions Room() {
    RoomOptions o;
    o.maxPlayers = 8;
    return o;
}

} // namespace

TEST(RoomInput, EveryBadGreetingIsRefusedWithItsReason) {
    // Exactly the longest string the decoder takes: as a user id it decodes and then fails the 64
    // byte limit on names, while one more character (4097 bytes) already fails in decoding.
    const std::string longest(kMaxStringBytes, 'x');
    struct Case {
        const char* what;
        Bytes bytes;
        std::string answer;
    };
    // The answers tell the stages apart: "malformed" means decoding failed, the other -3 texts
    // mean a decoded field broke a rule, and -4 means a proper greeting named a version with no
    // procedures.
    const Case cases[] = {
        {"nickname just over the name limit",
         EncodeMessage(msg::Hello{kProtocolVersion, kApp, "", std::string(65, 'n')}),
         "Refused -3 Bad greeting: nickname longer than 64 bytes"},
        {"nickname of 2,000 bytes", EncodeMessage(msg::Hello{kProtocolVersion, kApp, "", std::string(2000, 'n')}),
         "Refused -3 Bad greeting: nickname longer than 64 bytes"},
        {"user id of the longest string", EncodeMessage(msg::Hello{kProtocolVersion, kApp, longest, "Ann"}),
         "Refused -3 Bad greeting: user id longer than 64 bytes"},
        {"nickname over the string limit", EncodeMessage(msg::Hello{kProtocolVersion, kApp, "", longest + "x"}),
         "Refused -3 Bad greeting: malformed: string of 4097 bytes is over the limit of 4096"},
        {"nickname not UTF-8", WithRawString(msg::Hello{kProtocolVersion, kApp, "", "Ann#?n"}, "Ann#?n", kNotUtf8),
         "Refused -3 Bad greeting: malformed: string is not valid UTF-8"},
        {"no application version", EncodeMessage(msg::Hello{kProtocolVersion, "", "", "Ann"}),
         "Refused -3 Bad greeting: no application version"},
        {"application version without procedures", EncodeMessage(msg::Hello{kProtocolVersion, "1.1", "", "Ann"}),
         "Refused -4 Application version \"1.1\" is not served here"},
        {"not even a message", Bytes{0xc1}, "Refused -3 Bad greeting: malformed: malformed msgpack at byte 0"},
    };
    for (const Case& c : cases) {
        // A new rig for each case, because the refusal ends the connection and the count of
        // connections below should speak of this peer alone.
        RoomRig rig;
        RawPeer raw(rig);
        raw.Send(c.bytes);
        // Compares the whole list, so the reason must arrive before the disconnect and nothing
        // else may come with it.
        EXPECT_EQ(raw.seen, (std::vector<std::string>{c.answer, "DisconnectByServerLogic"})) << c.what;
        EXPECT_EQ(rig.server.Stats().connections, 0u) << c.what;
    }
}

TEST(RoomInput, GreetingOverTheMessageLimitIsStillRefused) {
    RoomRig rig;
    RawPeer raw(rig);
    Bytes big = EncodeMessage(msg::Hello{kProtocolVersion, kApp, "", "Ann"});
    // The front of the buffer is still a valid greeting, so its size is the only ground for
    // refusal: 16384 + 1 = 16385 bytes.
    big.resize(rig.server.Limits().maxReliableBytes + 1, 0xc0); // trailing nils past the reliable limit
    raw.Send(big);
    EXPECT_EQ(raw.seen, (std::vector<std::string>{"Refused -3 Bad greeting: 16385 bytes is over the limit of 16384",
                                                  "DisconnectByServerLogic"}));
}

TEST(RoomInput, AConnectionThatNeverGreetsIsToldWhyItIsClosed) {
    // What a client hears whose Hello never arrived, e.g. one too large for the transport.
    RoomRig rig;
    RawPeer silent(rig);
    // Turns simulated seconds into frames: (10 + 0.5) * 60 = 630. The extra half second carries
    // the clock past the timeout and leaves frames for the answer to arrive.
    silent.Step(static_cast<int>((rig.server.Limits().greetingTimeout + 0.5) / RoomRig::kStep));
    EXPECT_EQ(silent.seen, (std::vector<std::string>{"Refused -3 No greeting within 10 s", "DisconnectByServerLogic"}));
}

TEST(RoomInput, EveryBadRoomRequestIsAnsweredAndTheConnectionStays) {
    RoomRig rig;
    RawPeer raw(rig);
    raw.Greet("Ann");
    const std::string longest(kMaxStringBytes, 'r');
    struct Case {
        const char* what;
        Bytes bytes;
        std::string answer;
    };
    Bytes huge = EncodeMessage(msg::JoinOrCreateRoom{"R", Room(), std::nullopt});
    huge.resize(rig.server.Limits().maxReliableBytes + 1, 0xc0);
    // The number after OperationFailed is the operation: 1 for create, 2 for join, 3 for
    // join-or-create. It is expected even where the request cannot be decoded or is too large, so
    // the sender knows which request failed. Parentheses follow a request that decoded but broke a
    // rule, a colon one that was not read.
    const Case cases[] = {
        {"room name of 2,000 bytes", EncodeMessage(msg::CreateRoom{std::string(2000, 'r'), Room(), std::nullopt}),
         "OperationFailed 1 -3 Bad request (room name empty or longer than 64 bytes)"},
        {"room name over the string limit", EncodeMessage(msg::CreateRoom{longest + "r", Room(), std::nullopt}),
         "OperationFailed 1 -3 Bad request: malformed: string of 4097 bytes is over the limit of 4096"},
        {"secret over the secret limit", EncodeMessage(msg::JoinRoom{"R", std::string(129, 's')}),
         "OperationFailed 2 -3 Bad request (secret longer than 128 bytes)"},
        {"room name not UTF-8", WithRawString(msg::JoinRoom{"Ann#?n", std::nullopt}, "Ann#?n", kNotUtf8),
         "OperationFailed 2 -3 Bad request: malformed: string is not valid UTF-8"},
        {"request over the message limit", huge,
         "OperationFailed 3 -3 Bad request: 16385 bytes is over the limit of 16384"},
    };
    for (const Case& c : cases) {
        // Each comparison covers one request, so a disconnect after any of them would appear as an
        // extra line.
        raw.seen.clear();
        raw.Send(c.bytes);
        EXPECT_EQ(raw.seen, std::vector<std::string>{c.answer}) << c.what;
    }
    raw.seen.clear();
    // A good request on the same connection shows that the failures left it greeted and free to
    // enter a room.
    raw.Send(msg::CreateRoom{"R", Room(), std::nullopt});
    EXPECT_EQ(raw.seen, std::vector<std::string>{"JoinedRoom"});
}

TEST(RoomInput, TextThatIsNotUtf8NeverReachesAnotherPlayer) {
    RoomRig rig;
    RawPeer host(rig);
    host.Greet("Host");
    host.Send(msg::CreateRoom{"R", Room(), std::nullopt});
    host.seen.clear();

    RawPeer guest(rig);
    // Uses Send rather than Greet, which would clear the refusal checked next.
    guest.Send(WithRawString(msg::Hello{kProtocolVersion, kApp, "", "Ann#?n"}, "Ann#?n", kNotUtf8));
    EXPECT_EQ(guest.seen.at(0), "Refused -3 Bad greeting: malformed: string is not valid UTF-8");

    RawPeer bob(rig);
    bob.Greet("Bob");
    bob.Send(msg::JoinRoom{"R", std::nullopt});
    // Bob is a proper member of the room, so these two messages are stopped for their text alone.
    // They are the two drops counted at the end; the guest's refused greeting is not among them.
    bob.Send(WithRawString(msg::SetNickname{"Ann#?n"}, "Ann#?n", kNotUtf8));
    bob.Send(WithRawString(msg::RaiseEvent{1, Value("Ann#?n"), true, EventReceivers::Others, {}}, "Ann#?n", kNotUtf8));
    // Sound text sent by the same route proves that Bob is still connected and that his events do
    // reach the host.
    bob.Send(msg::RaiseEvent{1, Value("fine"), true, EventReceivers::Others, {}});
    // Bob's sends moved the server but did not poll the host, so the host has to collect its
    // messages now.
    host.Step();
    EXPECT_EQ(host.seen, (std::vector<std::string>{"PlayerJoined Bob", "Event \"fine\""}));
    EXPECT_EQ(rig.server.Stats().dropped, 2u);
}

TEST(RoomInput, NamesFromPeersStayOnOneLogLineWithTheirControlsEscaped) {
    RoomRig rig;
    // Starts before the first peer, so lines written during the greeting are captured too.
    ew::LogCapture log(rig.serverLog);
    // Written raw, the line break would let the rest pass for a separate server line, and the
    // escape sequence would clear a terminal.
    const std::string nickname = "Ann\n[server] Room \"X\" closed\x1b[2J";
    // The literal is split because a hex escape takes as many digits as follow, so "31" would
    // otherwise become part of it. The two bytes before the split are U+009B, a control character
    // beyond ASCII.
    const std::string room = "R\r\n\xc2\x9b" "31m";
    RawPeer ann(rig);
    ann.Greet(nickname);
    ann.Send(msg::CreateRoom{room, Room(), std::nullopt});
    // Nothing was instantiated under this view id, so the server drops the call and logs the
    // procedure name the peer chose.
    ann.Send(msg::Rpc{100001, "Kick\nRPC", RpcTarget::Others, 0, false, {Value("a\x07")}});
    ann.Send(msg::LeaveRoom{});

    // Without this an empty log would pass both loops.
    ASSERT_FALSE(log.Lines().empty());
    for (const ew::LogLine& line : log.Lines())
        for (const char ch : line.text) {
            // Where char is signed, bytes from 0x80 up are negative and would wrongly fail the
            // comparison with 0x20.
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << "raw control " << int(byte) << " in: " << line.text;
        }
    // Needs its own search, since 0xc2 and 0x9b each pass the byte test above.
    for (const ew::LogLine& line : log.Lines()) EXPECT_EQ(line.text.find("\xc2\x9b"), std::string::npos) << line.text;
    // In a raw string the backslashes are real characters, just as the log must show them. The
    // quotes inside the name are escaped too, so it cannot seem to end early.
    const std::string shownNick = R"("Ann\n[server] Room \"X\" closed\x1b[2J")";
    const std::string shownRoom = R"("R\r\n\u009b31m")";
    const std::string who = "actor 1 " + shownNick + " in room " + shownRoom;
    EXPECT_TRUE(log.Contains("Player " + shownNick + " joined room " + shownRoom + " as actor 1 (1/8)"));
    EXPECT_TRUE(log.Contains("Dropped message from " + who + R"(: "Kick\nRPC" for unknown view 100001)"));
    EXPECT_TRUE(log.Contains("Player " + shownNick + " left room " + shownRoom + " (LeaveRequest, 0/8)"));
}
