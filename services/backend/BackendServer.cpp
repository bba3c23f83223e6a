/*
 * Starts the backend in a fixed order: open the store, build the server, publish the configured
 * title data, then listen for HTTP, so the first request already finds that data. A failing step
 * returns nullptr with a reason in `error` and tears down what was built. ReadTicketKeySetting
 * separately chooses where the ticket key comes from.
 */
#include "services/backend/BackendServer.h"

#include <fmt/format.h>

namespace ew::services {

std::unique_ptr<BackendServer> BackendServer::Start(Log& log, BackendServerOptions options, TicketKey key,
                                                    std::string& error) {
    auto store = BackendStore::Open(options.storePath, error);
    if (!store) {
        error = fmt::format("cannot open the backend store \"{}\": {}", options.storePath.string(), error);
        return nullptr;
    }
    auto server = std::make_unique<BackendServer>(log, std::move(store), std::move(key), std::move(options.settings));
    for (const auto& [name, value] : options.titleData)
        if (!server->m_Backend.PublishTitleData(name, value)) {
            error = fmt::format("cannot publish the title data \"{}\"", name);
            return nullptr;
        }
    if (!server->m_Http.Start(options.address, options.port, error)) return nullptr;
    return server;
}

// Ends the HTTP threads before the API and backend they call are destroyed.
BackendServer::~BackendServer() { m_Http.Stop(); }

// Returns nullopt when the chosen source yields no key, and a setting with `key` empty when no
// source is named, so callers must test both levels. A named file wins, and if it fails the
// environment variable is not tried.
std::optional<TicketKeySetting> ReadTicketKeySetting(const std::string& keyFile, const char* environmentValue,
                                                     std::string& error) {
    TicketKeySetting setting;
    if (!keyFile.empty()) {
        setting.key = TicketKey::FromFile(keyFile, error, "ticket key");
        setting.source = fmt::format("file \"{}\"", keyFile);
    } else if (environmentValue && *environmentValue) {
        setting.key = TicketKey::FromHex(environmentValue, error, "ticket key");
        if (!setting.key) error = fmt::format("{}: {}", kTicketKeyVariable, error);
        setting.source = kTicketKeyVariable;
    } else {
        return setting;
    }
    if (!setting.key) return std::nullopt;
    return setting;
}

} // namespace ew::services
