#include "services/backend/LoginTicket.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace ew::services {

namespace {

static_assert(TicketKey::kBytes == crypto_auth_KEYBYTES);

// Keeps a ticket of this game from ever matching a MAC made for something else with the same key.
constexpr std::string_view kDomain = "emberwild-login-ticket-1\n";

void InitSodium() {
    // Safe to call from any thread, any number of times; it only fails without a random source,
    // and nothing here can go on without one.
    if (sodium_init() < 0) std::abort();
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

TicketKey::~TicketKey() { sodium_memzero(m_Bytes.data(), m_Bytes.size()); }

TicketKey TicketKey::Random() {
    InitSodium();
    TicketKey key;
    crypto_auth_keygen(key.m_Bytes.data());
    return key;
}

std::optional<TicketKey> TicketKey::FromHex(std::string_view text, std::string& error) {
    InitSodium();
    text = Trim(text);
    if (text.size() != 2 * kBytes) {
        error = fmt::format("a ticket key is {} hexadecimal digits, this one has {} characters", 2 * kBytes,
                            text.size());
        return std::nullopt;
    }
    TicketKey key;
    std::size_t written = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(key.m_Bytes.data(), key.m_Bytes.size(), text.data(), text.size(), nullptr, &written, &end) !=
            0 ||
        written != kBytes || end != text.data() + text.size()) {
        error = "a ticket key holds only hexadecimal digits";
        return std::nullopt;
    }
    return key;
}

std::optional<TicketKey> TicketKey::FromFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot read the ticket key file \"{}\"", path.string());
        return std::nullopt;
    }
    std::string text;
    // A key file is one line; anything far longer is not a key file.
    text.resize(256);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    auto key = FromHex(text, error);
    sodium_memzero(text.data(), text.size());
    if (!key) error = fmt::format("ticket key file \"{}\": {}", path.string(), error);
    return key;
}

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

std::string TicketSigner::Mac(std::string_view signedPart) const {
    InitSodium();
    std::string message;
    message.reserve(kDomain.size() + signedPart.size());
    message.append(kDomain).append(signedPart);
    std::array<unsigned char, crypto_auth_BYTES> mac{};
    crypto_auth(mac.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                m_Key.Bytes().data());
    std::string hex(2 * mac.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), mac.data(), mac.size());
    hex.pop_back();
    return hex;
}

std::string TicketSigner::Issue(std::string_view playerId, std::int64_t expiresAt) const {
    if (playerId.empty() || playerId.size() > kMaxPlayerIdChars || playerId.find('.') != std::string_view::npos ||
        expiresAt < 0)
        return {};
    const std::string signedPart = fmt::format("{}.{}", playerId, expiresAt);
    return signedPart + "." + Mac(signedPart);
}

TicketVerdict TicketSigner::Check(std::string_view userId, std::string_view ticket, std::int64_t now) const {
    if (ticket.empty()) return TicketVerdict::Missing;
    if (ticket.size() > kMaxTicketChars) return TicketVerdict::Malformed;
    const auto macDot = ticket.rfind('.');
    if (macDot == std::string_view::npos) return TicketVerdict::Malformed;
    const std::string_view signedPart = ticket.substr(0, macDot);
    const std::string_view macHex = ticket.substr(macDot + 1);
    const auto expiryDot = signedPart.rfind('.');
    if (expiryDot == std::string_view::npos || expiryDot == 0) return TicketVerdict::Malformed;
    const std::string_view player = signedPart.substr(0, expiryDot);
    const std::string_view expiryText = signedPart.substr(expiryDot + 1);
    std::int64_t expiresAt = 0;
    if (player.size() > kMaxPlayerIdChars || player.find('.') != std::string_view::npos || !IsDigits(expiryText) ||
        std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiresAt).ec != std::errc{})
        return TicketVerdict::Malformed;

    std::array<unsigned char, crypto_auth_BYTES> mac{};
    std::size_t written = 0;
    const char* end = nullptr;
    if (macHex.size() != 2 * mac.size() ||
        sodium_hex2bin(mac.data(), mac.size(), macHex.data(), macHex.size(), nullptr, &written, &end) != 0 ||
        written != mac.size() || end != macHex.data() + macHex.size())
        return TicketVerdict::Malformed;
    std::string message;
    message.append(kDomain).append(signedPart);
    InitSodium();
    if (crypto_auth_verify(mac.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                           m_Key.Bytes().data()) != 0)
        return TicketVerdict::BadSignature;
    if (player != userId) return TicketVerdict::OtherPlayer;
    if (now >= expiresAt) return TicketVerdict::Expired;
    return TicketVerdict::Valid;
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TicketRefusal TicketCheckFor(TicketSigner signer, std::function<std::int64_t()> clock) {
    return [signer = std::move(signer), clock = std::move(clock)](
               std::string_view userId, std::string_view ticket) -> std::optional<std::string> {
        const TicketVerdict verdict = signer.Check(userId, ticket, clock());
        if (verdict == TicketVerdict::Valid) return std::nullopt;
        return std::string(TicketVerdictText(verdict));
    };
}

} // namespace ew::services
