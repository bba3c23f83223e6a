#pragma once
// The backend as a server process runs it: its store in one SQLite file, answering HTTP on its
// own threads beside the room service.
#include "services/backend/BackendHttpServer.h"
#include "services/backend/GameBackend.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ew::services {

struct BackendServerOptions {
    std::string address = "0.0.0.0";
    std::uint16_t port = 0; // 0 picks a free one
    std::filesystem::path storePath = "emberwild-backend.db";
    // Published at start, replacing what the store held under the same keys.
    std::vector<std::pair<std::string, std::string>> titleData;
    BackendSettings settings;
};

class BackendServer {
public:
    // nullptr and `error` when the store cannot be opened or the port cannot be had. `log` is the
    // backend's own: the HTTP threads write to it, so nothing else should.
    static std::unique_ptr<BackendServer> Start(Log& log, BackendServerOptions options, TicketKey key,
                                                std::string& error);
    ~BackendServer();

    std::uint16_t Port() const { return m_Http.Port(); }
    const TicketSigner& Tickets() const { return m_Backend.Tickets(); }

    BackendServer(Log& log, std::unique_ptr<BackendStore> store, TicketKey key, BackendSettings settings)
        : m_Backend(log, std::move(store), std::move(key), std::move(settings)), m_Api(m_Backend), m_Http(m_Api) {}

private:
    GameBackend m_Backend;
    BackendApi m_Api;
    BackendHttpServer m_Http;
};

// Where the room server and the backend get their shared key: a key file when one is named,
// else the environment variable, else none (`key` empty, no error).
struct TicketKeySetting {
    std::optional<TicketKey> key;
    std::string source; // "file NAME" or the variable's name; empty when none
};
std::optional<TicketKeySetting> ReadTicketKeySetting(const std::string& keyFile, const char* environmentValue,
                                                     std::string& error);

} // namespace ew::services
