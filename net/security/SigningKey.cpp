/*
 * Makes or loads a 32-byte key, and signs and checks messages with it through libsodium. FromFile
 * only reads the text and leaves trimming and decoding to FromHex. Random, FromHex, Sign and
 * Verify each go through InitSodium first, so callers need no set-up of their own.
 */
#include "net/security/SigningKey.h"

#include <fmt/format.h>
#include <sodium.h>

#include <cstdlib>
#include <fstream>

namespace ew::net {

namespace {

// The arrays are handed to libsodium as bare pointers, so a smaller array would make it read or
// write past the end.
static_assert(SigningKey::kBytes == crypto_auth_KEYBYTES);
static_assert(SigningKey::kMacBytes == crypto_auth_BYTES);

void InitSodium() {
    // Safe from any thread, any number of times; it fails only without a random source, and
    // nothing here can go on without one.
    if (sodium_init() < 0) std::abort();
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // All white space: without this, substr would get npos and throw.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Whole-text hexadecimal decoding into exactly `out.size()` bytes.
bool DecodeHex(std::string_view hex, unsigned char* out, std::size_t size) {
    std::size_t written = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin stops at a stray character without failing, so the byte
    // count and the end position have to show that the whole text was used.
    return hex.size() == 2 * size && sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &written, &end) == 0 &&
           written == size && end == hex.data() + hex.size();
}

} // namespace

// A plain memset could be dropped here as a dead store; sodium_memzero is not.
SigningKey::~SigningKey() { sodium_memzero(m_Bytes.data(), m_Bytes.size()); }

SigningKey SigningKey::Random() {
    InitSodium();
    SigningKey key;
    crypto_auth_keygen(key.m_Bytes.data());
    return key;
}

std::optional<SigningKey> SigningKey::FromHex(std::string_view text, std::string& error, std::string_view what) {
    InitSodium();
    text = Trim(text);
    if (text.size() != 2 * kBytes) {
        // The message gives the length and not the text, which may be most of a key.
        error = fmt::format("a {} is {} hexadecimal digits, this one has {} characters", what, 2 * kBytes, text.size());
        return std::nullopt;
    }
    SigningKey key;
    if (!DecodeHex(text, key.m_Bytes.data(), key.m_Bytes.size())) {
        error = fmt::format("a {} holds only hexadecimal digits", what);
        return std::nullopt;
    }
    return key;
}

std::optional<SigningKey> SigningKey::FromFile(const std::filesystem::path& path, std::string& error,
                                               std::string_view what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot read the {} file \"{}\"", what, path.string());
        return std::nullopt;
    }
    std::string text(256, '\0'); // a key file is one line; anything far longer is not one
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    auto key = FromHex(text, error, what);
    // The text is the key in another form, so it is wiped whether or not it decoded.
    sodium_memzero(text.data(), text.size());
    if (!key) error = fmt::format("{} file \"{}\": {}", what, path.string(), error);
    return key;
}

SigningKey::Mac SigningKey::Sign(std::string_view message) const {
    InitSodium();
    Mac mac{};
    crypto_auth(mac.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(), m_Bytes.data());
    return mac;
}

bool SigningKey::Verify(std::string_view message, const Mac& mac) const {
    InitSodium();
    return crypto_auth_verify(mac.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                              m_Bytes.data()) == 0;
}

std::string SigningKey::MacToHex(const Mac& mac) {
    std::string hex(2 * mac.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), mac.data(), mac.size());
    // sodium_bin2hex also writes a closing zero: 65 characters for a 32-byte MAC, 64 once it is
    // taken off.
    hex.pop_back();
    return hex;
}

std::optional<SigningKey::Mac> SigningKey::MacFromHex(std::string_view hex) {
    Mac mac{};
    if (!DecodeHex(hex, mac.data(), mac.size())) return std::nullopt;
    return mac;
}

} // namespace ew::net
