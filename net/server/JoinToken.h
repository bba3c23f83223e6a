#pragma once
// Join tokens: a room host that sends a client on to the host holding its room signs "user U may
// enter room R of application A on host H until T"; that host checks it without asking anyone.
#include "net/security/SigningKey.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ew::net {

// Every host of the service shares this key.
using JoinKey = SigningKey;
inline constexpr const char* kJoinKeyVariable = "EMBERWILD_JOIN_KEY";

// What a token lets in: one user id into one room on one host.
struct JoinGrant {
    std::string appVersion;
    std::string room;
    std::string userId;
    std::string hostId;
};

enum class JoinTokenVerdict { Valid, Malformed, NotThisGrant, Expired };
std::string_view JoinTokenVerdictText(JoinTokenVerdict verdict);

// Tokens of the form EXPIRY.MAC (EXPIRY in Unix milliseconds, MAC in hex over the grant and EXPIRY).
class JoinTokenSigner {
public:
    static constexpr std::size_t kMaxTokenChars = 128;

    JoinTokenSigner(JoinKey key, double lifetimeSeconds);

    std::string Issue(const JoinGrant& grant, std::int64_t nowMs) const;
    JoinTokenVerdict Check(const JoinGrant& grant, std::string_view token, std::int64_t nowMs) const;
    double LifetimeSeconds() const { return m_LifetimeSeconds; }

private:
    std::string SignedMessage(const JoinGrant& grant, std::int64_t expiresAtMs) const;

    JoinKey m_Key;
    double m_LifetimeSeconds;
};

// Unix milliseconds of the system clock: tokens cross machines, so a steady clock will not do.
std::int64_t UnixMillis();

} // namespace ew::net
