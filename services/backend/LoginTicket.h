#pragma once
// Login tickets: the backend signs "this device is player P until time T" with a key the room
// server shares, so the room server can tell a proven user id from a claimed one without asking
// the backend.
#include "net/security/SigningKey.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ew::services {

// The key the backend and the room servers share.
using TicketKey = net::SigningKey;
inline constexpr const char* kTicketKeyVariable = "EMBERWILD_TICKET_KEY";

enum class TicketVerdict { Valid, Missing, Malformed, BadSignature, OtherPlayer, Expired };
// The reason the room server gives a refused client.
std::string_view TicketVerdictText(TicketVerdict verdict);

// Issues and checks tickets of the form  PLAYER.EXPIRY.MAC  (EXPIRY in Unix seconds, MAC in hex).
class TicketSigner {
public:
    static constexpr std::size_t kMaxTicketChars = 256;
    static constexpr std::size_t kMaxPlayerIdChars = 64;

    explicit TicketSigner(TicketKey key) : m_Key(std::move(key)) {}

    // An empty text when the player id cannot be carried (empty, too long, or holding a '.').
    std::string Issue(std::string_view playerId, std::int64_t expiresAt) const;
    // Whether `ticket` proves `userId` at `now` (Unix seconds).
    TicketVerdict Check(std::string_view userId, std::string_view ticket, std::int64_t now) const;

private:
    TicketKey m_Key;
};

// Unix seconds of the system clock.
std::int64_t UnixNow();

// The room server's greeting check (its TicketCheck): none when `ticket` proves `userId` now,
// else the reason to give the client.
using TicketRefusal = std::function<std::optional<std::string>(std::string_view userId, std::string_view ticket)>;
TicketRefusal TicketCheckFor(TicketSigner signer, std::function<std::int64_t()> clock = UnixNow);

} // namespace ew::services
