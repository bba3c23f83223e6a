#pragma once
// The game backend: logs devices in (creating a player the first time a device is seen) and
// answers the published title data. Safe to call from several threads: the HTTP server answers
// on its own.
#include "engine/base/Log.h"
#include "services/backend/BackendStore.h"
#include "services/backend/BackendTypes.h"
#include "services/backend/LoginTicket.h"

#include <functional>
#include <memory>
#include <mutex>

namespace ew::services {

struct BackendSettings {
    std::string titleId = kTitleId;
    std::int64_t ticketLifetimeSeconds = 24 * 60 * 60;
    // Written to a store that has none of them, so a fresh backend publishes a version.
    std::map<std::string, std::string> titleDataDefaults = {{"version", "1"}};
    // Unix seconds; tests move it by hand.
    std::function<std::int64_t()> clock = UnixNow;
};

class GameBackend {
public:
    // The store belongs to the backend from here on.
    GameBackend(Log& log, std::unique_ptr<BackendStore> store, TicketKey key, BackendSettings settings = {});

    BackendResult<LoginAnswer> Login(const DeviceLogin& request);
    BackendResult<TitleData> GetTitleData(const std::vector<std::string>& keys);
    bool PublishTitleData(const std::string& key, const std::string& value);

    // The signer the room server checks tickets with.
    const TicketSigner& Tickets() const { return m_Tickets; }
    const BackendSettings& Settings() const { return m_Settings; }

private:
    std::optional<std::string> NewPlayerId(std::string& error);

    Log& m_Log;
    std::mutex m_Mutex; // one request at a time reaches the store and the log
    std::unique_ptr<BackendStore> m_Store;
    TicketSigner m_Tickets;
    BackendSettings m_Settings;
};

} // namespace ew::services
