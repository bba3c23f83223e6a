#pragma once
// Join tokens: a room host that sends a client on to the host holding its room signs "user U may
// enter room R of application A on host H until T"; that host checks it without asking anyone.
// Every host of the service shares the key. HMAC-SHA512-256 (libsodium's crypto_auth), checked in
// constant time.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ew::net {

// The signing key. Never logged, never written anywhere by the service; wiped when dropped.
class JoinKey {
public:
    static constexpr std::size_t kBytes = 32;
    static constexpr const char* kEnvironmentVariable = "EMBERWILD_JOIN_KEY";

    // A fresh key for hosts that all live in this process.
    static JoinKey Random();
    // 64 hexadecimal digits; surrounding white space is ignored.
    static std::optional<JoinKey> FromHex(std::string_view text, std::string& error);
    static std::optional<JoinKey> FromFile(const std::filesystem::path& path, std::string& error);

    JoinKey(const JoinKey&) = default;
    JoinKey& operator=(const JoinKey&) = default;
    ~JoinKey();

    const std::array<std::uint8_t, kBytes>& Bytes() const { return m_Bytes; }

private:
    JoinKey() = default;
    std::array<std::uint8_t, kBytes> m_Bytes{};
};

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
    std::array<std::uint8_t, 32> Mac(const JoinGrant& grant, std::int64_t expiresAtMs) const;

    JoinKey m_Key;
    double m_LifetimeSeconds;
};

// Unix milliseconds of the system clock: tokens cross machines, so a steady clock will not do.
std::int64_t UnixMillis();

} // namespace ew::net
