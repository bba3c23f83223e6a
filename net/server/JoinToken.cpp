#include "net/server/JoinToken.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace ew::net {

namespace {

static_assert(JoinKey::kBytes == crypto_auth_KEYBYTES);
static_assert(crypto_auth_BYTES == 32);

// Keeps a join token from ever matching a MAC made for something else with the same key.
constexpr std::string_view kDomain = "emberwild-join-token-1\n";

void InitSodium() {
    // Thread-safe and repeatable; it fails only without a random source, and nothing can go on then.
    if (sodium_init() < 0) std::abort();
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Each field with its length in front, so no two grants sign the same bytes.
void AppendField(std::string& out, std::string_view field) {
    out += fmt::format("{}:", field.size());
    out.append(field);
}

} // namespace

JoinKey::~JoinKey() { sodium_memzero(m_Bytes.data(), m_Bytes.size()); }

JoinKey JoinKey::Random() {
    InitSodium();
    JoinKey key;
    crypto_auth_keygen(key.m_Bytes.data());
    return key;
}

std::optional<JoinKey> JoinKey::FromHex(std::string_view text, std::string& error) {
    InitSodium();
    text = Trim(text);
    if (text.size() != 2 * kBytes) {
        error = fmt::format("a join key is {} hexadecimal digits, this one has {} characters", 2 * kBytes,
                            text.size());
        return std::nullopt;
    }
    JoinKey key;
    std::size_t written = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(key.m_Bytes.data(), key.m_Bytes.size(), text.data(), text.size(), nullptr, &written, &end) !=
            0 ||
        written != kBytes || end != text.data() + text.size()) {
        error = "a join key holds only hexadecimal digits";
        return std::nullopt;
    }
    return key;
}

std::optional<JoinKey> JoinKey::FromFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot read the join key file \"{}\"", path.string());
        return std::nullopt;
    }
    std::string text(256, '\0'); // a key file is one line; anything far longer is not one
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    auto key = FromHex(text, error);
    sodium_memzero(text.data(), text.size());
    if (!key) error = fmt::format("join key file \"{}\": {}", path.string(), error);
    return key;
}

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
    : m_Key(std::move(key)), m_LifetimeSeconds(lifetimeSeconds) {
    InitSodium();
}

std::array<std::uint8_t, 32> JoinTokenSigner::Mac(const JoinGrant& grant, std::int64_t expiresAtMs) const {
    std::string message(kDomain);
    AppendField(message, grant.appVersion);
    AppendField(message, grant.room);
    AppendField(message, grant.userId);
    AppendField(message, grant.hostId);
    message += fmt::format("{}", expiresAtMs);
    std::array<std::uint8_t, 32> mac{};
    crypto_auth(mac.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                m_Key.Bytes().data());
    return mac;
}

std::string JoinTokenSigner::Issue(const JoinGrant& grant, std::int64_t nowMs) const {
    const std::int64_t expiresAt = nowMs + static_cast<std::int64_t>(m_LifetimeSeconds * 1000.0);
    const auto mac = Mac(grant, expiresAt);
    std::string hex(2 * mac.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), mac.data(), mac.size());
    hex.pop_back();
    return fmt::format("{}.{}", expiresAt, hex);
}

JoinTokenVerdict JoinTokenSigner::Check(const JoinGrant& grant, std::string_view token, std::int64_t nowMs) const {
    if (token.empty() || token.size() > kMaxTokenChars) return JoinTokenVerdict::Malformed;
    const auto dot = token.find('.');
    if (dot == std::string_view::npos || dot == 0) return JoinTokenVerdict::Malformed;
    const std::string_view expiryText = token.substr(0, dot);
    const std::string_view macHex = token.substr(dot + 1);
    std::int64_t expiresAt = 0;
    const auto [end, ec] = std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiresAt);
    if (ec != std::errc{} || end != expiryText.data() + expiryText.size() || expiresAt < 0 ||
        !std::all_of(expiryText.begin(), expiryText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return JoinTokenVerdict::Malformed;
    std::array<std::uint8_t, 32> given{};
    std::size_t written = 0;
    const char* hexEnd = nullptr;
    if (macHex.size() != 2 * given.size() ||
        sodium_hex2bin(given.data(), given.size(), macHex.data(), macHex.size(), nullptr, &written, &hexEnd) != 0 ||
        written != given.size() || hexEnd != macHex.data() + macHex.size())
        return JoinTokenVerdict::Malformed;
    const auto expected = Mac(grant, expiresAt);
    if (sodium_memcmp(given.data(), expected.data(), given.size()) != 0) return JoinTokenVerdict::NotThisGrant;
    if (nowMs >= expiresAt) return JoinTokenVerdict::Expired;
    return JoinTokenVerdict::Valid;
}

std::int64_t UnixMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace ew::net
