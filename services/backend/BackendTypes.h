#pragma once
// What the game and the backend say to each other, on either side of the HTTP JSON interface.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ew::services {

inline constexpr const char* kTitleId = "EMBERWILD";

// Longest texts a request may carry.
inline constexpr std::size_t kMaxDeviceIdChars = 128;
inline constexpr std::size_t kMaxDeviceTextChars = 256; // model, operating system
inline constexpr std::size_t kMaxTitleKeyChars = 64;
inline constexpr std::size_t kMaxTitleKeys = 32;
inline constexpr std::size_t kMaxRequestBytes = 16 * 1024;

struct DeviceLogin {
    std::string titleId = kTitleId;
    std::string deviceId;
    std::string deviceModel;
    std::string os;
    bool createAccount = true;
};

struct LoginAnswer {
    std::string playerId;
    std::string ticket;
    std::int64_t ticketExpiresAt = 0; // Unix seconds
    bool newlyCreated = false;
};

struct TitleData {
    std::map<std::string, std::string> values;
};

// Error names on the wire; the game shows the message.
enum class BackendErrorCode {
    BadRequest,      // the request is malformed; nothing was done
    InvalidTitleId,  // the request is for another game
    AccountNotFound, // no player for this device, and none was to be created
    NotFound,        // no such route
    StoreFailure,    // the backend cannot read or write its store
    Unreachable,     // (client side) no answer from the backend
    BadAnswer,       // (client side) an answer that is not what the interface promises
};
std::string_view BackendErrorName(BackendErrorCode code);
std::optional<BackendErrorCode> BackendErrorFromName(std::string_view name);
int HttpStatusOf(BackendErrorCode code);

struct BackendError {
    BackendErrorCode code = BackendErrorCode::BadRequest;
    std::string message;
};

template <typename T>
struct BackendResult {
    std::optional<T> value;
    BackendError error; // when there is no value

    static BackendResult Ok(T v) { return {std::move(v), {}}; }
    static BackendResult Fail(BackendErrorCode code, std::string message) {
        return {std::nullopt, {code, std::move(message)}};
    }
    explicit operator bool() const { return value.has_value(); }
};

// A player id as this backend makes them: 16 upper-case hexadecimal digits.
bool IsPlayerId(std::string_view text);

} // namespace ew::services
