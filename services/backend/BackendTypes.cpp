/*
 * Translates backend error codes to wire names and HTTP statuses, and wire names back to codes, by
 * scanning one shared table, and checks the shape of player ids.
 */
#include "services/backend/BackendTypes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ew::services {

namespace {

struct ErrorEntry {
    BackendErrorCode code;
    std::string_view name;
    int httpStatus;
};

// A code added to the enum needs a row here too, or the lookups below give it their fallbacks.
constexpr std::array kErrors{
    ErrorEntry{BackendErrorCode::BadRequest, "BadRequest", 400},
    ErrorEntry{BackendErrorCode::InvalidTitleId, "InvalidTitleId", 400},
    ErrorEntry{BackendErrorCode::AccountNotFound, "AccountNotFound", 404},
    ErrorEntry{BackendErrorCode::NotFound, "NotFound", 404},
    ErrorEntry{BackendErrorCode::StoreFailure, "StoreFailure", 500},
    ErrorEntry{BackendErrorCode::Unreachable, "Unreachable", 503},
    ErrorEntry{BackendErrorCode::BadAnswer, "BadAnswer", 502},
};

} // namespace

std::string_view BackendErrorName(BackendErrorCode code) {
    for (const ErrorEntry& e : kErrors)
        if (e.code == code) return e.name;
    // No row has this name, so BackendErrorFromName turns it into no code at all.
    return "Unknown";
}

std::optional<BackendErrorCode> BackendErrorFromName(std::string_view name) {
    for (const ErrorEntry& e : kErrors)
        if (e.name == name) return e.code;
    return std::nullopt;
}

int HttpStatusOf(BackendErrorCode code) {
    for (const ErrorEntry& e : kErrors)
        if (e.code == code) return e.httpStatus;
    return 500;
}

// Lower case fails: "00FF00FF00FF00FF" passes, "00ff00ff00ff00ff" does not.
bool IsPlayerId(std::string_view text) {
    const auto upperHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return text.size() == 16 && std::all_of(text.begin(), text.end(), upperHex);
}

} // namespace ew::services
