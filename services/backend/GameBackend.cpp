/*
 * Answers logins and title data requests against one store, and signs a ticket for each login that
 * succeeds. A request passes its checks before the store is touched; a login then finds the
 * device's player or adds one, and the ticket is issued last. The three public calls here hold the
 * same mutex for their whole run, so NewPlayerId, called from Login, must not lock it again. Store
 * failures go to the log in detail, while the caller learns only that the store failed.
 */
#include "services/backend/GameBackend.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <array>

namespace ew::services {

namespace {

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there, count
// as below 0x20 and get the whole text refused.
bool HasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Device ids are printable ASCII without spaces: Android's is 16 hex digits, others are UUIDs.
bool IsDeviceId(std::string_view text) {
    return !text.empty() && text.size() <= kMaxDeviceIdChars &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Returns the reason for a refusal, or none when the fields fit; empty model and system texts
// pass, an empty device id does not. The limits count bytes.
std::optional<std::string> CheckLogin(const DeviceLogin& r) {
    if (!IsDeviceId(r.deviceId))
        return fmt::format("deviceId must be 1 to {} printable characters without spaces", kMaxDeviceIdChars);
    if (r.deviceModel.size() > kMaxDeviceTextChars || HasControlCharacters(r.deviceModel))
        return fmt::format("deviceModel must be at most {} characters without control characters",
                           kMaxDeviceTextChars);
    if (r.os.size() > kMaxDeviceTextChars || HasControlCharacters(r.os))
        return fmt::format("os must be at most {} characters without control characters", kMaxDeviceTextChars);
    return std::nullopt;
}

} // namespace

GameBackend::GameBackend(Log& log, std::unique_ptr<BackendStore> store, TicketKey key, BackendSettings settings)
    : m_Log(log), m_Store(std::move(store)), m_Tickets(std::move(key)), m_Settings(std::move(settings)) {
    for (const auto& [name, value] : m_Settings.titleDataDefaults) {
        std::string error;
        // A false answer alone does not prove the key absent, so the error text must be empty too
        // before a default is written; a value already published stays.
        if (!m_Store->HasTitleData(name, error) && error.empty()) m_Store->SetTitleData(name, value, error);
        if (!error.empty()) m_Log.Error("Backend store: cannot publish the default of \"{}\": {}", name, error);
    }
}

std::optional<std::string> GameBackend::NewPlayerId(std::string& error) {
    // 64 random bits: a clash is all but impossible, but a few tries cost nothing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::array<unsigned char, 8> bytes{};
        randombytes_buf(bytes.data(), bytes.size());
        std::string id;
        // Eight bytes at two digits each give the 16 that IsPlayerId asks for; without the zero
        // padding, 0x0A would become "A" and the id would come out short.
        for (unsigned char b : bytes) id += fmt::format("{:02X}", b);
        // Only a taken id leads to another try; a store error ends the loop at once, with its text
        // left for Login to log.
        if (!m_Store->PlayerIdTaken(id, error) && error.empty()) return id;
        if (!error.empty()) return std::nullopt;
    }
    error = "no free player id";
    return std::nullopt;
}

BackendResult<LoginAnswer> GameBackend::Login(const DeviceLogin& request) {
    using Result = BackendResult<LoginAnswer>;
    std::lock_guard lock(m_Mutex);
    if (request.titleId != m_Settings.titleId) {
        m_Log.Warning("Backend login refused: unknown title id");
        return Result::Fail(BackendErrorCode::InvalidTitleId, "This backend serves another game (unknown titleId)");
    }
    if (auto why = CheckLogin(request)) {
        m_Log.Warning("Backend login refused: {}", *why);
        return Result::Fail(BackendErrorCode::BadRequest, std::move(*why));
    }
    // Read once, so the time passed to the store and the ticket's expiry start from the same
    // second.
    const std::int64_t now = m_Settings.clock();
    std::string error;
    auto playerId = m_Store->FindPlayer(request.deviceId, error);
    // The error is tested before the player: a failed read also yields no player, and taking that
    // for an unknown device would go on to create a second one.
    if (!error.empty()) {
        m_Log.Error("Backend store: cannot look a device up: {}", error);
        return Result::Fail(BackendErrorCode::StoreFailure, "The backend cannot read its store");
    }
    LoginAnswer answer;
    if (playerId) {
        if (!IsPlayerId(*playerId)) {
            m_Log.Error("Backend store: the player id stored for a device is malformed");
            return Result::Fail(BackendErrorCode::StoreFailure, "The backend's record of this device is damaged");
        }
        // A failed update is only logged, since the player is already known and can still get a
        // ticket.
        if (!m_Store->TouchPlayer(request.deviceId, request.deviceModel, request.os, now, error))
            m_Log.Warning("Backend store: cannot note the login of player {}: {}", *playerId, error);
        answer.playerId = std::move(*playerId);
    } else {
        if (!request.createAccount) {
            m_Log.Info("Backend login: no account for this device, and none asked for");
            return Result::Fail(BackendErrorCode::AccountNotFound, "No account for this device");
        }
        auto fresh = NewPlayerId(error);
        if (!fresh || !m_Store->AddPlayer(request.deviceId, *fresh, request.deviceModel, request.os, now, error)) {
            m_Log.Error("Backend store: cannot add a player: {}", error);
            return Result::Fail(BackendErrorCode::StoreFailure, "The backend cannot write its store");
        }
        answer.playerId = std::move(*fresh);
        answer.newlyCreated = true;
    }
    // With the default lifetime, a login at 1000 expires at 1000 + 86400 = 87400, and Check
    // refuses the ticket from that second on.
    answer.ticketExpiresAt = now + m_Settings.ticketLifetimeSeconds;
    answer.ticket = m_Tickets.Issue(answer.playerId, answer.ticketExpiresAt);
    m_Log.Info("Backend login: player {}{}", answer.playerId, answer.newlyCreated ? " (new)" : "");
    return Result::Ok(std::move(answer));
}

BackendResult<TitleData> GameBackend::GetTitleData(const std::vector<std::string>& keys) {
    using Result = BackendResult<TitleData>;
    std::lock_guard lock(m_Mutex);
    if (keys.size() > kMaxTitleKeys)
        return Result::Fail(BackendErrorCode::BadRequest, fmt::format("at most {} keys at once", kMaxTitleKeys));
    for (const std::string& key : keys)
        if (key.empty() || key.size() > kMaxTitleKeyChars || HasControlCharacters(key))
            return Result::Fail(BackendErrorCode::BadRequest,
                                fmt::format("a key is 1 to {} characters without control characters",
                                            kMaxTitleKeyChars));
    std::string error;
    std::vector<std::string> skipped;
    auto values = m_Store->TitleData(keys, skipped, error);
    for (const std::string& key : skipped)
        m_Log.Warning("Backend store: title data \"{}\" is not a text; left out", key);
    if (!values) {
        m_Log.Error("Backend store: cannot read title data: {}", error);
        return Result::Fail(BackendErrorCode::StoreFailure, "The backend cannot read its store");
    }
    return Result::Ok(TitleData{std::move(*values)});
}

bool GameBackend::PublishTitleData(const std::string& key, const std::string& value) {
    std::lock_guard lock(m_Mutex);
    std::string error;
    // The same key rule as in GetTitleData, so nothing is published here that a client could not
    // ask for by name.
    if (key.empty() || key.size() > kMaxTitleKeyChars || HasControlCharacters(key)) {
        m_Log.Error("Backend: cannot publish title data under a key of {} characters", key.size());
        return false;
    }
    if (!m_Store->SetTitleData(key, value, error)) {
        m_Log.Error("Backend store: cannot publish \"{}\": {}", key, error);
        return false;
    }
    return true;
}

} // namespace ew::services
