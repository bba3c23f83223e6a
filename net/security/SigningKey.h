#pragma once
// The secret the service's hosts share to sign what they hand out (login tickets, join tokens):
// HMAC-SHA512-256 (libsodium's crypto_auth), checked in constant time. Never logged, never written
// anywhere by the game; wiped when dropped.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ew::net {

class SigningKey {
public:
    static constexpr std::size_t kBytes = 32;
    static constexpr std::size_t kMacBytes = 32;
    using Mac = std::array<std::uint8_t, kMacBytes>;

    // A fresh key from the system's random source, for hosts that all live in this process.
    static SigningKey Random();
    // 64 hexadecimal digits; surrounding white space is ignored. `what` names the key in errors.
    static std::optional<SigningKey> FromHex(std::string_view text, std::string& error, std::string_view what = "key");
    // A file holding the key as hexadecimal digits.
    static std::optional<SigningKey> FromFile(const std::filesystem::path& path, std::string& error,
                                              std::string_view what = "key");

    SigningKey(const SigningKey&) = default;
    SigningKey& operator=(const SigningKey&) = default;
    ~SigningKey();

    const std::array<std::uint8_t, kBytes>& Bytes() const { return m_Bytes; }

    Mac Sign(std::string_view message) const;
    bool Verify(std::string_view message, const Mac& mac) const;

    static std::string MacToHex(const Mac& mac);
    // Exactly 2 x kMacBytes hexadecimal digits, or nothing.
    static std::optional<Mac> MacFromHex(std::string_view hex);

private:
    SigningKey() = default;
    std::array<std::uint8_t, kBytes> m_Bytes{};
};

} // namespace ew::net
