/*
 * Issues and checks tokens that tie a grant to an expiry time with a MAC. The token carries only
 * the expiry and the MAC: Check rebuilds the signed message from the grant its caller expects,
 * through the same SignedMessage that Issue uses, so both hosts must build it byte for byte alike.
 * The caller passes the current time to both.
 */
#include "net/server/JoinToken.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>

namespace ew::net {

namespace {

// Keeps a join token from ever matching a MAC made for something else with the same key.
constexpr std::string_view kDomain = "emberwild-join-token-1\n";

// Each field with its length in front, so no two grants sign the same bytes.
void AppendField(std::string& out, std::string_view field) {
    // Version "1" and room "23" give 1:12:23, while "12" and "3" give 2:121:3; joined bare, both
    // would be 123.
    out += fmt::format("{}:", field.size());
    out.append(field);
}

} // namespace

std::string_view JoinTokenVerdictText(JoinTokenVerdict verdict) {
    switch (verdict) {
    case JoinTokenVerdict::Valid: return "valid join token";
    case JoinTokenVerdict::Malformed: return "the join token is malformed";
    case JoinTokenVerdict::NotThisGrant: return "the join token was not issued for this room, user id and host";
    case JoinTokenVerdict::Expired: return "the join token has expired";
    }
    return "unknown join token verdict";
}

JoinTokenSigner::JoinTokenSigner(JoinKey key, double lifetimeSeconds)
    : m_Key(std::move(key)), m_LifetimeSeconds(lifetimeSeconds) {}

std::string JoinTokenSigner::SignedMessage(const JoinGrant& grant, std::int64_t expiresAtMs) const {
    std::string message(kDomain);
    AppendField(message, grant.appVersion);
    AppendField(message, grant.room);
    AppendField(message, grant.userId);
    AppendField(message, grant.hostId);
    message += fmt::format("{}", expiresAtMs);
    return message;
}

std::string JoinTokenSigner::Issue(const JoinGrant& grant, std::int64_t nowMs) const {
    // Seconds become milliseconds: 30 seconds from 1000000 end at 1030000.
    const std::int64_t expiresAt = nowMs + static_cast<std::int64_t>(m_LifetimeSeconds * 1000.0);
    return fmt::format("{}.{}", expiresAt, SigningKey::MacToHex(m_Key.Sign(SignedMessage(grant, expiresAt))));
}

JoinTokenVerdict JoinTokenSigner::Check(const JoinGrant& grant, std::string_view token, std::int64_t nowMs) const {
    if (token.empty() || token.size() > kMaxTokenChars) return JoinTokenVerdict::Malformed;
    const auto dot = token.find('.');
    if (dot == std::string_view::npos || dot == 0) return JoinTokenVerdict::Malformed;
    const std::string_view expiryText = token.substr(0, dot);
    std::int64_t expiresAt = 0;
    const auto [end, ec] = std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiresAt);
    // from_chars stops at the first odd character and takes a minus sign: the end check catches
    // "12x", the digit check "-0", which parses to 0.
    if (ec != std::errc{} || end != expiryText.data() + expiryText.size() || expiresAt < 0 ||
        !std::all_of(expiryText.begin(), expiryText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return JoinTokenVerdict::Malformed;
    const auto given = SigningKey::MacFromHex(token.substr(dot + 1));
    if (!given) return JoinTokenVerdict::Malformed;
    // Checked before the time, so Expired is said only of a token that was signed for this grant.
    // The expiry is under the MAC too, so a changed one ends here.
    if (!m_Key.Verify(SignedMessage(grant, expiresAt), *given)) return JoinTokenVerdict::NotThisGrant;
    if (nowMs >= expiresAt) return JoinTokenVerdict::Expired;
    return JoinTokenVerdict::Valid;
}

std::int64_t UnixMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace ew::net
