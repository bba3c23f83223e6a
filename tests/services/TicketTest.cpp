// Login tickets: only the backend's key makes them, and each proves one player until it expires.
#include "BackendFixture.h"

#include "services/backend/LoginTicket.h"

#include <fstream>

namespace ew::testkit {
namespace {

using services::TicketVerdict;

// Checks the ticket signer and its keys on their own, then the tickets that an embedded backend
// hands out at login. Key turns hex digits into a key for the signers; on bad digits it records a
// failure and returns a random key, so that no empty optional is read. The moment is passed to
// Check as an argument, so the tests choose it freely around the expiry. Forgeries are made by
// editing the text of a real ticket, which is player id, expiry and MAC joined by dots.
services::TicketKey Key(const std::string& hex) {
    std::string error;
    auto key = services::TicketKey::FromHex(hex, error);
    EXPECT_TRUE(key) << error;
    return key ? *key : services::TicketKey::Random();
}

// The two keys differ in their first two digits alone, so a signature must depend on that part of
// the key too.
const std::string kHexA = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const std::string kHexB = "ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

TEST(TicketTest, ProvesOnePlayerUntilItExpires) {
    const services::TicketSigner signer(Key(kHexA));
    // The second argument is the moment of expiry, not a duration.
    const std::string ticket = signer.Issue("0123456789ABCDEF", kStartTime + 100);
    ASSERT_FALSE(ticket.empty());
    EXPECT_EQ(signer.Check("0123456789ABCDEF", ticket, kStartTime), TicketVerdict::Valid);
    // The last valid second is 99 after the start; at 100, the expiry itself, the ticket is
    // refused.
    EXPECT_EQ(signer.Check("0123456789ABCDEF", ticket, kStartTime + 99), TicketVerdict::Valid);
    EXPECT_EQ(signer.Check("0123456789ABCDEF", ticket, kStartTime + 100), TicketVerdict::Expired);
    EXPECT_EQ(signer.Check("FEDCBA9876543210", ticket, kStartTime), TicketVerdict::OtherPlayer)
        << "a real ticket of one player does not prove another user id";
    // An empty ticket has its own verdict, apart from Malformed, so a caller can tell "none sent"
    // from "unreadable".
    EXPECT_EQ(signer.Check("0123456789ABCDEF", "", kStartTime), TicketVerdict::Missing);
}

TEST(TicketTest, ForgedTicketsAreRefused) {
    const services::TicketSigner signer(Key(kHexA));
    const std::string ticket = signer.Issue("0123456789ABCDEF", kStartTime + 100);
    const std::string mac = ticket.substr(ticket.rfind('.') + 1);
    std::string flipped = ticket;
    // The last digit becomes another hex digit, so the ticket keeps its shape and must fail on the
    // signature, not as malformed.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string userId, ticket;
        TicketVerdict verdict;
    };
    // The rows expecting BadSignature are well formed and name the claimed player, so only the MAC
    // can give them away. The others break the shape: twenty nines exceed the largest 64-bit
    // number, about 1.8e19, and cutting two characters leaves 62 of the 64 MAC digits.
    const std::vector<Case> cases = {
        {"another player's id under a real MAC", "FEDCBA9876543210",
         "FEDCBA9876543210." + std::to_string(kStartTime + 100) + "." + mac, TicketVerdict::BadSignature},
        {"a later expiry under a real MAC", "0123456789ABCDEF",
         "0123456789ABCDEF." + std::to_string(kStartTime + 999999) + "." + mac, TicketVerdict::BadSignature},
        {"one MAC digit changed", "0123456789ABCDEF", flipped, TicketVerdict::BadSignature},
        {"signed with another key", "0123456789ABCDEF",
         services::TicketSigner(Key(kHexB)).Issue("0123456789ABCDEF", kStartTime + 100), TicketVerdict::BadSignature},
        {"no dots", "0123456789ABCDEF", "0123456789ABCDEF", TicketVerdict::Malformed},
        {"no player", "", "." + std::to_string(kStartTime + 100) + "." + mac, TicketVerdict::Malformed},
        {"expiry not a number", "0123456789ABCDEF", "0123456789ABCDEF.soon." + mac, TicketVerdict::Malformed},
        {"negative expiry", "0123456789ABCDEF", "0123456789ABCDEF.-5." + mac, TicketVerdict::Malformed},
        {"expiry past 64 bits", "0123456789ABCDEF", "0123456789ABCDEF.99999999999999999999." + mac,
         TicketVerdict::Malformed},
        {"MAC not hex", "0123456789ABCDEF",
         "0123456789ABCDEF." + std::to_string(kStartTime + 100) + "." + std::string(64, 'z'),
         TicketVerdict::Malformed},
        {"MAC cut short", "0123456789ABCDEF", ticket.substr(0, ticket.size() - 2), TicketVerdict::Malformed},
        {"far too long", "0123456789ABCDEF", ticket + std::string(300, 'a'), TicketVerdict::Malformed},
    };
    for (const Case& c : cases) EXPECT_EQ(signer.Check(c.userId, c.ticket, kStartTime), c.verdict) << c.what;
}

TEST(TicketTest, KeysComeFromSettingsOnly) {
    std::string error;
    EXPECT_FALSE(services::TicketKey::FromHex("abcd", error));
    EXPECT_NE(error.find("64 hexadecimal digits"), std::string::npos) << error;
    // The length is right here, so it is the digits themselves that are refused.
    EXPECT_FALSE(services::TicketKey::FromHex(std::string(64, 'g'), error));
    // Blanks and line breaks around the digits are ignored, which lets a key file end with a
    // newline.
    EXPECT_TRUE(services::TicketKey::FromHex("  " + kHexA + "\n", error)) << error;

    const auto path = std::filesystem::temp_directory_path() / "emberwild-ticket-key-test.hex";
    { std::ofstream(path) << kHexA << "\n"; }
    const auto fromFile = services::TicketKey::FromFile(path, error);
    // The key is already in memory. Removing the file also sets up the later call, which must fail
    // on a missing path.
    std::filesystem::remove(path);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(fromFile->Bytes(), Key(kHexA).Bytes());
    EXPECT_FALSE(services::TicketKey::FromFile(path, error));

    // Two equal random keys are possible in theory, but far too unlikely to disturb the test.
    EXPECT_NE(services::TicketKey::Random().Bytes(), services::TicketKey::Random().Bytes());
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F under one suite name.
struct BackendTicketTest : BackendFixture {};

TEST_F(BackendTicketTest, TheBackendsTicketsPassItsOwnCheckAndExpire) {
    auto backend = services::EmbeddedBackend::Create(log, Settings());
    auto client = backend->CreateClient();
    const auto login = LogIn(*client, Device("ticket-device"));
    ASSERT_TRUE(login);
    const auto& tickets = backend->Tickets();
    EXPECT_EQ(tickets.Check(login.value->playerId, login.value->ticket, now), TicketVerdict::Valid);
    // The expiry reported by the login is the one signed into the ticket: it is refused from
    // exactly that moment.
    EXPECT_EQ(tickets.Check(login.value->playerId, login.value->ticket, login.value->ticketExpiresAt),
              TicketVerdict::Expired);
    auto other = services::EmbeddedBackend::Create(log, Settings());
    EXPECT_EQ(other->Tickets().Check(login.value->playerId, login.value->ticket, now), TicketVerdict::BadSignature)
        << "a backend started with its own random key does not take another's tickets";
}

} // namespace
} // namespace ew::testkit
