/*
 * Issues and checks signed login tickets without keeping any record of them. Issue signs the
 * player id and expiry as text; Check splits a ticket from the right, verifies the MAC over that
 * same text and only then judges the player and the time. TicketCheckFor wraps Check and a clock
 * into a function that gives the refusal text.
 */
#include "services/backend/LoginTicket.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>

namespace ew::services {

namespace {

// Keeps a ticket of this game from ever matching a MAC made for something else with the same key.
constexpr std::string_view kDomain = "emberwild-login-ticket-1\n";

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string DomainMessage(std::string_view signedPart) {
    std::string message;
    message.reserve(kDomain.size() + signedPart.size());
    message.append(kDomain).append(signedPart);
    return message;
}

} // namespace

std::string_view TicketVerdictText(TicketVerdict verdict) {
    switch (verdict) {
    case TicketVerdict::Valid: return "Valid login ticket";
    case TicketVerdict::Missing: return "A login ticket is required: log in to the game backend first";
    case TicketVerdict::Malformed: return "The login ticket is malformed";
    case TicketVerdict::BadSignature: return "The login ticket was not issued by this game's backend";
    case TicketVerdict::OtherPlayer: return "The login ticket belongs to another user id";
    case TicketVerdict::Expired: return "The login ticket has expired: log in again";
    }
    return "Unknown ticket verdict";
}

std::string TicketSigner::Issue(std::string_view playerId, std::int64_t expiresAt) const {
    // A '.' in the id would break the split in Check, and a minus sign would fail its digit test.
    // The longest id, two dots and 19 expiry digits take 85 of the 256 characters a ticket may
    // have, which leaves 171 for the MAC.
    if (playerId.empty() || playerId.size() > kMaxPlayerIdChars || playerId.find('.') != std::string_view::npos ||
        expiresAt < 0)
        return {};
    const std::string signedPart = fmt::format("{}.{}", playerId, expiresAt);
    return signedPart + "." + net::SigningKey::MacToHex(m_Key.Sign(DomainMessage(signedPart)));
}

TicketVerdict TicketSigner::Check(std::string_view userId, std::string_view ticket, std::int64_t now) const {
    if (ticket.empty()) return TicketVerdict::Missing;
    if (ticket.size() > kMaxTicketChars) return TicketVerdict::Malformed;
    // "AB12.1700.9f3c" splits at its last dot into "AB12.1700" and the MAC "9f3c", and the first
    // part then into "AB12" and "1700".
    const auto macDot = ticket.rfind('.');
    if (macDot == std::string_view::npos) return TicketVerdict::Malformed;
    const std::string_view signedPart = ticket.substr(0, macDot);
    const std::string_view macHex = ticket.substr(macDot + 1);
    const auto expiryDot = signedPart.rfind('.');
    if (expiryDot == std::string_view::npos || expiryDot == 0) return TicketVerdict::Malformed;
    const std::string_view player = signedPart.substr(0, expiryDot);
    const std::string_view expiryText = signedPart.substr(expiryDot + 1);
    std::int64_t expiresAt = 0;
    // from_chars alone would accept "-5" and stop quietly at the x of "17x"; the digit test
    // refuses both, and a number too large for 64 bits gives an error here.
    if (player.size() > kMaxPlayerIdChars || player.find('.') != std::string_view::npos || !IsDigits(expiryText) ||
        std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiresAt).ec != std::errc{})
        return TicketVerdict::Malformed;

    const auto mac = net::SigningKey::MacFromHex(macHex);
    if (!mac) return TicketVerdict::Malformed;
    // The signature comes first, so the verdicts after it are given only for a ticket signed with
    // this key.
    if (!m_Key.Verify(DomainMessage(signedPart), *mac)) return TicketVerdict::BadSignature;
    if (player != userId) return TicketVerdict::OtherPlayer;
    if (now >= expiresAt) return TicketVerdict::Expired;
    return TicketVerdict::Valid;
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TicketRefusal TicketCheckFor(TicketSigner signer, std::function<std::int64_t()> clock) {
    // The function owns its signer and clock and reads the clock at each call, so a ticket that
    // passed once can be refused later.
    return [signer = std::move(signer), clock = std::move(clock)](
               std::string_view userId, std::string_view ticket) -> std::optional<std::string> {
        const TicketVerdict verdict = signer.Check(userId, ticket, clock());
        if (verdict == TicketVerdict::Valid) return std::nullopt;
        return std::string(TicketVerdictText(verdict));
    };
}

} // namespace ew::services
